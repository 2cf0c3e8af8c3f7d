// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the GUI tests share: one QApplication for the test program, a prompt that records
// instead of showing boxes, main windows on private settings files, a way to act on a modal
// dialog once it is up, and a wait that a test can assert on.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "tests/ui/UiApplication.h"
#include "tests/ui/UiInput.h"
#include "app/ParameterLists.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"
#include "widgets/FormatChooserList.h"
#include "support/TestMedia.h"

namespace uitest {


// Generous enough for a loaded 2-core machine; a wait that succeeds returns at once.
inline constexpr int kWaitMs = 30000;

// Processes events until done() holds or timeoutMs passes; true when it held. Use as
// ASSERT_TRUE(WaitFor(...)) << "what was awaited", so a timeout fails the test.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

class RecordingPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + ": " + text);
    }
    bool AskYesNo(const std::string&, const std::string& text) override {
        messages.push_back(text);
        return answerYes;
    }
    void Beep() override { ++beeps; }
    std::vector<std::string> messages;
    int beeps = 0;
    bool answerYes = false;  // the answer to every question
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

// A fresh folder with a copy of the shipped settings (or the given text) as quillmar.ini.
struct SettingsFolder {
    explicit SettingsFolder(const std::string* content = nullptr) {
        folder = testmedia::TempDir();
        path = folder + "/quillmar.ini";
        if (content) testmedia::WriteFile(path, *content);
        else std::filesystem::copy_file(testmedia::SourceDataFile("quillmar.ini"), path);
    }
    std::string Bytes() const { return testmedia::ReadFile(path); }
    std::string folder, path;
};

inline std::string FormatFilePath() { return testmedia::SourceDataFile("quillmarformat.ini"); }

template <typename T>
T* Find(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The main window on a private settings file, with recorded messages.
struct MainWindowFixture {
    MainWindowFixture() {
        services.programFolder = files.folder;
        services.settingsFile = files.path;
        services.formatFile = FormatFilePath();
        services.prompt = &prompt;
        window = std::make_unique<TfrmMain>(services);
        window->show();
    }
    // Closed first, as a user's window is: the close sequence detaches the engine and the player
    // and stops the boxes from storing while the widgets go.
    ~MainWindowFixture() {
        if (window) window->close();
    }
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;
    // The first menu command with this caption (hidden ones included).
    QAction* Command(const QString& caption) {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == caption) return a;
        ADD_FAILURE() << "no command " << caption.toStdString();
        return nullptr;
    }
    SettingsFolder files;
    RecordingPrompt prompt;
    TMainWindowServices services;
    std::unique_ptr<TfrmMain> window;
};

inline QString NameOf(int code) {
    const auto entry = FindFormatByCode(code);
    EXPECT_TRUE(entry) << code;
    return entry ? QString::fromUtf8(entry->name.data(), static_cast<int>(entry->name.size())) : QString();
}

// Opens the window's chooser (its arrow button), expands the format's category when needed and
// presses the format's row.
inline void ChooseFormat(QWidget& window, int code) {
    auto* lst1 = Find<FormatChooserList>(window, "lst1");
    if (!lst1->isVisible()) Click(Find<QToolButton>(window, "imgbtn1"));
    ASSERT_TRUE(lst1->isVisible());
    const auto rowOf = [&](const QString& text) { return RowOf(lst1, text); };
    const auto press = [&](int row, int x) { ClickRow(lst1, row, x); };
    if (rowOf(NameOf(code)) < 0) {
        const auto& caption = FormatCategories()[static_cast<size_t>(code / 100)].caption;
        const int category = rowOf(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
        ASSERT_GE(category, 0);
        press(category, 8);  // the glyph
        ASSERT_TRUE(lst1->isVisible());
    }
    const int row = rowOf(NameOf(code));
    ASSERT_GE(row, 0);
    press(row, 80);
}

// Runs act on the modal dialog of the given class once it is the active modal widget (for
// dialogs opened with exec() by the code under test). Gives up after a generous while.
template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> act, int triesLeft = 400) {
    QTimer::singleShot(25, [act = std::move(act), triesLeft]() mutable {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            act(*d);
        } else if (triesLeft > 0) {
            WhenModal<Dialog>(std::move(act), triesLeft - 1);
        } else {
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
}

}  // namespace uitest
