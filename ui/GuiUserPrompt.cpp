// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GuiUserPrompt.h"

#include <QApplication>
#include <QMessageBox>

#include "app/GlobalUnit.h"

// The caption is always the application title, and the box has the information icon.
void TGuiUserPrompt::ShowMessage(const std::string& text) {
    QMessageBox::information(parent_, QString::fromLatin1(kProductTitle), QString::fromStdString(text));
}

void TGuiUserPrompt::ShowMessageBox(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

bool TGuiUserPrompt::AskYesNo(const std::string& caption, const std::string& text) {
    // This form makes Yes the default button, so Enter answers Yes.
    return AskYesNo(caption, text, true);
}

bool TGuiUserPrompt::AskYesNo(const std::string& caption, const std::string& text, bool yesIsDefault) {
    return QMessageBox::question(parent_, QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 yesIsDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

void TGuiUserPrompt::Beep() { QApplication::beep(); }

void ShowApplicationException(std::exception_ptr error, IUserPrompt* prompt) {
    const TExceptionReport report = DescribeException(error);
    // DescribeException decides how the exception is shown; a report whose box is None shows
    // nothing at all.
    if (report.box == TExceptionBox::None) return;
    const auto* gui = dynamic_cast<const TGuiUserPrompt*>(prompt);
    // Any prompt that is not a TGuiUserPrompt gets the message through its own ShowMessageBox,
    // with the title as caption and no choice of icon; a null prompt falls through to the box
    // below.
    if (prompt && !gui) {
        prompt->ShowMessageBox(kProductTitle, report.message);
        return;
    }
    const auto icon = report.box == TExceptionBox::Warning ? QMessageBox::Warning : QMessageBox::Critical;
    // The GUI prompt's window is used while it still exists, because the QPointer reads null once
    // the widget is destroyed; otherwise the box sits over whichever window is active, and that
    // may be none.
    QWidget* parent = gui && gui->Parent() ? gui->Parent() : QApplication::activeWindow();
    QMessageBox box(icon, QString::fromLatin1(kProductTitle), QString::fromStdString(report.message), QMessageBox::Ok,
                    parent);
    box.exec();
}
