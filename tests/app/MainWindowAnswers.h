// Answers for the main window's questions, file dialogs and modal dialogs,
// given by a test instead of an operator.
#pragma once

#include "app/CPlaquetDlg.h"

#include <QDialog>
#include <QString>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace plaquet::test {

struct Answers {
    std::vector<QString> asked; // texts of the questions, in order
    std::vector<QMessageBox::StandardButtons> buttons;
    std::vector<QMessageBox::StandardButton> replies;
    QString file;
    int pickedFiles = 0;
    std::vector<QString> filters;

    void attach(CPlaquetDlg& dlg) {
        dlg.setAsker([this](const QString&, const QString& text, QMessageBox::StandardButtons b,
                            QMessageBox::StandardButton def) {
            asked.push_back(text);
            buttons.push_back(b);
            if (replies.empty())
                return def;
            auto r = replies.front();
            replies.erase(replies.begin());
            return r;
        });
        dlg.setFilePicker([this](bool, const QString& filter) {
            ++pickedFiles;
            filters.push_back(filter);
            return file;
        });
    }
};

/// Answers the modal dialogs the main window opens: records the class of
/// each one and hands it to `answer` (default: Cancel), for as long as it lives.
struct Dialogs {
    std::vector<std::string> shown;
    std::function<int(QDialog&)> answer = [](QDialog& d) {
        d.reject();
        return int(QDialog::Rejected);
    };
    Dialogs() {
        CPlaquetDlg::runDialog = [this](QDialog& d) {
            shown.push_back(d.metaObject()->className());
            return answer(d);
        };
    }
    ~Dialogs() {
        CPlaquetDlg::runDialog = [](QDialog& d) { return d.exec(); };
    }
    /// How many dialogs of class T were shown.
    template <class T> int count() const {
        return int(std::count(shown.begin(), shown.end(), T::staticMetaObject.className()));
    }
};

} // namespace plaquet::test
