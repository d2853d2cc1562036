// Language text ids on widgets: every widget (or action) whose caption comes
// from the language table carries its id in a property, and one call sets
// the captions of a whole window.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace plaquet {

inline constexpr const char* kTextIdProperty = "textId";

/// Gives `object` (a widget or an action) the text id `id`.
void setTextId(QObject* object, int id);
int textId(const QObject* object);  // 0 when it has none

/// Sets the window title of `window` to the text of `dialogId` (when it is
/// not 0) and the caption of every descendant carrying a text id.
void applyTexts(QWidget* window, int dialogId, const std::function<QString(int)>& text);

}  // namespace plaquet
