#pragma once
// What the GUI tests share: one QApplication for the test program, a prompt that records
// instead of showing boxes, and a main window on a private settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ParameterLists.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"
#include "support/TestMedia.h"

namespace uitest {

// The application lives for the whole test program (never in a function-level static).
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "quillmar-test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationDisplayName("Quillmar");
        InstallQtMainThreadDispatcher();
    }
    void TearDown() override {
        SetMainThreadDispatcher(nullptr);
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

inline const bool kEnvironmentAdded = (::testing::AddGlobalTestEnvironment(new AppEnvironment), true);

class RecordingPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + ": " + text);
    }
    bool AskYesNo(const std::string&, const std::string& text) override {
        messages.push_back(text);
        return false;
    }
    void Beep() override { ++beeps; }
    std::vector<std::string> messages;
    int beeps = 0;
};

// The source tree's data folder (the format file and the shipped settings).
inline std::string DataFolder() {
    return (std::filesystem::path(testmedia::CliPath()).parent_path().parent_path() / "share" / "quillmar").string();
}

// A main window whose program folder is a fresh temporary one holding only the shipped files:
// the settings file lives there, the format file is the build's.
struct WindowFixture {
    explicit WindowFixture(const std::string& settingsContent = "", bool writeSettings = false) {
        folder = testmedia::TempDir();
        settingsFile = folder + "/quillmar.ini";
        if (writeSettings) testmedia::WriteFile(settingsFile, settingsContent);
        services.programFolder = folder;
        services.settingsFile = settingsFile;
        services.formatFile = DataFolder() + "/quillmarformat.ini";
        services.prompt = &prompt;
        services.chooseFiles = [this] { return chosenFiles; };
        services.openFolder = [this](const std::string& f) { openedFolders.push_back(f); };
        services.openUrl = [this](const QString& u) { openedFolders.push_back(u.toStdString()); };
        services.chooseFolder = [this](const QString&) { return chosenFolder; };
    }
    std::unique_ptr<TfrmMain> Make() {
        auto w = std::make_unique<TfrmMain>(services);
        return w;
    }

    std::string folder, settingsFile;
    TMainWindowServices services;
    RecordingPrompt prompt;
    QStringList chosenFiles;
    QString chosenFolder;
    std::vector<std::string> openedFolders;
};

template <typename T>
T* Find(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

}  // namespace uitest
