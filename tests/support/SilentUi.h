// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stand-ins for the GUI's message boxes and progress window that show nothing and answer no.
#include <string>

#include "app/BatchControl.h"
#include "app/ParameterLists.h"

namespace testmedia {

class TSilentPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string&) override {}
    void ShowMessageBox(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
};

class TSilentView : public IProgressView {
public:
    void ShowProgress(const TProgressTexts&) override {}
    void SetBar(int) override {}
    bool OpenFolderAfterConversion() const override { return false; }
    bool ShutDownAfterConversion() const override { return false; }
    void Close() override {}
};

}  // namespace testmedia
