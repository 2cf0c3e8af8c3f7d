// SPDX-License-Identifier: GPL-3.0-or-later
// The "Audio and Subtitles" dialog offscreen, driven through its window with the mouse and the
// keyboard: the source's tracks as read on a pool thread, what "Ok" stores, what "Cancel" leaves,
// a subtitle file added by hand.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include "tests/ui/TrimCropTestSupport.h"
#include "ui/TracksDialog.h"
#include "widgets/JobListModel.h"

using namespace dialogtest;

namespace {

// Opens the dialog on the job and waits until its tracks show.
std::unique_ptr<TfrmTracks> Open(OneJob& j) {
    EXPECT_TRUE(j.engine.LoadLibraries(""));
    auto dialog = std::make_unique<TfrmTracks>(j.Job());
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));  // the accelerators reach the active window
    EXPECT_TRUE(WaitFor([&] { return dialog->TracksShown(); }));
    return dialog;
}

// Clicks the check box of a list's row.
void ClickCheckBox(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    uitest::Click(list->viewport(), box.center());
}

}  // namespace

TEST(TracksDialog, ShowsTheTracksAndStoresAChoiceMadeWithTheMouse) {
    OneJob j(testmedia::MultiTrackSource(), 3000000);
    auto dialog = Open(j);
    auto* audio = Find<QTreeWidget>(*dialog, "lvAudio");
    auto* subtitles = Find<QTreeWidget>(*dialog, "lvSubtitles");
    ASSERT_EQ(audio->topLevelItemCount(), 2);
    ASSERT_EQ(subtitles->topLevelItemCount(), 2);
    EXPECT_EQ(audio->topLevelItem(0)->text(1), "eng");
    EXPECT_EQ(audio->topLevelItem(1)->text(1), "ger");
    EXPECT_EQ(audio->topLevelItem(1)->text(4), "yes");  // marked default ...
    EXPECT_EQ(audio->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(audio->topLevelItem(1)->checkState(0), Qt::Checked);  // ... so it is the one converted
    EXPECT_EQ(subtitles->topLevelItem(0)->text(2), "subrip");
    EXPECT_EQ(subtitles->topLevelItem(1)->text(1), "fre");

    ClickCheckBox(audio, 0);
    ClickCheckBox(audio, 1);
    EXPECT_EQ(audio->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(audio->topLevelItem(1)->checkState(0), Qt::Unchecked);
    uitest::Click(Find<QRadioButton>(*dialog, "rbBurn"));
    auto* burn = Find<QComboBox>(*dialog, "cmbBurn");
    ASSERT_EQ(burn->count(), 2);
    uitest::ChooseItem(burn, 1);
    uitest::Click(Find<QPushButton>(*dialog, "btnOk"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(j.Job().AudioTracks, "1");
    EXPECT_EQ(j.Job().Subtitles, "burn:4");
    EXPECT_TRUE(j.Job().SubtitleFile.empty());

    // The list shows the choice at a glance.
    JobListModel model(j.jobs);
    const QString tip = model.data(model.index(0, 0), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains("Sound: 1; subtitles: burn in 4")) << tip.toStdString();
}

TEST(TracksDialog, KeyboardAddsASubtitleFileAndCancelLeavesTheJob) {
    OneJob j(testmedia::MultiTrackSource(), 3000000);
    const std::string file = j.dir + "/extra.srt";
    testmedia::WriteFile(file, "1\n00:00:00,500 --> 00:00:01,000\nHi\n\n");
    {
        auto dialog = Open(j);
        dialog->ChooseSubtitleFile = [&] { return QString::fromStdString(file); };
        auto* audio = Find<QTreeWidget>(*dialog, "lvAudio");
        // A button's letter presses it as a click would: shown pressed for a moment, then clicked.
        uitest::WindowKey(*dialog, Qt::Key_A, Qt::AltModifier);  // "&Add subtitle file..."
        auto* burn = Find<QComboBox>(*dialog, "cmbBurn");
        EXPECT_TRUE(WaitFor([&] { return burn->currentText() == "File extra.srt"; })) << burn->currentText().toStdString();
        audio->setFocus();
        audio->setCurrentItem(audio->topLevelItem(0));
        uitest::Key(audio, Qt::Key_Space);
        EXPECT_EQ(audio->topLevelItem(0)->checkState(0), Qt::Checked);
        uitest::WindowKey(*dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(j.Job().AudioTracks.empty());
        EXPECT_TRUE(j.Job().SubtitleFile.empty());
        EXPECT_TRUE(j.Job().Subtitles.empty());
    }
    auto dialog = Open(j);
    dialog->ChooseSubtitleFile = [&] { return QString::fromStdString(file); };
    uitest::WindowKey(*dialog, Qt::Key_A, Qt::AltModifier);
    auto* burn = Find<QComboBox>(*dialog, "cmbBurn");
    EXPECT_TRUE(WaitFor([&] { return burn->currentText() == "File extra.srt"; }));
    uitest::WindowKey(*dialog, Qt::Key_B, Qt::AltModifier);  // "&Burn in:"
    EXPECT_TRUE(WaitFor([&] { return Find<QRadioButton>(*dialog, "rbBurn")->isChecked(); }));
    uitest::WindowKey(*dialog, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(j.Job().Subtitles, "burn");
    EXPECT_EQ(j.Job().SubtitleFile, file);
    EXPECT_TRUE(j.Job().AudioTracks.empty());  // the source's default, untouched
}

TEST(TracksDialog, OkWithoutChangesKeepsTheDefaults) {
    OneJob j(testmedia::MultiTrackSource(), 3000000);
    auto dialog = Open(j);
    uitest::Click(Find<QPushButton>(*dialog, "btnOk"));
    EXPECT_TRUE(j.Job().AudioTracks.empty());
    EXPECT_TRUE(j.Job().Subtitles.empty());
    EXPECT_TRUE(j.Job().SubtitleFile.empty());
}
