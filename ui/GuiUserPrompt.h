// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules' messages as modal message boxes over a window (the application title as caption
// where the rule gives none).
//
// Threads: the GUI thread.
#include <QPointer>
#include <QWidget>
#include <exception>

#include "app/ParameterLists.h"

class TGuiUserPrompt : public IUserPrompt {
public:
    explicit TGuiUserPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void ShowMessage(const std::string& text) override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    // The same with the button Enter presses chosen: Yes, or No for questions whose Yes ends work.
    bool AskYesNo(const std::string& caption, const std::string& text, bool yesIsDefault);
    void Beep() override;
    QWidget* Parent() const { return parent_; }

private:
    QPointer<QWidget> parent_;
};

// The application-wide handler: shows an exception nobody caught in a box whose caption is the
// application title, engine errors with the warning icon, others with the error icon. A prompt
// other than the GUI's (a test's) gets the message instead.
void ShowApplicationException(std::exception_ptr error, IUserPrompt* prompt = nullptr);
