// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's offer, at start-up, to resume a batch an earlier run left unfinished: accepted,
// declined, and not made while another process holds the journal.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <chrono>
#include <filesystem>
#include <string>

#include "UiTestSupport.h"
#include "app/BatchControl.h"
#include "app/BatchJournal.h"
#include "support/SilentUi.h"

namespace fs = std::filesystem;
using namespace uitest;

namespace {

// The silent prompt, answering the resume question as told and keeping it.
class TAnsweringPrompt : public testmedia::TSilentPrompt {
public:
    explicit TAnsweringPrompt(bool yes) : yes_(yes) {}
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        questions.push_back(caption + "|" + text);
        return yes_;
    }
    std::vector<std::string> questions;

private:
    bool yes_;
};

// A journal as a crashed run leaves it: the first job done, the second running with a cut-short
// output, the third pending.
struct CrashedBatch {
    CrashedBatch() {
        out = testmedia::TempDir();
        done = out + "/done_(new).mp4";
        running = out + "/running_(new).mp4";
        pending = out + "/pending_(new).mp4";
        testmedia::WriteFile(done, "finished before the crash");
        testmedia::WriteFile(running + ".partial", "cut short");  // its work file
        TJournalBatch batch;
        batch.FormatCode = 1;
        batch.StartedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count() - 1'000'000'000;
        TJournalJob trimmed{jsRunning, testmedia::Fixture("av.mp4"), running, {}};
        trimmed.Record.TrimLength = 1'000'000;
        batch.Jobs = {TJournalJob{jsDone, testmedia::Fixture("av.mkv"), done, {}}, trimmed,
                      TJournalJob{jsPending, testmedia::Fixture("short.wav"), pending, {}}};
        TBatchJournal(GuiJournalFile()).Write(batch);
    }
    std::string out, done, running, pending;
};


}  // namespace

TEST(ResumeOffer, AcceptedResumesTheUnfinishedJobsWithTheirSettings) {
    CrashedBatch crashed;
    WindowFixture f;
    TAnsweringPrompt prompt(true);
    f.services.prompt = &prompt;
    auto w = f.Make();
    w->show();
    ASSERT_TRUE(WaitFor([&] { return !prompt.questions.empty(); })) << "no offer";
    // The question names the jobs it would resume.
    EXPECT_EQ(prompt.questions[0], "Quillmar|The last batch did not finish: 2 jobs are not done. Resume now?\n\n" +
                                       testmedia::Fixture("av.mp4") + "\n" + testmedia::Fixture("short.wav"));
    ASSERT_TRUE(WaitFor([&] { return !w->Batch().Running() && !fs::exists(GuiJournalFile()); }, 120000))
        << "the resumed batch did not end";

    // Only the unfinished jobs, with the trim they had, to the names first chosen.
    ASSERT_EQ(w->Jobs().Count(), 2);
    EXPECT_EQ(w->Jobs().Row(0).Caption, testmedia::Fixture("av.mp4"));
    EXPECT_EQ(w->Jobs().Row(0).Record->TrimLength, 1'000'000);
    EXPECT_EQ(w->Jobs().Row(0).TrimmedLength, "1");
    EXPECT_EQ(w->Jobs().Row(1).Caption, testmedia::Fixture("short.wav"));
    EXPECT_EQ(w->Batch().Destinations(), (std::vector<std::string>{crashed.running, crashed.pending}));
    EXPECT_NEAR(testmedia::DurationSeconds(crashed.running), 1.0, 0.3);
    EXPECT_NEAR(testmedia::DurationSeconds(crashed.pending), 1.0, 0.3);
    // The cut-short output was kept aside until the job's complete output existed; the finished
    // one untouched.
    EXPECT_FALSE(fs::exists(crashed.running + ".partial"));
    EXPECT_FALSE(fs::exists(crashed.running + ".partial.1"));
    EXPECT_EQ(testmedia::ReadFile(crashed.done), "finished before the crash");
    EXPECT_EQ(testmedia::FolderEntries(crashed.out),
              (std::vector<std::string>{"done_(new).mp4", "pending_(new).mp4", "running_(new).mp4"}));
    w->close();
}

// The question box stands over the main window, not in a corner of the screen; Escape declines.
TEST(ResumeOffer, TheBoxIsCentredOverTheMainWindow) {
    CrashedBatch crashed;
    WindowFixture f;
    f.services.prompt = nullptr;  // the real box
    auto w = f.Make();
    w->move(40, 30);
    QRect box, main;
    bool asked = false;
    WhenModal<QMessageBox>([&](QMessageBox& b) {
        asked = true;
        box = b.frameGeometry();
        main = w->frameGeometry();
        EXPECT_TRUE(b.text().contains(QString::fromStdString(testmedia::Fixture("short.wav")))) << b.text().toStdString();
        QTest::keyClick(b.windowHandle(), Qt::Key_Escape);
    });
    w->show();
    ASSERT_TRUE(WaitFor([&] { return asked && !fs::exists(GuiJournalFile()); })) << "no offer";
    EXPECT_TRUE(main.contains(box.center())) << "box at " << box.x() << "," << box.y();
    EXPECT_FALSE(w->Batch().Running());
    w->close();
}

TEST(ResumeOffer, DeclinedDiscardsTheJournalButSetsTheCutShortOutputAside) {
    CrashedBatch crashed;
    WindowFixture f;
    TAnsweringPrompt prompt(false);
    f.services.prompt = &prompt;
    auto w = f.Make();
    w->show();
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(GuiJournalFile()); })) << "the journal stayed";
    EXPECT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(w->Jobs().Count(), 0);
    EXPECT_FALSE(fs::exists(crashed.running));
    EXPECT_EQ(testmedia::ReadFile(crashed.running + ".partial.1"), "cut short");
    EXPECT_EQ(testmedia::FolderEntries(crashed.out),
              (std::vector<std::string>{"done_(new).mp4", "running_(new).mp4.partial.1"}));
    w->close();
}

TEST(ResumeOffer, NotOfferedWhileAnotherProcessHoldsTheJournal) {
    CrashedBatch crashed;
    TBatchJournal other(GuiJournalFile());
    ASSERT_TRUE(other.Lock());
    WindowFixture f;
    TAnsweringPrompt prompt(true);
    f.services.prompt = &prompt;
    auto w = f.Make();
    w->show();
    // The offer is queued when the window shows: a call queued after it runs after it.
    bool offerHadItsTurn = false;
    QTimer::singleShot(0, [&] { offerHadItsTurn = true; });
    ASSERT_TRUE(WaitFor([&] { return offerHadItsTurn; }));
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(w->Jobs().Count(), 0);
    EXPECT_EQ(testmedia::ReadFile(crashed.running + ".partial"), "cut short");
    EXPECT_TRUE(fs::exists(GuiJournalFile()));
    w->close();
    fs::remove(GuiJournalFile());
}
