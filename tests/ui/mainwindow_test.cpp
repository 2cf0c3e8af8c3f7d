// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user would: adding files (chooser, drop, command line), the format
// chooser, the parameter boxes, the preview, snapshots, themes, start-up with odd settings files,
// closing, and the accessibility tree.
#include <gtest/gtest.h>

#include <QAccessible>
#include <map>
#include <QAbstractButton>
#include <QMenuBar>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include "UiTestSupport.h"
#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/Snapshot.h"
#include "app/SourceProber.h"
#include "widgets/FormatChooserList.h"
#include "widgets/JobListView.h"
#include "widgets/ParameterCombo.h"
#include "widgets/SeekBar.h"
#include "widgets/Themes.h"
#include "widgets/VideoPanel.h"

namespace fs = std::filesystem;
using namespace uitest;

namespace {


bool AllAdded(TfrmMain& w, int rows) { return !w.Adding() && w.Jobs().Count() == rows; }

// A longer clip for seeking: 30 s, small picture, with sound.
std::string LongClip() {
    return testmedia::GeneratedOnce("long30.mkv", "-f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
                                                  "sine=f=440:sample_rate=22050 -t 30 -c:v mpeg4 -c:a pcm_s16le");
}

std::string Stored(const WindowFixture& f, const std::string& section, const std::string& key) {
    return TIniStore(f.settingsFile).ReadString(section, key, "<missing>");
}

}  // namespace

TEST(MainWindow, AddsChosenDroppedAndGivenFilesWithoutDuplicates) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    f.chosenFiles = {QString::fromStdString(testmedia::Fixture("av.mp4")),
                     QString::fromStdString(testmedia::Fixture("audio.wav"))};
    uitest::Click(Find<QToolButton>(*w, "btnAdd"));
    ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 2); })) << "timed out waiting for: AllAdded(*w, 2)";
    EXPECT_EQ(w->Jobs().Selected(), 0);
    auto* list = Find<JobListView>(*w, "lvFiles");
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(1, 0).data().toString().toStdString(), testmedia::Fixture("audio.wav"));
    EXPECT_EQ(list->selectionModel()->currentIndex().row(), 0);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, {}));
    {
        // The selected row is drawn on the selection colour, the second on the theme's tint.
        const QImage shot = list->viewport()->grab().toImage();
        const int x = list->columnWidth(0) + 10;
        const QColor selected = shot.pixelColor(x, list->visualRect(list->model()->index(0, 1)).center().y());
        const QColor second = shot.pixelColor(x, list->visualRect(list->model()->index(1, 1)).center().y());
        EXPECT_EQ(selected, ColorOfBgr(JobRowBackground(0, CurrentTheme(), true, list->hasFocus())));
        EXPECT_EQ(second, ColorOfBgr(JobRowBackground(1, CurrentTheme(), false, false)));
    }

    // A cancelled dialog changes nothing.
    f.chosenFiles.clear();
    uitest::Click(Find<QToolButton>(*w, "btnAdd"));
    EXPECT_EQ(w->Jobs().Count(), 2);

    // A dropped folder gives its media files, searched recursively; other files stay out.
    const std::string dir = testmedia::TempDir() + "/drop";
    fs::create_directories(dir + "/inner");
    fs::copy_file(testmedia::Fixture("short.wav"), dir + "/one.wav");
    fs::copy_file(testmedia::Fixture("short.mp4"), dir + "/inner/two.MP4");
    testmedia::WriteFile(dir + "/notes.txt", "not media");
    testmedia::WriteFile(dir + "/fake.avi", "not media either");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir)),
                  QUrl::fromLocalFile(QString::fromStdString(testmedia::Fixture("av.mp4")))});
    QWidget* viewport = list->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 4); })) << "timed out waiting for: AllAdded(*w, 4)";
    std::set<std::string> captions;
    for (int r = 0; r < w->Jobs().Count(); ++r) captions.insert(w->Jobs().Row(r).Caption);
    EXPECT_TRUE(captions.count(dir + "/one.wav"));
    EXPECT_TRUE(captions.count(dir + "/inner/two.MP4"));
    EXPECT_FALSE(captions.count(dir + "/fake.avi"));
    // The dropped file that is no media is named, with why, in one message.
    ASSERT_EQ(f.prompt.messages.size(), 1u);
    EXPECT_EQ(f.prompt.messages[0].rfind("These files were not added:\n" + dir + "/fake.avi: it cannot be read", 0), 0u)
        << f.prompt.messages[0];

    // Remove and Clear follow in the view.
    uitest::Click(Find<QToolButton>(*w, "btnRemove"));
    EXPECT_EQ(list->model()->rowCount(), 3);
    uitest::Click(Find<QToolButton>(*w, "btnClear"));
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(w->Jobs().Selected(), -1);
}

// Files given on the command line (or dropped) that cannot be added are listed in one message;
// the Add dialog's choice skips them silently.
TEST(MainWindow, FilesThatCannotBeAddedAreNamedWithTheReason) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    const std::string dir = testmedia::TempDir();
    const std::string text = dir + "/notes.mp4", empty = dir + "/empty.mkv", missing = dir + "/gone.avi";
    testmedia::WriteFile(text, "just some words, no pictures");
    testmedia::WriteFile(empty, "");
    // Nobody writes to this pipe: opening it to read would wait for ever.
    const std::string fifo = dir + "/live.ts";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    w->AddPaths({QString::fromStdString(text), QString::fromStdString(testmedia::Fixture("short.wav")),
                 QString::fromStdString(empty), QString::fromStdString(missing), QString::fromStdString(fifo)});
    ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 1); }));
    ASSERT_TRUE(WaitFor([&] { return !f.prompt.messages.empty(); }));
    ASSERT_EQ(f.prompt.messages.size(), 1u);
    const std::string& shown = f.prompt.messages[0];
    EXPECT_EQ(shown.rfind("These files were not added:\n" + text + ": it cannot be read as video or audio (", 0), 0u)
        << shown;
    EXPECT_NE(shown.find("\n" + empty + ": the file is empty"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n" + missing + ": the file does not exist"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n" + fifo + ": it cannot be read as video or audio (" + fifo + ": not a file but a named pipe"),
              std::string::npos)
        << shown;

    f.prompt.messages.clear();
    f.chosenFiles = {QString::fromStdString(text)};
    Click(Find<QToolButton>(*w, "btnAdd"));
    ASSERT_TRUE(WaitFor([&] { return !w->Adding(); }));
    QApplication::processEvents();
    EXPECT_TRUE(f.prompt.messages.empty());
    EXPECT_EQ(w->Jobs().Count(), 1);

    // The Add dialog's lists know the formats Linux users have.
    for (const char* name : {"a.webm", "a.OGV", "a.m2ts", "a.mts", "a.opus", "a.oga", "a.aiff", "a.flac", "a.avi"})
        EXPECT_TRUE(IsMediaFileName(name)) << name;
    const QString filter = TfrmMain::OpenDialogFilter();
    EXPECT_TRUE(filter.startsWith("All Supported Video Formats (") && filter.contains("*.WEBM") &&
                filter.contains("*.OPUS"))
        << filter.left(300).toStdString();
}

TEST(MainWindow, CheckBoxesAndCheckCommandsReachTheJobList) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    w->AddPaths({QString::fromStdString(testmedia::Fixture("short.wav")),
                 QString::fromStdString(testmedia::Fixture("audio.wav"))});
    ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 2); })) << "timed out waiting for: AllAdded(*w, 2)";
    auto* list = Find<JobListView>(*w, "lvFiles");
    list->model()->setData(list->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(w->Jobs().Row(1).Checked);
    w->Jobs().ReverseCheck();
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    w->Jobs().SetProgress(1, "42%");
    EXPECT_EQ(list->model()->index(1, 4).data().toString(), "42%");
}

TEST(MainWindow, ChoosingAFormatInTheListStoresItAndReloadsTheBoxes) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    auto* lst1 = Find<FormatChooserList>(*w, "lst1");
    auto* edt1 = Find<QLineEdit>(*w, "edt1");
    EXPECT_FALSE(lst1->isVisible());

    // The format field opens the list from the keyboard and with a left press only; the open
    // list has the focus, and Escape or a left press elsewhere in the window closes it.
    for (const Qt::Key key : {Qt::Key_F4, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return}) {
        Key(edt1, key);
        EXPECT_TRUE(lst1->isVisible()) << key;
        EXPECT_EQ(w->focusWidget(), lst1) << key;
        WindowKey(*w, Qt::Key_Escape);
        EXPECT_FALSE(lst1->isVisible()) << key;
    }
    Key(edt1, Qt::Key_A);
    EXPECT_FALSE(lst1->isVisible());
    Click(edt1, Qt::RightButton);
    EXPECT_FALSE(lst1->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // no editing menu either
    Click(edt1);
    ASSERT_TRUE(lst1->isVisible());
    auto* jobs = w->findChild<JobListView*>();
    ASSERT_NE(jobs, nullptr);
    // The list opens upwards over the job list: press where it does not reach.
    const QPoint outside(4, 4);
    ASSERT_FALSE(lst1->geometry().contains(jobs->viewport()->mapTo(lst1->parentWidget(), outside)));
    Click(jobs->viewport(), outside);
    EXPECT_FALSE(lst1->isVisible());

    Click(Find<QToolButton>(*w, "imgbtn1"));
    ASSERT_TRUE(lst1->isVisible());
    EXPECT_EQ(lst1->count(), kFormatCategoryCount);  // every category collapsed at first

    const auto rowOf = [&](const QString& text) { return RowOf(lst1, text); };
    // Clicks reach the window, as a user's do: the application-wide filter must see them land
    // on the list and leave it open.
    const auto clickRow = [&](int row, int x) { ClickRow(lst1, row, x); };
    const auto entry = FindFormatByCode(403);
    ASSERT_TRUE(entry);
    const int category = rowOf(QString::fromUtf8(FormatCategories()[4].caption.data(),
                                                 static_cast<int>(FormatCategories()[4].caption.size())));
    ASSERT_GE(category, 0);
    clickRow(category, 60);  // on the caption: nothing happens
    EXPECT_TRUE(lst1->isVisible());
    EXPECT_EQ(lst1->count(), kFormatCategoryCount);
    clickRow(category, 8);  // on the glyph: expands
    ASSERT_TRUE(lst1->isVisible());
    const QString name = QString::fromUtf8(entry->name.data(), static_cast<int>(entry->name.size()));
    const int row = rowOf(name);
    ASSERT_GT(row, category);
    clickRow(row, 80);
    EXPECT_FALSE(lst1->isVisible());
    EXPECT_EQ(Stored(f, "settings", "FormatCode"), "403");
    EXPECT_EQ(Stored(f, "settings", "FormatName"), name.toStdString());
    EXPECT_EQ(Find<QLineEdit>(*w, "edt1")->text(), name);

    TParameterPanel expected;
    LoadFormat(expected, TIniStore(f.services.formatFile), TIniStore(f.settingsFile), 403);
    auto* frameRate = Find<ParameterCombo>(*w, "cmbFrameRate");
    ASSERT_EQ(frameRate->count(), expected.cmbFrameRate.Count());
    for (int i = 0; i < frameRate->count(); ++i)
        EXPECT_EQ(frameRate->itemText(i).toStdString(), expected.cmbFrameRate.items[static_cast<size_t>(i)]);
    EXPECT_EQ(Find<ParameterCombo>(*w, "cmbVideoEncoder")->currentText().toStdString(), expected.cmbVideoEncoder.text);

    // The expanded category is remembered at closing.
    w->close();
    EXPECT_EQ(Stored(f, "lstformat", "4"), "0");
    EXPECT_EQ(Stored(f, "lstformat", "5"), "1");
}

TEST(MainWindow, ParameterBoxesCheckAndStoreAtOnceAndDefaultRestores) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    // Focus moves, and so boxes are left, only in the active window.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const std::string section = FormatSection(TAppSettings(f.settingsFile).FormatCode());
    auto* bitRate = Find<ParameterCombo>(*w, "cmbVideoBitRate");
    Click(bitRate->lineEdit());
    Key(bitRate, Qt::Key_A, Qt::ControlModifier);  // select all
    Type(bitRate, "900");
    EXPECT_EQ(bitRate->currentText(), "900");  // typed as it stands, nothing completed
    EXPECT_EQ(Stored(f, section, "paraVideoBitRate"), "900");
    // A letter is refused with a message and a beep.
    Type(bitRate, "a");
    EXPECT_EQ(bitRate->currentText(), "900");
    ASSERT_FALSE(f.prompt.messages.empty());
    EXPECT_EQ(f.prompt.messages.back(), kMsgEnterNumerical);
    EXPECT_GE(f.prompt.beeps, 1);
    // Deleting every digit leaves no number: the message comes at once, and the box shows the
    // value it was put back to, which is what is stored.
    f.prompt.messages.clear();
    for (int i = 0; i < 3; ++i) Key(bitRate, Qt::Key_Backspace);
    ASSERT_FALSE(f.prompt.messages.empty());
    EXPECT_EQ(f.prompt.messages.front(), kMsgVideoBitRateInvalid);
    EXPECT_EQ(Stored(f, section, "paraVideoBitRate"), bitRate->currentText().toStdString());
    // A bit rate beyond what converts is refused, and the box again shows what is stored.
    f.prompt.messages.clear();
    Key(bitRate, Qt::Key_A, Qt::ControlModifier);
    Type(bitRate, "99999999999");
    ASSERT_FALSE(f.prompt.messages.empty());
    EXPECT_EQ(f.prompt.messages.front(), BitRateTooLargeMessage("Video BitRate", MaxVideoBitRateKbps()));
    EXPECT_EQ(Stored(f, section, "paraVideoBitRate"), bitRate->currentText().toStdString());
    EXPECT_LE(std::stod(Stored(f, section, "paraVideoBitRate")), MaxVideoBitRateKbps());

    // Frame sizes, typed key by key and left with Tab, as a user does. The box then shows what is
    // stored, whether the size was taken, corrected, or refused with a message.
    auto* size = Find<ParameterCombo>(*w, "cmbVideoSize");
    const auto typeSize = [&](const QString& text) {
        f.prompt.messages.clear();
        Click(size->lineEdit());
        Key(size, Qt::Key_A, Qt::ControlModifier);
        Key(size, Qt::Key_Backspace);
        Type(size, text);
        Key(size, Qt::Key_Tab);
        WaitFor([&] { return !size->hasFocus() || !f.prompt.messages.empty(); });
    };
    const struct {
        const char* typed;
        const char* shown;  // nullptr: position 1 of the list
        std::string message;
    } sizes[] = {
        {"640x480", "640x480", ""},
        {"641x481", "640x480", std::string(kCaptionInputError) + ": " + kMsgFrameSizeEven + "640x480"},
        {"20000x20000", nullptr, FrameSizeTooLargeMessage(20000, 20000, Stored(f, section, "paraVideoEncoder"))},
        {"abc", nullptr, kMsgFrameSizeInvalid},
        {"176x144", "176x144", ""},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.typed);
        typeSize(c.typed);
        const QString shown = c.shown ? QString(c.shown) : size->itemText(1);
        EXPECT_EQ(size->currentText(), shown);
        EXPECT_EQ(Stored(f, section, "paraVideoSize"), shown.toStdString());
        if (c.message.empty()) EXPECT_TRUE(f.prompt.messages.empty());
        else EXPECT_EQ(f.prompt.messages, std::vector<std::string>{c.message});
    }

    // Choosing an item stores it.
    auto* channel = Find<ParameterCombo>(*w, "cmbChannel");
    const int stereo = channel->findText("stereo 2 channels");
    ASSERT_GE(stereo, 0);
    ChooseItem(channel, stereo);
    EXPECT_EQ(channel->currentIndex(), stereo);
    EXPECT_EQ(Stored(f, section, "paraChannel"), "2");

    Click(Find<QWidget>(*w, "btnDefault"));
    TIniStore formats(f.services.formatFile);
    const int defaultRate = formats.ReadInteger(section, "iVideoBitRate", 0);
    EXPECT_EQ(Stored(f, section, "iVideoBitRate"), std::to_string(defaultRate));
    EXPECT_EQ(bitRate->currentIndex(), defaultRate);
    EXPECT_EQ(Stored(f, section, "paraVideoBitRate"), bitRate->currentText().toStdString());
    EXPECT_EQ(Stored(f, section, "paraVideoSize"), size->currentText().toStdString());
}

TEST(MainWindow, PreviewPlaysPausesSeeksAndStops) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    w->AddPaths({QString::fromStdString(LongClip())});
    ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 1); })) << "timed out waiting for: AllAdded(*w, 1)";
    auto* play = Find<QToolButton>(*w, "imgbtnPlay");
    auto* pause = Find<QToolButton>(*w, "imgbtnPAuse");
    auto* stop = Find<QToolButton>(*w, "imgbtnStop");
    auto* snap = Find<QToolButton>(*w, "imgbtnSnap");
    auto* time = Find<QLabel>(*w, "lblTime");
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(pause->isEnabled() || stop->isEnabled() || snap->isEnabled());

    uitest::Click(play);
    // The file opens on the player's thread: until then Stop alone gives the opening up.
    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return pause->isEnabled() && snap->isEnabled(); })) << "the preview never opened";
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(Find<QLabel>(*w, "lblPTS")->text(), "0:00:30");
    ASSERT_TRUE(WaitFor([&] { return time->text() != "00:00:00"; })) << "timed out waiting for: time->text() != \"00:00:00\"";

    // Seeking to 80 % reaches 24 s long before playback could.
    auto* seek = Find<SeekBar>(*w, "trcPreview");
    ASSERT_TRUE(seek->isEnabled());
    const QPoint at(seek->width() * 8 / 10, seek->height() / 2);
    uitest::Click(seek, at);
    ASSERT_TRUE(WaitFor([&] { return time->text() >= "00:00:23"; })) << "timed out waiting for: time->text() >= \"00:00:23\"";

    // A larger window gives the picture more room.
    auto* panel = Find<VideoPanel>(*w, "pan1");
    ASSERT_TRUE(WaitFor([&] { return panel->PictureRect().width > 0; })) << "timed out waiting for: panel->PictureRect().width > 0";
    const int before = panel->PictureRect().width;
    w->resize(w->width() + 600, w->height() + 300);
    ASSERT_TRUE(WaitFor([&] { return panel->PictureRect().width > before; })) << "timed out waiting for: panel->PictureRect().width > before";

    uitest::Click(pause);
    EXPECT_TRUE(play->isEnabled() && stop->isEnabled() && snap->isEnabled());
    EXPECT_FALSE(pause->isEnabled());
    uitest::Click(pause);  // disabled: nothing happens

    uitest::Click(stop);
    EXPECT_EQ(time->text(), "00:00:00");
    EXPECT_FALSE(seek->isEnabled());
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(w->Player().Playing());
    w->Stop();  // twice is harmless
}

TEST(MainWindow, PlayOnAnEmptyListAddsFirstAndKeepsTheRequestWhenCancelled) {
    WindowFixture f;
    int asked = 0;
    QStringList answer;  // first: cancelled
    f.services.chooseFiles = [&] {
        ++asked;
        return answer;
    };
    auto w = f.Make();
    w->show();
    uitest::Click(Find<QToolButton>(*w, "imgbtnPlay"));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w->Jobs().PreviewRequested);  // kept for the next Add
    EXPECT_FALSE(w->Player().Playing());

    answer = {QString::fromStdString(testmedia::Fixture("av.mp4"))};
    uitest::Click(Find<QToolButton>(*w, "btnAdd"));
    ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 1); })) << "timed out waiting for: AllAdded(*w, 1)";
    ASSERT_TRUE(WaitFor([&] { return w->Player().Playing(); })) << "timed out waiting for: w->Player().Playing()";
    EXPECT_FALSE(w->Jobs().PreviewRequested);
    EXPECT_FALSE(Find<QToolButton>(*w, "imgbtnPlay")->isEnabled());
    w->Stop();
}

TEST(MainWindow, MuteVolumeAndSnapshotsFollowThePreferences) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    auto* mute = Find<QCheckBox>(*w, "ckMute");
    uitest::Click(mute);
    EXPECT_EQ(Stored(f, "settings", "mute"), "1");
    EXPECT_TRUE(w->Player().Mute());
    auto* volume = Find<QSlider>(*w, "trcVolume");
    volume->setFocus();
    uitest::Key(volume, Qt::Key_End);
    WaitFor([&] { return Stored(f, "settings", "volume") == "128"; });
    EXPECT_EQ(Stored(f, "settings", "volume"), "128");

    TAppSettings settings(f.settingsFile);
    const std::string snaps = testmedia::TempDir() + "/snaps";
    settings.SetSnapOutPutDir(snaps);
    w->AddPaths({QString::fromStdString(testmedia::Fixture("av.mp4"))});
    ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 1); })) << "timed out waiting for: AllAdded(*w, 1)";
    w->Snapshot();  // no frame yet: nothing
    EXPECT_FALSE(fs::exists(snaps + "/Snapshot_full.bmp"));
    w->Play();
    ASSERT_TRUE(WaitFor([&] { return w->Player().CurrentFrame().Width() > 0; })) << "timed out waiting for: w->Player().CurrentFrame().Width() > 0";
    w->Pause();
    w->Snapshot();
    for (const char* name : kSnapshotNames) EXPECT_TRUE(fs::exists(snaps + "/" + name)) << name;
    ASSERT_FALSE(f.openedFolders.empty());
    QImage full(QString::fromStdString(snaps + "/Snapshot_full.jpg"));
    EXPECT_EQ(full.width(), 320);
    EXPECT_EQ(full.height(), 240);

    fs::remove_all(snaps);
    settings.SetSnapJpg(false);
    settings.SetSnapSmallSize(false);
    w->Snapshot();
    EXPECT_EQ(testmedia::FolderEntries(snaps), std::vector<std::string>{"Snapshot_full.bmp"});
    w->Stop();
}

TEST(MainWindow, ThemesSwitchAndPersist) {
    WindowFixture f;
    {
        auto w = f.Make();
        w->show();
        w->ChooseSkin(3);
        EXPECT_EQ(CurrentTheme(), 3);
        EXPECT_EQ(Stored(f, "settings", "skinIndex"), "3");
        EXPECT_TRUE(w->isVisible());
    }
    ApplyTheme(0);
    auto again = f.Make();
    EXPECT_EQ(CurrentTheme(), 3);
    again->ChooseSkin(0);
    EXPECT_EQ(CurrentTheme(), 0);
}

TEST(MainWindow, StartsWithMissingEmptyOrGarbageSettings) {
    struct Case {
        const char* name;
        bool write;
        std::string content;
        int theme;
    } cases[] = {
        {"missing", false, "", 0},
        {"empty", true, "", 0},
        {"garbage", true, std::string("\x01\x02garbage\0\xff[[[\nno=key\n=\n", 24), 0},
        {"skin 9", true, "[settings]\nskinIndex=9\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyTheme(2);
        WindowFixture f(c.content, c.write);
        {
            auto w = f.Make();
            w->show();
            EXPECT_EQ(CurrentTheme(), c.theme);
            EXPECT_FALSE(Find<QLineEdit>(*w, "edt1")->text().isEmpty());
            EXPECT_GT(Find<ParameterCombo>(*w, "cmbVideoSize")->count(), 0);
            w->close();
        }
        if (std::string(c.name) == "garbage") {
            // The user's file is kept: the old lines are still there beside what closing stored.
            const std::string after = testmedia::ReadFile(f.settingsFile);
            EXPECT_NE(after.find("garbage"), std::string::npos);
            EXPECT_NE(after.find("no=key"), std::string::npos);
        }
    }
}

// The stored volume reaches the player at start (a stored 0 leaves the player's own 128); volume
// and mute are stored when the user chooses them, and closing stores neither.
TEST(MainWindow, VolumeAndMuteReachThePlayerAndAreStoredOnlyWhenChosen) {
    for (const int stored : {90, 0}) {
        SCOPED_TRACE(stored);
        WindowFixture f("[settings]\nvolume=" + std::to_string(stored) + "\nmute=0\n", true);
        auto w = f.Make();
        w->show();
        auto* volume = Find<QSlider>(*w, "trcVolume");
        EXPECT_EQ(volume->value(), stored);
        EXPECT_EQ(w->Player().AudioVolume(), stored == 0 ? 128 : stored);
        if (stored == 0) continue;
        w->AddPaths({QString::fromStdString(testmedia::Fixture("av.mp4"))});
        ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 1); }));
        Click(volume);  // a click on the groove pages towards the pointer
        ASSERT_TRUE(WaitFor([&] { return Stored(f, "settings", "volume") != "90"; }));
        EXPECT_EQ(Stored(f, "settings", "volume"), std::to_string(volume->value()));
        EXPECT_EQ(w->Player().AudioVolume(), volume->value());
        const std::string chosen = Stored(f, "settings", "volume");
        Click(Find<QCheckBox>(*w, "ckMute"));
        EXPECT_EQ(Stored(f, "settings", "mute"), "1");
        EXPECT_TRUE(w->Player().Mute());
        w->Play();
        ASSERT_TRUE(WaitFor([&] { return w->Player().Playing(); }));
        volume->setValue(7);  // not the user's choice: the player follows, nothing is stored
        EXPECT_TRUE(w->close());
        EXPECT_FALSE(w->Player().Playing());
        EXPECT_EQ(Stored(f, "settings", "volume"), chosen);
        EXPECT_EQ(Stored(f, "settings", "mute"), "1");
        EXPECT_EQ(Stored(f, "lstformat", "0"), "1");
    }
}

// Every accelerator of the window is its own: the menus keep their letters and no visible control
// reuses one, so Alt and a letter always acts at once (a shared letter only moves the focus).
TEST(MainWindow, AcceleratorsAreUniqueAndTheMenusOpenWithTheirs) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const auto letterOf = [](const QString& caption) -> QChar {
        const QString plain = QString(caption).replace("&&", "");
        const int at = plain.indexOf('&');
        return at >= 0 && at + 1 < plain.size() ? plain[at + 1].toUpper() : QChar();
    };
    std::map<QChar, QString> owners;
    const auto claim = [&](const QString& caption) {
        const QChar letter = letterOf(caption);
        if (letter.isNull()) return;
        const auto [it, fresh] = owners.emplace(letter, caption);
        EXPECT_TRUE(fresh) << "Alt+" << QString(letter).toStdString() << ": " << caption.toStdString() << " and "
                           << it->second.toStdString();
    };
    std::map<QChar, QMenu*> menus;
    for (QAction* a : w->menuBar()->actions()) {
        claim(a->text());
        menus[letterOf(a->text())] = a->menu();
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(w.get()) && b->window() == w.get()) claim(b->text());
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w.get()) && l->buddy()) claim(l->text());
    EXPECT_GE(owners.size(), 20u);

    // Through the window, as a user presses them: each menu opens at the first press.
    for (const auto& [letter, menu] : menus) {
        SCOPED_TRACE(QString(letter).toStdString());
        WindowKey(*w, Qt::Key(letter.unicode()), Qt::AltModifier);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activePopupWidget() == menu; }));
        QTest::keyClick(WindowOf(menu), Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
        if (QWidget* bar = w->menuBar(); bar->hasFocus()) WindowKey(*w, Qt::Key_Escape);
    }
}

// The standard keys, pressed in the window: Ctrl+O adds, Delete removes the selected job from the
// list, F1 opens the help page, Ctrl+Q quits.
TEST(MainWindow, StandardKeysReachTheirCommands) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    f.chosenFiles = {QString::fromStdString(testmedia::Fixture("av.mp4")),
                     QString::fromStdString(testmedia::Fixture("audio.wav"))};
    WindowKey(*w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return AllAdded(*w, 2); }));
    auto* list = Find<JobListView>(*w, "lvFiles");
    Click(list->viewport(), list->visualRect(list->model()->index(1, 1)).center());
    EXPECT_EQ(w->Jobs().Selected(), 1);
    WindowKey(*w, Qt::Key_Delete);
    ASSERT_EQ(w->Jobs().Count(), 1);
    EXPECT_EQ(w->Jobs().Row(0).Caption, testmedia::Fixture("av.mp4"));
    // In a box, Delete edits the text and leaves the jobs alone.
    auto* bitRate = Find<ParameterCombo>(*w, "cmbVideoBitRate");
    Click(bitRate->lineEdit(), QPoint(2, bitRate->lineEdit()->height() / 2));
    WindowKey(*w, Qt::Key_Delete);
    EXPECT_EQ(w->Jobs().Count(), 1);

    WindowKey(*w, Qt::Key_F1);
    EXPECT_EQ(f.openedFolders, std::vector<std::string>{w->Global().HelpUrl()});
    WindowKey(*w, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
}

TEST(MainWindow, EveryControlIsNamedInTheAccessibilityTree) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    std::set<std::string> names;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || depth > 40) return;
        names.insert(node->text(QAccessible::Name).toStdString());
        // Combo boxes carry their value as the name on Linux; screen readers name them by their label.
        for (const auto& relation : node->relations(QAccessible::Label))
            names.insert(relation.first->text(QAccessible::Name).remove('&').remove(':').toStdString());
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(w.get()), 0);
    for (const char* wanted : {"Add", "Remove", "Clear", "Edit", "Start", "Exit", "Job list", "play", "pause", "stop",
                               "capture image", "Mute", "Volume", "Frame Size", "Encoder", "BitRate (Kbps)",
                               "FrameRate (Fps)", "Zoom", "SampleRate (Hz)", "Channel", "Output Format",
                               "Output Directory", "Default", "Brows", "Open", "Seek"})
        EXPECT_TRUE(names.count(wanted)) << wanted;

    // Every visible control that takes the focus has a name of its own or a label's.
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->focusPolicy() == Qt::NoFocus || child->focusProxy()) continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(child);
        ASSERT_NE(node, nullptr);
        const bool inCombo = qobject_cast<QComboBox*>(child->parentWidget()) != nullptr;
        if (inCombo || child->objectName().startsWith("qt_")) continue;
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << child->metaObject()->className() << " "
                                                               << child->objectName().toStdString();
    }
}
