// SPDX-License-Identifier: GPL-3.0-or-later
// A command-line batch killed in the middle and resumed: every output complete, one per source,
// nothing overwritten, the cut-short output kept under a name no one takes for a finished one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/BatchJournal.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;
using testmedia::Quote;

namespace {

using testmedia::Spawn;

struct TFileStamp {
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {st.st_ino, int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

TEST(ResumeCommand, KilledBatchResumesEveryJobOnceWithoutOverwriting) {
    const std::string dir = testmedia::TempDir();
    const std::string out = dir + "/out";
    fs::create_directories(out);
    fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
    // The middle source is long enough to be cut short by the kill; the others are quick.
    struct Source {
        std::string path;
        double seconds;
    };
    const std::vector<Source> sources = {
        {dir + "/first.mkv", 2}, {dir + "/middle.mkv", 30}, {dir + "/last.mkv", 2}};
    for (const Source& s : sources)
        ASSERT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                                 "sine=f=440:sample_rate=44100 -t " + std::to_string(s.seconds) +
                                 " -c:v mpeg4 -c:a pcm_s16le " + Quote(s.path)),
                  0);
    // A file of the user's that has the name the last source would get: the batch must go round it.
    const std::string usersFile = out + "/last_(new).mp4";
    testmedia::WriteFile(usersFile, "the user's own file");

    const std::string journalFile = CliJournalFile();
    const std::string cli = Quote(testmedia::CliPath()) + " convert --settings " + Quote(dir + "/quillmar.ini");
    // Two at once whatever the load: the longest starts first, and a short one must end while it runs.
    const pid_t pid = Spawn(cli + " --jobs 2 --output-dir " + Quote(out) + " " + Quote(sources[0].path) + " " +
                            Quote(sources[1].path) + " " + Quote(sources[2].path) + " >" + Quote(dir + "/run1") + " 2>&1");
    ASSERT_GT(pid, 0);

    // Killed once the journal shows the first job done and the middle one running.
    std::optional<TJournalBatch> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string problem;
        seen = TBatchJournal(journalFile).Load(problem);
        if (seen && seen->Jobs.size() == 3 && seen->Jobs[0].State == jsDone && seen->Jobs[1].State == jsRunning) break;
        seen.reset();
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(seen) << "the batch never showed its first job done and the next running: "
                      << testmedia::ReadFile(dir + "/run1");
    const std::string firstOutput = seen->Jobs[0].Destination;
    const std::string middleOutput = seen->Jobs[1].Destination;
    EXPECT_EQ(firstOutput, out + "/first_(new).mp4");
    EXPECT_EQ(seen->Jobs[2].Destination, out + "/last_(new_1).mp4");
    const TFileStamp firstStamp = StampOf(firstOutput);

    std::string text;
    const int status = testmedia::Run(Quote(testmedia::CliPath()) + " convert --resume", &text, true);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("done: " + sources[1].path + " -> " + middleOutput), std::string::npos) << text;
    EXPECT_EQ(text.find(sources[0].path), std::string::npos) << "the done job ran again: " << text;

    // One complete output per source, at the names first chosen; the first not made again.
    const std::vector<std::string> outputs = {firstOutput, middleOutput, out + "/last_(new_1).mp4"};
    for (size_t i = 0; i < sources.size(); ++i) {
        const double seconds = testmedia::DurationSeconds(outputs[i]);
        EXPECT_NEAR(seconds, sources[i].seconds, std::max(1.0, sources[i].seconds * 0.02)) << outputs[i];
    }
    EXPECT_EQ(StampOf(firstOutput), firstStamp);
    EXPECT_EQ(testmedia::ReadFile(usersFile), "the user's own file");
    // The cut-short output was set aside under a name no player or batch takes for an output, and
    // removed once the job's complete output existed.
    // Its work file "NAME.partial" goes to "NAME.partial.1", so the job can take its name again.
    if (text.find("was renamed to \"" + middleOutput + ".partial.1\"") != std::string::npos) {
        EXPECT_NE(text.find("The cut-short output \"" + middleOutput + ".partial.1\" is removed"), std::string::npos) << text;
    }
    const std::vector<std::string> expected = {"first_(new).mp4", "last_(new).mp4", "last_(new_1).mp4", "middle_(new).mp4"};
    EXPECT_EQ(testmedia::FolderEntries(out), expected);

    // Done: the journal is gone, and a second resume has nothing to do.
    EXPECT_FALSE(fs::exists(journalFile));
    EXPECT_EQ(testmedia::Run(Quote(testmedia::CliPath()) + " convert --resume", &text, true), 1) << text;
    EXPECT_NE(text.find("nothing to resume"), std::string::npos) << text;
}

TEST(ResumeCommand, ResumeTakesNoFilesAndDamagedJournalsAreRefused) {
    std::string text;
    EXPECT_EQ(testmedia::Run(Quote(testmedia::CliPath()) + " convert --resume x.mp4", &text, true), 2) << text;
    EXPECT_NE(text.find("--resume takes no files"), std::string::npos) << text;

    fs::create_directories(JournalFolder());
    testmedia::WriteFile(CliJournalFile(), "quillmar batch journal 1\n[job]\nSource=/x\n");
    EXPECT_EQ(testmedia::Run(Quote(testmedia::CliPath()) + " convert --resume", &text, true), 1) << text;
    EXPECT_NE(text.find("is ignored: it is cut short"), std::string::npos) << text;
    fs::remove(CliJournalFile());
}

// A new batch over an unresumed one whose outputs are gone takes the same names again: setting
// the old batch's leftovers aside must not take the new batch's own work files for them.
TEST(ResumeCommand, ANewBatchKeepsItsOutputsWhereAnUnresumedOneHadTheSameNames) {
    const std::string dir = testmedia::TempDir();
    const std::string out = dir + "/out";
    fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
    const std::vector<std::string> sources = {dir + "/one.mkv", dir + "/two.mkv"};
    for (const std::string& s : sources)
        ASSERT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v mpeg4 " + Quote(s)), 0);

    // The batch that was killed: both jobs running into an output folder the user emptied since.
    TJournalBatch old;
    old.StartedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch() - std::chrono::minutes(1))
                        .count();
    old.SettingsFile = dir + "/quillmar.ini";
    for (const std::string& s : sources)
        old.Jobs.push_back({jsRunning, s, out + "/" + fs::path(s).stem().string() + "_(new).mp4", {}});
    fs::create_directories(JournalFolder());
    TBatchJournal(CliJournalFile()).Write(old);

    std::string text;
    const int status = testmedia::Run(Quote(testmedia::CliPath()) + " convert --settings " + Quote(dir + "/quillmar.ini") +
                                          " --jobs 2 --output-dir " + Quote(out) + " " + Quote(sources[0]) + " " + Quote(sources[1]),
                                      &text, true);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("was not resumed"), std::string::npos) << text;
    EXPECT_EQ(text.find("deleted while it was written"), std::string::npos) << text;
    const std::vector<std::string> expected = {"one_(new).mp4", "two_(new).mp4"};
    EXPECT_EQ(testmedia::FolderEntries(out), expected);
    for (const std::string& name : expected) EXPECT_NEAR(testmedia::DurationSeconds(out + "/" + name), 1.0, 0.2) << name;
    EXPECT_FALSE(fs::exists(CliJournalFile()));
}
