#pragma once
// What the GUI tests share: one QApplication for the test program, a prompt that records
// instead of showing boxes, main windows on private settings files, a way to act on a modal
// dialog once it is up, and a wait that a test can assert on.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalUnit.h"
#include "tests/ui/UiApplication.h"
#include "app/ParameterLists.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"
#include "support/TestMedia.h"

namespace uitest {


// Generous enough for a loaded 2-core machine; a wait that succeeds returns at once.
inline constexpr int kWaitMs = 30000;

// Processes events until done() holds or timeoutMs passes; true when it held. Use as
// ASSERT_TRUE(WaitFor(...)) << "what was awaited", so a timeout fails the test.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

// Input as the window system delivers it: to the top-level window that holds the widget, at the
// widget's point in window coordinates, so application-wide filters, focus changes and pop-ups
// see what they see for a user. `at` is in the widget's coordinates; without it, its centre.
inline QPoint PointInWindow(const QWidget* widget, QPoint at) { return widget->mapTo(widget->window(), at); }
inline QWindow* WindowOf(const QWidget* widget) {
    QWindow* handle = widget->window()->windowHandle();
    EXPECT_NE(handle, nullptr) << "the widget's window is not shown";
    return handle;
}
inline void Click(const QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(WindowOf(widget), button, modifiers, PointInWindow(widget, at));
}
inline void Click(const QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    Click(widget, widget->rect().center(), button);
}
inline void DoubleClick(const QWidget* widget, QPoint at) {
    QTest::mouseDClick(WindowOf(widget), Qt::LeftButton, {}, PointInWindow(widget, at));
}
inline void Press(const QWidget* widget, QPoint at) {
    QTest::mousePress(WindowOf(widget), Qt::LeftButton, {}, PointInWindow(widget, at));
}
inline void Release(const QWidget* widget, QPoint at) {
    QTest::mouseRelease(WindowOf(widget), Qt::LeftButton, {}, PointInWindow(widget, at));
}
inline void MoveTo(const QWidget* widget, QPoint at) { QTest::mouseMove(WindowOf(widget), PointInWindow(widget, at)); }
// Keys go to the window, which hands them to its focus widget; `widget` gets the focus first, as
// a click or Tab would give it.
inline void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    if (widget->window()->focusWidget() != widget) widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(WindowOf(widget), key, modifiers);
}
inline void Type(QWidget* widget, const QString& text) {
    if (widget->window()->focusWidget() != widget) widget->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text) QTest::keyClick(WindowOf(widget), c.toLatin1());
}
// A key for the window as a whole (shortcuts, menus): whatever has the focus there.
inline void WindowKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(WindowOf(&window), key, modifiers);
}

// Chooses an item of a combo box with the mouse: a click on its arrow opens the list, a click on
// the item chooses it.
inline void ChooseItem(QComboBox* combo, int index) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    Click(combo, arrow.isValid() ? arrow.center() : combo->rect().center());
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000)) << "the list did not open";
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    Click(view->viewport(), view->visualRect(item).center());
    EXPECT_FALSE(view->isVisible());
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
