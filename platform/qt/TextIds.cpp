// Applies language texts to the widgets of a window by their text ids.
#include "TextIds.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace plaquet {

// Stored as a dynamic Qt property under kTextIdProperty; textId reads the same property.
void setTextId(QObject* object, int id) { object->setProperty(kTextIdProperty, id); }

int textId(const QObject* object) {
    QVariant v = object->property(kTextIdProperty);
    // An object without the property gets 0, which is why 0 means "no id" throughout.
    return v.isValid() ? v.toInt() : 0;
}

void applyTexts(QWidget* window, int dialogId, const std::function<QString(int)>& text) {
    if (dialogId != 0)
        window->setWindowTitle(text(dialogId));
    // findChildren searches recursively, so nested widgets and the actions they own are all
    // reached.
    const auto children = window->findChildren<QObject*>();
    for (QObject* o : children) {
        int id = textId(o);
        if (id == 0)
            continue;
        QString t = text(id);
        // Order matters: buttons, labels, group boxes and actions are matched first. Any other
        // widget gets the text as its window title.
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(o))
            l->setText(t);
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            g->setTitle(t);
        else if (auto* a = qobject_cast<QAction*>(o))
            a->setText(t);
        else if (auto* w = qobject_cast<QWidget*>(o))
            w->setWindowTitle(t);
    }
}

}  // namespace plaquet
