#include "ui/GuiUserPrompt.h"

#include <QApplication>
#include <QMessageBox>

#include "app/GlobalUnit.h"

void TGuiUserPrompt::ShowMessage(const std::string& text) {
    QMessageBox::information(parent_, QApplication::applicationDisplayName(), QString::fromStdString(text));
}

void TGuiUserPrompt::ShowMessageBox(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

bool TGuiUserPrompt::AskYesNo(const std::string& caption, const std::string& text) {
    return QMessageBox::question(parent_, QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TGuiUserPrompt::Beep() { QApplication::beep(); }

void ShowApplicationException(std::exception_ptr error, IUserPrompt* prompt) {
    const TExceptionReport report = DescribeException(error);
    if (report.box == TExceptionBox::None) return;
    if (prompt) {
        prompt->ShowMessageBox(kProductTitle, report.message);
        return;
    }
    const auto icon = report.box == TExceptionBox::Warning ? QMessageBox::Warning : QMessageBox::Critical;
    QMessageBox box(icon, QString::fromLatin1(kProductTitle), QString::fromStdString(report.message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
