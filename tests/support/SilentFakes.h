#pragma once
// A prompt and a progress view that show nothing, for tests that run a batch and look only at
// its results.
#include "app/BatchControl.h"
#include "app/ParameterLists.h"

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
