// SPDX-License-Identifier: GPL-3.0-or-later
// Keys as a user presses them, through the windows: every item of the Edit menu has a letter of
// its own, the trim dialog's two buttons beside the times answer different Alt keys, the progress
// window's buttons have accelerators, and Escape followed by Enter does not stop a batch.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <set>

#include "UiTestSupport.h"
#include "app/GlobalUnit.h"
#include "ui/GuiUserPrompt.h"
#include "ui/ProgressWindow.h"
#include "ui/TrimDialog.h"

using namespace uitest;

namespace {

QChar Mnemonic(const QString& caption) {
    const int at = QString(caption).replace("&&", "__").indexOf('&');
    return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toLower() : QChar();
}

QMenu* EditMenu(TfrmMain& w) {
    for (QAction* a : w.menuBar()->actions())
        if (a->text() == "&Edit") return a->menu();
    ADD_FAILURE() << "no Edit menu";
    return nullptr;
}

}  // namespace

TEST(Keyboard, EveryEditMenuItemHasALetterOfItsOwn) {
    MainWindowFixture m;
    QMenu* edit = EditMenu(*m.window);
    ASSERT_NE(edit, nullptr);
    std::set<QChar> letters;
    for (QAction* a : edit->actions()) {
        if (a->isSeparator()) continue;
        const QChar letter = Mnemonic(a->text());
        EXPECT_FALSE(letter.isNull()) << a->text().toStdString();
        EXPECT_TRUE(letters.insert(letter).second) << "two items take " << QString(letter).toStdString();
    }
}

// Alt+E, A checks every row (C would open the crop dialog).
TEST(Keyboard, AltECheckAllChecksEveryRow) {
    MainWindowFixture m;
    TfrmMain& w = *m.window;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.AddPaths({QString::fromStdString(testmedia::Fixture("av.mp4")), QString::fromStdString(testmedia::Fixture("short.wav"))});
    ASSERT_TRUE(WaitFor([&] { return !w.Adding() && w.Jobs().Count() == 2; }));
    w.Jobs().UncheckAll();
    QMenu* edit = EditMenu(w);
    WindowKey(w, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return edit->isVisible(); })) << "Alt+E did not open the Edit menu";
    QTest::keyClick(edit->windowHandle(), Qt::Key_A);
    ASSERT_TRUE(WaitFor([&] { return !edit->isVisible(); }));
    EXPECT_TRUE(w.Jobs().Row(0).Checked);
    EXPECT_TRUE(w.Jobs().Row(1).Checked);
}

// The two "Ok" buttons beside the times: Alt+O takes the start, Alt+K the end.
TEST(Keyboard, TrimButtonsBesideTheTimesAnswerTheirOwnKeys) {
    TfrmTrim trim;
    auto* ok1 = Find<QPushButton>(trim, "btnOk1");
    auto* ok2 = Find<QPushButton>(trim, "btnOk2");
    EXPECT_NE(Mnemonic(ok1->text()), Mnemonic(ok2->text()));
    trim.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&trim));
    QSignalSpy start(ok1, &QPushButton::clicked), end(ok2, &QPushButton::clicked);
    // A button's letter presses it as a click would: shown pressed for a moment, then clicked.
    WindowKey(trim, Qt::Key_K, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return end.count() == 1; }));
    EXPECT_EQ(start.count(), 0);
    WindowKey(trim, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return start.count() == 1; }));
    EXPECT_EQ(end.count(), 1);
}

struct ProgressKeys : ::testing::Test {
    ProgressKeys() : settings(files.path), prompt(nullptr), form(settings, prompt) {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    SettingsFolder files;
    TAppSettings settings;
    TGuiUserPrompt prompt;
    TfrmProgress form;
};

TEST_F(ProgressKeys, ButtonsHaveAccelerators) {
    QSignalSpy paused(&form, &TfrmProgress::pauseClicked);
    WindowKey(form, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return paused.count() == 1; }));
    form.SetPaused(true);
    QSignalSpy resumed(&form, &TfrmProgress::resumeClicked);
    WindowKey(form, Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return resumed.count() == 1; }));
    // Accessible names stay the plain words.
    EXPECT_EQ(Find<QPushButton>(form, "btnCancel")->accessibleName(), "Cancel");
}

// Escape asks; Enter takes the default answer, No, and the batch goes on. Yes stops it.
TEST_F(ProgressKeys, EscapeThenEnterDoesNotStopTheBatch) {
    QSignalSpy cancel(&form, &TfrmProgress::cancelRequested);
    bool asked = false;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        asked = true;
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        QTest::keyClick(box.windowHandle(), Qt::Key_Return);
    });
    WindowKey(form, Qt::Key_Escape);
    EXPECT_TRUE(asked);
    EXPECT_EQ(cancel.count(), 0);
    EXPECT_TRUE(form.isVisible());

    WhenModal<QMessageBox>([&](QMessageBox& box) { Click(box.button(QMessageBox::Yes)); });
    WindowKey(form, Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_FALSE(form.isVisible());
}
