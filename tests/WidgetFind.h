// Finding a dialog's controls in UI tests: captioned controls by their text
// id, the others by their control id given as object name.
#pragma once

#include "platform/qt/TextIds.h"

#include <QWidget>
#include <string>

namespace plaquet::test {

template <class T> T* byTextId(QWidget* window, int id) {
    for (T* w : window->findChildren<T*>())
        if (textId(w) == id)
            return w;
    return nullptr;
}

template <class T> T* byControlId(QWidget* window, int id) {
    return window->findChild<T*>(QString::number(id));
}

} // namespace plaquet::test
