// SPDX-License-Identifier: GPL-3.0-or-later
// The preference dialog driven as a user would: the pairs that cannot both be off, the quality
// controls, showing stored values, Default, Ok, Cancel, Brows and Open, and the priority and the
// conversions at once reaching the next batch.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QWindow>

#include "UiTestSupport.h"
#include "app/BatchControl.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "engine/EngineComponent.h"
#include "ui/PreferenceDialog.h"

using namespace uitest;

namespace {

struct PreferenceFixture {
    explicit PreferenceFixture(const std::string* content = nullptr) : files(content), settings(files.path) {
        TPreferenceServices services;
        services.chooseFolder = [this](const QString& start) {
            chooserStarts.push_back(start);
            return chosenFolder;
        };
        services.openFolder = [this](const std::string& f) { opened.push_back(f); };
        services.prompt = &prompt;
        dialog = std::make_unique<TfrmPreference>(settings, std::move(services));
        dialog->show();
    }
    template <typename T>
    T* W(const char* name) {
        return Find<T>(*dialog, name);
    }
    void Click(const char* button) { uitest::Click(W<QPushButton>(button)); }
    std::string Stored(const char* key) const { return TIniStore(files.path).ReadString("settings", key, "<missing>"); }

    SettingsFolder files;
    TAppSettings settings;
    RecordingPrompt prompt;
    QString chosenFolder;
    std::vector<QString> chooserStarts;
    std::vector<std::string> opened;
    std::unique_ptr<TfrmPreference> dialog;
};

// A click on a check box's or radio button's indicator (the widgets are wider than their text).
void Tick(QAbstractButton* button) { uitest::Click(button, QPoint(6, button->height() / 2)); }

}  // namespace

TEST(PreferenceDialog, PairsCannotBothBeOffAndJpgSwitchesTheQuality) {
    PreferenceFixture f;
    const struct {
        const char* box;
        const char* partner;
    } pairs[] = {{"ckFullSize", "ckSmallSize"}, {"ckSmallSize", "ckFullSize"}, {"ckBmp", "ckJpg"}, {"ckJpg", "ckBmp"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.box);
        auto* box = f.W<QCheckBox>(p.box);
        auto* partner = f.W<QCheckBox>(p.partner);
        box->setChecked(true);
        partner->setChecked(true);
        Tick(partner);  // off: the other one is still on
        EXPECT_FALSE(partner->isChecked());
        Tick(box);  // would leave both off: stays on
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);  // the program's own changes follow the same rule
        EXPECT_TRUE(box->isChecked());
        Tick(partner);
        Tick(box);  // now it may go
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(partner->isChecked());
    }
    // The quality controls follow JPG, also when the pair rule keeps JPG on.
    auto* jpg = f.W<QCheckBox>("ckJpg");
    auto* bmp = f.W<QCheckBox>("ckBmp");
    bmp->setChecked(true);
    Tick(jpg);
    EXPECT_EQ(f.W<QSlider>("trcCmp")->isEnabled(), jpg->isChecked());
    EXPECT_EQ(f.W<QSpinBox>("spedCmp")->isEnabled(), jpg->isChecked());
    jpg->setChecked(true);
    EXPECT_TRUE(f.W<QSlider>("trcCmp")->isEnabled());
    Tick(bmp);  // BMP off
    jpg->setChecked(false);                  // refused: JPG is the only format left
    EXPECT_TRUE(jpg->isChecked());
    EXPECT_TRUE(f.W<QSpinBox>("spedCmp")->isEnabled());

    // Quality: either control moves the other.
    f.W<QSlider>("trcCmp")->setValue(73);
    EXPECT_EQ(f.W<QSpinBox>("spedCmp")->value(), 73);
    f.W<QSpinBox>("spedCmp")->setValue(5);
    EXPECT_EQ(f.W<QSlider>("trcCmp")->value(), 5);
    EXPECT_EQ(f.W<QSlider>("trcCmp")->minimum(), 1);
    EXPECT_EQ(f.W<QSpinBox>("spedCmp")->maximum(), 100);
}

// The quality spin edit takes its arrows (and the arrow keys), not typing.
TEST(PreferenceDialog, QualityIsSteppedNotTyped) {
    PreferenceFixture f;
    QWindow* window = f.dialog->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* spin = f.W<QSpinBox>("spedCmp");
    ASSERT_TRUE(spin->isEnabled());
    spin->setValue(30);
    QTest::mouseClick(window, Qt::LeftButton, {}, spin->mapTo(f.dialog.get(), QPoint(4, spin->height() / 2)));
    ASSERT_TRUE(WaitFor([&] { return spin->hasFocus(); }));
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, Qt::Key_Backspace);
    QTest::keyClick(window, '7');
    EXPECT_EQ(spin->value(), 30);
    EXPECT_EQ(spin->text(), "30");
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 31);
    EXPECT_EQ(f.W<QSlider>("trcCmp")->value(), 31);
}

TEST(PreferenceDialog, ShowingReadsTheStoredValuesEveryTime) {
    const std::string content =
        "[settings]\nSnapOutPutDir=/media/snaps\nsnapFullSize=0\nsnapSmallSize=1\nsnapBmp=1\nsnapJpg=0\njpgCmp=55\n"
        "Priority=3\nConversionsAtOnce=1\n";
    PreferenceFixture f(&content);
    EXPECT_EQ(f.W<QLineEdit>("edtSnapDirectory")->text(), "/media/snaps");
    EXPECT_FALSE(f.W<QCheckBox>("ckFullSize")->isChecked());
    EXPECT_TRUE(f.W<QCheckBox>("ckSmallSize")->isChecked());
    EXPECT_TRUE(f.W<QCheckBox>("ckBmp")->isChecked());
    EXPECT_FALSE(f.W<QCheckBox>("ckJpg")->isChecked());
    // snapJpg 0: the quality controls are disabled.
    EXPECT_FALSE(f.W<QSlider>("trcCmp")->isEnabled());
    EXPECT_FALSE(f.W<QSpinBox>("spedCmp")->isEnabled());
    EXPECT_EQ(f.W<QSpinBox>("spedCmp")->value(), 55);
    EXPECT_EQ(f.W<QSlider>("trcCmp")->value(), 55);
    EXPECT_TRUE(f.W<QRadioButton>("rdPriority3")->isChecked());
    // A stored number keeps meaning that many; "Automatic" comes first, then one at a time.
    QComboBox* conversions = f.W<QComboBox>("cmbConversions");
    EXPECT_EQ(conversions->currentText(), "One at a time");
    ASSERT_EQ(conversions->count(), MaxConversionsAtOnce() + 1);
    EXPECT_EQ(conversions->itemText(0), "Automatic");
    EXPECT_EQ(conversions->itemData(conversions->count() - 1).toInt(), MaxConversionsAtOnce());

    // Changes that were cancelled do not show at the next showing; a hand-edited file with both
    // of a pair off shows the first of the pair on; a priority outside the items selects none.
    f.W<QCheckBox>("ckJpg")->setChecked(true);
    f.W<QCheckBox>("ckFullSize")->setChecked(true);
    f.Click("btnCancel");
    testmedia::WriteFile(f.files.path, "[settings]\nsnapFullSize=0\nsnapSmallSize=0\nsnapBmp=0\nsnapJpg=1\npriority=7\n");
    f.dialog->show();
    EXPECT_TRUE(f.W<QCheckBox>("ckFullSize")->isChecked());
    EXPECT_FALSE(f.W<QCheckBox>("ckSmallSize")->isChecked());
    EXPECT_FALSE(f.W<QCheckBox>("ckBmp")->isChecked());
    EXPECT_TRUE(f.W<QCheckBox>("ckJpg")->isChecked());
    EXPECT_TRUE(f.W<QSlider>("trcCmp")->isEnabled());
    EXPECT_EQ(f.W<QSpinBox>("spedCmp")->value(), kDefaultJpgCmp);
    for (const char* item : {"rdPriority0", "rdPriority1", "rdPriority2", "rdPriority3"})
        EXPECT_FALSE(f.W<QRadioButton>(item)->isChecked()) << item;
    EXPECT_EQ(f.W<QComboBox>("cmbConversions")->currentText(), "Automatic");  // nothing stored
    f.Click("btnOk");
    EXPECT_EQ(f.Stored("priority"), "-1");  // none selected
}

TEST(PreferenceDialog, OkWritesEveryKeyCancelAndDefaultWriteNothing) {
    PreferenceFixture f;
    const std::string before = f.files.Bytes();

    // Cancel after changes, and Default followed by Cancel: the file stays byte for byte.
    f.W<QCheckBox>("ckSmallSize")->setChecked(false);
    f.W<QSpinBox>("spedCmp")->setValue(99);
    f.W<QRadioButton>("rdPriority0")->setChecked(true);
    f.Click("btnCancel");
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.files.Bytes(), before);
    f.dialog->show();
    f.Click("btnDefault");
    EXPECT_EQ(f.files.Bytes(), before);  // Default stores nothing by itself
    f.Click("btnCancel");
    EXPECT_EQ(f.files.Bytes(), before);

    // Ok writes what the controls show.
    f.dialog->show();
    f.W<QCheckBox>("ckFullSize")->setChecked(false);
    f.W<QCheckBox>("ckBmp")->setChecked(false);
    f.W<QSlider>("trcCmp")->setValue(64);
    f.W<QRadioButton>("rdPriority2")->setChecked(true);
    QComboBox* conversions = f.W<QComboBox>("cmbConversions");
    ChooseItem(conversions, conversions->count() - 1);
    f.Click("btnOk");
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.Stored("snapFullSize"), "0");
    EXPECT_EQ(f.Stored("snapSmallSize"), "1");
    EXPECT_EQ(f.Stored("snapBmp"), "0");
    EXPECT_EQ(f.Stored("snapJpg"), "1");
    EXPECT_EQ(f.Stored("jpgCmp"), "64");
    EXPECT_EQ(f.Stored("priority"), "2");
    EXPECT_EQ(f.Stored("SnapOutPutDir"), f.settings.SnapOutPutDir());
    EXPECT_EQ(f.Stored("ConversionsAtOnce"), std::to_string(MaxConversionsAtOnce()));

    // Default then Ok: the documented defaults.
    f.dialog->show();
    f.Click("btnDefault");
    EXPECT_FALSE(f.W<QSlider>("trcCmp")->isEnabled());
    f.Click("btnOk");
    EXPECT_EQ(f.Stored("snapBmp"), "1");
    EXPECT_EQ(f.Stored("snapJpg"), "0");
    EXPECT_EQ(f.Stored("snapFullSize"), "1");
    EXPECT_EQ(f.Stored("snapSmallSize"), "0");
    EXPECT_EQ(f.Stored("jpgCmp"), "20");
    EXPECT_EQ(f.Stored("priority"), "1");
    EXPECT_EQ(f.Stored("snapOutPutDir"), DefaultOutputDir());
    EXPECT_EQ(f.Stored("ConversionsAtOnce"), "0");  // Automatic
    EXPECT_TRUE(f.prompt.messages.empty());
}

TEST(PreferenceDialog, BrowsStoresAtOnceAndOpenOpensTheStoredFolder) {
    const std::string content = "[settings]\nSnapOutPutDir=/media/old\n";
    PreferenceFixture f(&content);

    // The chooser starts at the root, as the main window's; cancelling it or choosing the same
    // folder stores nothing.
    f.Click("btnBrows");
    f.chosenFolder = "/media/old";
    f.Click("btnBrows");
    ASSERT_EQ(f.chooserStarts.size(), 2u);
    EXPECT_EQ(f.chooserStarts[0], "/");
    EXPECT_EQ(f.chooserStarts[1], "/");
    EXPECT_EQ(f.files.Bytes(), content);

    f.chosenFolder = "/media/new";
    f.Click("btnBrows");
    EXPECT_EQ(f.W<QLineEdit>("edtSnapDirectory")->text(), "/media/new");
    EXPECT_EQ(f.Stored("SnapOutPutDir"), "/media/new");
    f.Click("btnCancel");
    EXPECT_EQ(f.Stored("SnapOutPutDir"), "/media/new");  // Cancel does not take it back

    f.dialog->show();
    EXPECT_EQ(f.W<QLineEdit>("edtSnapDirectory")->text(), "/media/new");
    f.Click("btnOpen");
    EXPECT_EQ(f.opened, (std::vector<std::string>{"/media/new"}));
    // An edit of two characters or fewer opens nothing.
    testmedia::WriteFile(f.files.path, "[settings]\nSnapOutPutDir=/a\n");
    f.dialog->hide();
    f.dialog->show();
    f.Click("btnOpen");
    EXPECT_EQ(f.opened.size(), 1u);
}

// The priority chosen here is the engine's thread priority from the next Start on; the
// conversions at once are what that Start runs together.
TEST(PreferenceDialog, PriorityReachesTheEngineAtTheNextStart) {
    const struct {
        const char* item;
        TThreadPriority priority;
    } cases[] = {{"rdPriority0", tpIdle}, {"rdPriority3", tpLowest}, {"rdPriority2", tpLower}, {"rdPriority1", tpNormal}};
    PreferenceFixture f;
    const TIniStore formats(FormatFilePath());
    ZAReravIRE engine;
    TJobList jobs(engine, f.settings.Store(), formats, [](const std::string& s, const std::string&) { return s; });
    struct NoView : IProgressView {
        void ShowProgress(const TProgressTexts&) override {}
        void SetBar(int) override {}
        bool OpenFolderAfterConversion() const override { return false; }
        bool ShutDownAfterConversion() const override { return false; }
        void Close() override {}
    } view;
    RecordingPrompt batchPrompt;
    TBatchControl batch(engine, jobs, f.settings, formats, batchPrompt, view);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        engine.SetThreadPriority(tpHigher);
        f.dialog->show();
        Tick(f.W<QRadioButton>(c.item));
        EXPECT_EQ(engine.ThreadPriority(), tpHigher);  // nothing reaches the engine before Start
        f.Click("btnOk");
        EXPECT_FALSE(batch.Start());  // no job: the warning, but the priority is set first
        EXPECT_EQ(engine.ThreadPriority(), c.priority);
    }
    EXPECT_EQ(batchPrompt.messages.size(), std::size(cases));
}

// The main window's Tools menu opens the dialog; its Ok reaches the same settings file.
TEST(PreferenceDialog, OpensFromTheMainWindowsToolsMenu) {
    MainWindowFixture m;
    QAction* preference = m.Command("&Preference");
    ASSERT_NE(preference, nullptr);
    bool seen = false;
    WhenModal<TfrmPreference>([&](TfrmPreference& d) {
        seen = d.windowTitle() == "Preference";
        uitest::Click(Find<QPushButton>(d, "btnDefault"));
        uitest::Click(Find<QPushButton>(d, "btnOk"));
    });
    preference->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(TIniStore(m.files.path).ReadString("settings", "jpgCmp", ""), "20");
}
