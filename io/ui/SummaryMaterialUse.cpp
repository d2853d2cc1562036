// The material-use line of the layout summary, under the list.
#include "io/ui/CSumInfoDlg.h"

#include <QBoxLayout>
#include <QLabel>

namespace plaquet {

// The label is created on the first call and inserted at index 1 of the box layout, between the
// list and the buttons. Empty text hides it without removing it.
void CSumInfoDlg::setMaterialUse(const QString& line) {
    if (!mMaterialUse) {
        mMaterialUse = new QLabel(this);
        mMaterialUse->setObjectName(QStringLiteral("materialUse"));
        QFont font = mMaterialUse->font();
        font.setPixelSize(16);
        mMaterialUse->setFont(font);
        if (auto* box = qobject_cast<QBoxLayout*>(layout()))
            box->insertWidget(1, mMaterialUse);
    }
    mMaterialUse->setText(line);
    mMaterialUse->setVisible(!line.isEmpty());
}

// Returns an empty string until setMaterialUse has been called.
QString CSumInfoDlg::materialUse() const {
    return mMaterialUse ? mMaterialUse->text() : QString();
}

} // namespace plaquet
