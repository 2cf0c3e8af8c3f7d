// SPDX-License-Identifier: GPL-3.0-or-later
// The format settings dialog driven as a user would: its own chooser opening downwards, the
// choices restored at opening and by position after choosing a format, leaving a box checks only,
// nothing stored before Ok, Ok writing every key in order, Default and Cancel, and the main
// window's hidden entry points with the chooser rebuilt after Ok.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <set>

#include "UiTestSupport.h"
#include "app/FormatCatalogue.h"
#include "app/IniStore.h"
#include "ui/FormatSettingsDialog.h"
#include "widgets/FormatChooserList.h"
#include "widgets/ParameterCombo.h"

using namespace uitest;

namespace {

struct SettingsDialogFixture {
    SettingsDialogFixture() : settings(files.path), formats(FormatFilePath()) {}
    void Open() {
        if (!dialog) dialog = std::make_unique<TfrmSettings>(settings, formats, &prompt);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    ParameterCombo* Box(const char* name) { return Find<ParameterCombo>(*dialog, name); }
    void Click(const char* button) { uitest::Click(Find<QPushButton>(*dialog, button)); }
    std::string Stored(const std::string& section, const char* key) const {
        return TIniStore(files.path).ReadString(section, key, "<missing>");
    }

    SettingsFolder files;
    TAppSettings settings;
    TIniStore formats;
    RecordingPrompt prompt;
    std::unique_ptr<TfrmSettings> dialog;
};

}  // namespace

TEST(FormatSettingsDialog, OpensWithTheStoredChoicesAndReloadsByPositionInItsOwnChooser) {
    SettingsDialogFixture f;
    TIniStore& store = f.settings.Store();
    store.WriteInteger("formatInfo0", "iVideoBitRate", -1);
    store.WriteString("formatInfo0", "paraVideoBitRate", "1200");
    const std::string before = f.files.Bytes();
    f.Open();
    EXPECT_EQ(f.dialog->CurrentFormatCode(), 0);
    EXPECT_EQ(Find<QLineEdit>(*f.dialog, "edt1")->text(), NameOf(0));
    EXPECT_EQ(f.Box("cmbVideoBitRate")->currentText(), "1200");  // typed, no item
    EXPECT_EQ(f.Box("cmbFrameRate")->currentText(), "29.97");    // stored position 5
    EXPECT_EQ(f.Box("cmbVideoEncoder")->currentText(), "MPEG-4");
    EXPECT_EQ(f.Box("cmbZoom")->currentText(), "Letterbox");  // "lbox"; the box keeps its own items
    EXPECT_EQ(f.Box("cmbZoom")->count(), 3);

    // The chooser opens downwards from the format field and stays inside the window.
    Click(Find<QToolButton>(*f.dialog, "imgbtn1"));
    auto* lst1 = Find<FormatChooserList>(*f.dialog, "lst1");
    ASSERT_TRUE(lst1->isVisible());
    auto* edt1 = Find<QLineEdit>(*f.dialog, "edt1");
    EXPECT_EQ(lst1->geometry().top(), edt1->mapTo(f.dialog.get(), QPoint(0, edt1->height() - 1)).y());
    EXPECT_LE(lst1->geometry().bottom(), f.dialog->height());
    EXPECT_GE(lst1->height(), 4 * lst1->RowHeight());
    ASSERT_NE(lst1->currentItem(), nullptr);
    EXPECT_EQ(lst1->currentItem()->text(), NameOf(0));
    // A press elsewhere closes it.
    QLabel* label = nullptr;
    for (QLabel* l : f.dialog->findChildren<QLabel*>())
        if (l->buddy() == f.Box("cmbVolume")) label = l;
    ASSERT_NE(label, nullptr);
    Click(label);
    EXPECT_FALSE(lst1->isVisible());

    // The same format chosen again: every choice by its stored position, so -1 leaves the box empty.
    ChooseFormat(*f.dialog, 0);
    EXPECT_FALSE(lst1->isVisible());
    EXPECT_EQ(f.Box("cmbVideoBitRate")->currentText(), "");
    EXPECT_EQ(f.Box("cmbFrameRate")->currentText(), "29.97");
    EXPECT_EQ(f.files.Bytes(), before);  // nothing is stored by choosing

    // Without a stored value, a typed position shows 800 (where the main window would show 768).
    store.DeleteKey("formatInfo0", "paraVideoBitRate");
    f.dialog->hide();
    f.Open();
    EXPECT_EQ(f.Box("cmbVideoBitRate")->currentText(), "800");
    EXPECT_TRUE(f.prompt.messages.empty());
}

TEST(FormatSettingsDialog, LeavingABoxChecksItAndOnlyOkStoresTheChoices) {
    SettingsDialogFixture f;
    const std::string before = f.files.Bytes();
    f.Open();
    auto* size = f.Box("cmbVideoSize");
    size->setFocus();
    size->lineEdit()->clear();
    uitest::Type(size, "641x480");
    f.Box("cmbFrameRate")->setFocus();
    WaitFor([&] { return size->currentText() == "640x480"; });
    EXPECT_EQ(size->currentText().toStdString(), "640x480");
    ASSERT_EQ(f.prompt.messages.size(), 1u);
    EXPECT_EQ(f.prompt.messages[0], std::string(kCaptionInputError) + ": " + kMsgFrameSizeEven + "640x480");
    // A bit rate that is no number is reset to the second item when the box is left.
    auto* bitRate = f.Box("cmbAudioBitRate");
    bitRate->setFocus();
    bitRate->lineEdit()->clear();
    f.Box("cmbFrameRate")->setFocus();
    WaitFor([&] { return bitRate->currentText() == bitRate->itemText(1); });
    EXPECT_EQ(bitRate->currentText().toStdString(), bitRate->itemText(1).toStdString());
    EXPECT_EQ(f.prompt.messages.back(), kMsgAudioBitRateInvalid);
    // Choosing items stores nothing either.
    auto* channel = f.Box("cmbChannel");
    channel->setCurrentIndex(0);
    Q_EMIT channel->activated(0);
    EXPECT_EQ(f.files.Bytes(), before);

    f.Click("btnOk");
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.Stored("formatInfo0", "paraVideoSize"), "640x480");
    EXPECT_EQ(f.Stored("formatInfo0", "iVideoSize"), "3");
    EXPECT_EQ(f.Stored("formatInfo0", "paraAudioBitRate"), bitRate->itemText(1).toStdString());
    EXPECT_EQ(f.Stored("formatInfo0", "iChannel"), "0");
    EXPECT_EQ(f.Stored("formatInfo0", "paraChannel"), "1");
    EXPECT_EQ(f.Stored("formatInfo0", "Description"), NameOf(0).toStdString());
    EXPECT_EQ(f.Stored("settings", "FormatCode"), "0");
}

TEST(FormatSettingsDialog, OkWritesEveryKeyInOrderWithTheChosenFormat) {
    SettingsDialogFixture f;
    f.settings.Store().EraseSection("formatInfo403");  // so the file shows the order of the writes
    f.Open();
    ChooseFormat(*f.dialog, 403);
    EXPECT_EQ(f.dialog->CurrentFormatCode(), 403);
    EXPECT_EQ(f.Stored("settings", "FormatCode"), "0");  // not before Ok
    f.Click("btnOk");
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.Stored("settings", "FormatCode"), "403");
    EXPECT_EQ(f.Stored("settings", "FormatName"), NameOf(403).toStdString());
    EXPECT_EQ(f.Stored("lstformat", "4"), "0");  // the category expanded to choose is saved open
    EXPECT_EQ(f.Stored("lstformat", "5"), "1");

    const std::set<std::string> extras = {"paraBitExact", "paraMaxBitrate", "paraBufferSize", "paraLevel",
                                          "paraQscale",   "paraGop",        "paraCoder"};
    const std::vector<std::string> keys = TIniStore(f.files.path).ReadSection("formatInfo403");
    std::vector<std::string> main;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(main), [&](const std::string& k) { return !extras.count(k); });
    EXPECT_EQ(main, (std::vector<std::string>{"Description", "iVideoSize", "iVideoBitRate", "iFrameRate", "iVideoEncoder",
                                              "iSampleRate", "iAudioBitRate", "iChannel", "iVolume", "iAudioEncoder",
                                              "paraVideoSize", "paraVideoBitRate", "paraFrameRate", "paraZoom",
                                              "paraVideoEncoder", "paraSampleRate", "paraAudioBitRate", "paraChannel",
                                              "paraVolume", "paraAudioEncoder"}));
    // The H.264 extras come right after the encoder.
    const auto encoder = std::find(keys.begin(), keys.end(), "paraVideoEncoder");
    const auto sampleRate = std::find(keys.begin(), keys.end(), "paraSampleRate");
    EXPECT_EQ(f.Stored("formatInfo403", "paraVideoEncoder"), "libx264");
    EXPECT_GT(sampleRate - encoder, 1) << "no H.264 extras";
    for (auto k = encoder + 1; k != sampleRate; ++k) {
        EXPECT_TRUE(extras.count(*k)) << *k;
        EXPECT_EQ(f.Stored("formatInfo403", k->c_str()), f.formats.ReadString("formatInfo403", *k, "")) << *k;
    }
    // Positions 0 with the section gone: the first items, and "full" for the zoom.
    TParameterPanel expected;
    LoadList(expected.cmbVideoSize, f.formats, 403, "VideoSize", false);
    EXPECT_EQ(f.Stored("formatInfo403", "paraVideoSize"), expected.cmbVideoSize.items.at(0));
    EXPECT_EQ(f.Stored("formatInfo403", "paraZoom"), "full");
}

TEST(FormatSettingsDialog, DefaultAndCancelStoreNothingAndDefaultThenOkStoresTheFormatDefaults) {
    SettingsDialogFixture f;
    const std::string before = f.files.Bytes();
    f.Open();
    ChooseFormat(*f.dialog, 1);
    f.Click("btnDefault");
    EXPECT_EQ(f.files.Bytes(), before);
    f.Click("btnCancel");
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.files.Bytes(), before);  // neither the format nor any choice changed

    // Reopened, the dialog is back on the stored format; Default selects the format file's positions.
    f.Open();
    EXPECT_EQ(f.dialog->CurrentFormatCode(), 0);
    auto* channel = f.Box("cmbChannel");
    channel->setCurrentIndex(0);
    Q_EMIT channel->activated(0);
    auto* zoom = f.Box("cmbZoom");
    zoom->setCurrentIndex(2);
    Q_EMIT zoom->activated(2);
    f.Click("btnDefault");
    const struct {
        const char* box;
        const char* key;
    } boxes[] = {{"cmbVideoSize", "iVideoSize"},   {"cmbVideoBitRate", "iVideoBitRate"}, {"cmbFrameRate", "iFrameRate"},
                 {"cmbVideoEncoder", "iVideoEncoder"}, {"cmbAudioBitRate", "iAudioBitRate"},
                 {"cmbSamplerate", "iSampleRate"}, {"cmbChannel", "iChannel"},     {"cmbVolume", "iVolume"},
                 {"cmbAudioEncoder", "iAudioEncoder"}};
    for (const auto& b : boxes) {
        const int position = f.formats.ReadInteger("formatInfo0", b.key, 0);
        EXPECT_EQ(f.Box(b.box)->currentIndex(), position) << b.box;
    }
    EXPECT_EQ(zoom->currentIndex(), 0);
    EXPECT_EQ(f.files.Bytes(), before);
    f.Click("btnOk");
    for (const auto& b : boxes)
        EXPECT_EQ(f.Stored("formatInfo0", b.key), f.formats.ReadString("formatInfo0", b.key, "0")) << b.key;
    EXPECT_EQ(f.Stored("formatInfo0", "paraZoom"), "full");
    EXPECT_EQ(f.Stored("formatInfo0", "paraChannel"), "2");
    EXPECT_EQ(f.Stored("formatInfo0", "paraVolume"), "256");
    EXPECT_TRUE(f.prompt.messages.empty());
}

// The main window keeps the dialog behind hidden commands; after Ok it rebuilds its chooser and
// its boxes for the format chosen in the dialog, and later choices go to that format's section.
TEST(FormatSettingsDialog, MainWindowOpensItFromHiddenCommandsAndRebuildsItsChooser) {
    MainWindowFixture m;
    TfrmMain& window = *m.window;
    QAction* settingsItem = m.Command("Se&ttings");
    ASSERT_NE(settingsItem, nullptr);
    EXPECT_FALSE(settingsItem->isVisible());
    EXPECT_FALSE(Find<QToolButton>(window, "btnSettings")->isVisible());

    // Cancel: nothing changes in the main window.
    WhenModal<TfrmSettings>([](TfrmSettings& d) {
        ChooseFormat(d, 1);
        uitest::Click(Find<QPushButton>(d, "btnCancel"));
    });
    settingsItem->trigger();
    EXPECT_EQ(Find<QLineEdit>(window, "edt1")->text(), NameOf(0));

    // Ok through the hidden button: the main window follows the dialog's format.
    WhenModal<TfrmSettings>([](TfrmSettings& d) {
        ChooseFormat(d, 403);
        uitest::Click(Find<QPushButton>(d, "btnOk"));
    });
    Q_EMIT Find<QToolButton>(window, "btnSettings")->clicked();
    EXPECT_EQ(Find<QLineEdit>(window, "edt1")->text(), NameOf(403));
    TParameterPanel expected;
    LoadFormat(expected, TIniStore(m.services.formatFile), TIniStore(m.files.path), 403);
    auto* frameRate = Find<ParameterCombo>(window, "cmbFrameRate");
    ASSERT_EQ(frameRate->count(), expected.cmbFrameRate.Count());
    for (int i = 0; i < frameRate->count(); ++i)
        EXPECT_EQ(frameRate->itemText(i).toStdString(), expected.cmbFrameRate.items[static_cast<size_t>(i)]);
    auto* channel = Find<ParameterCombo>(window, "cmbChannel");
    const int mono = channel->findText("mono 1 channel");
    ASSERT_GE(mono, 0);
    channel->setCurrentIndex(mono);
    Q_EMIT channel->activated(mono);
    EXPECT_EQ(TIniStore(m.files.path).ReadString("formatInfo403", "paraChannel", ""), "1");
}
