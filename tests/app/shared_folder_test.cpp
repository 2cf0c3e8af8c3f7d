// SPDX-License-Identifier: GPL-3.0-or-later
// Many batches into one output folder at once: in one process, in several quillmar-cli processes,
// and through GNU parallel as the README shows. Each name is taken by exactly one job, every output
// is a whole conversion of its own job, and each process reports only the files it wrote.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchControl.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/OutputNames.h"
#include "engine/EngineComponent.h"
#include "engine/task/FFmpegTask.h"
#include "base/MainThread.h"
#include "support/SilentUi.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;
using testmedia::Quote;

namespace {

// source -> destination of every "done: SOURCE -> DESTINATION" line.
std::vector<std::pair<std::string, std::string>> DoneLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> done;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("done: ", 0) != 0) continue;
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        done.emplace_back(line.substr(6, arrow - 6), line.substr(arrow + 4));
    }
    return done;
}

// Small sources of the given seconds, two of them with the same base name, so that every batch
// wants the same few names.
std::vector<std::string> MakeSources(const std::string& dir, int seconds) {
    fs::create_directories(dir + "/other");
    const std::vector<std::string> sources = {dir + "/clip.mkv", dir + "/other/clip.mkv", dir + "/song.mkv"};
    const std::string d = std::to_string(seconds);
    for (const std::string& s : sources)
        EXPECT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=" + d +
                                 " -f lavfi -i sine=duration=" + d + " -c:v mpeg4 -q:v 8 -c:a pcm_s16le " + Quote(s)),
                  0);
    return sources;
}

}  // namespace

TEST(OutputReservation, EachNameIsTakenOnceAndGivenBackOnlyWhileStillOurs) {
    const std::string dir = testmedia::TempDir() + "/reserve";
    fs::create_directories(dir);
    std::ofstream(dir + "/clip_(new).mp4") << "the user's";
    fs::create_symlink(dir + "/nowhere", dir + "/clip_(new_1).mp4");

    TOutputReservation a = ReserveOutputName(dir, "/x/clip.avi", ".mp4");
    ASSERT_TRUE(a.Ok()) << a.Error();
    EXPECT_EQ(a.Path(), dir + "/clip_(new_2).mp4");
    // The work file is made; the final name stays free until the output is complete.
    EXPECT_EQ(a.PartialPath(), dir + "/clip_(new_2).mp4.partial");
    EXPECT_GE(a.Fd(), 0);
    EXPECT_EQ(fs::file_size(a.PartialPath()), 0u);
    EXPECT_FALSE(fs::exists(a.Path()));
    // Taken at once: the next job, or another batch, gets the next name.
    TOutputReservation b = ReserveOutputName(dir, "/y/clip.mkv", ".mp4");
    EXPECT_EQ(b.Path(), dir + "/clip_(new_3).mp4");
    EXPECT_EQ(FreeOutputName(dir, "clip.avi", ".mp4"), dir + "/clip_(new_4).mp4");

    a.Abandon();
    EXPECT_FALSE(fs::exists(dir + "/clip_(new_2).mp4.partial"));
    // Written meanwhile: no longer only a reservation, so it stays.
    b.Close();
    std::ofstream(b.PartialPath()) << "converted";
    b.Abandon();
    EXPECT_TRUE(fs::exists(dir + "/clip_(new_3).mp4.partial"));
    // Another file put under the name: not ours to remove, empty or not.
    TOutputReservation c = ReserveOutputName(dir, "clip.avi", ".mp4");
    ASSERT_EQ(c.Path(), dir + "/clip_(new_2).mp4");
    fs::remove(c.PartialPath());
    std::ofstream{c.PartialPath()};
    c.Abandon();
    EXPECT_TRUE(fs::exists(dir + "/clip_(new_2).mp4.partial"));
    EXPECT_EQ(testmedia::ReadFile(dir + "/clip_(new).mp4"), "the user's");

    // A resumed job keeps its planned name while free, else takes the next free one.
    TOutputReservation planned = ReservePlannedOutput(dir + "/late/song_(new_7).mp4", "song.wav", ".mp4");
    EXPECT_EQ(planned.Path(), dir + "/late/song_(new_7).mp4");
    TOutputReservation again = ReservePlannedOutput(dir + "/late/song_(new_7).mp4", "song.wav", ".mp4");
    EXPECT_EQ(again.Path(), dir + "/late/song_(new).mp4");

    // A folder that cannot hold the file: the reason, with the file's name.
    std::ofstream(dir + "/plain") << "x";
    const TOutputReservation none = ReserveOutputName(dir + "/plain", "clip.avi", ".mp4");
    EXPECT_FALSE(none.Ok());
    EXPECT_NE(none.Error().find(dir + "/plain/clip_(new).mp4"), std::string::npos) << none.Error();
    EXPECT_NE(none.Error().find("Not a directory"), std::string::npos) << none.Error();
}

// A finished output takes its name only by a rename that never replaces a file: a file put under
// the final name meanwhile stays, and so does the work file, with the reason.
TEST(OutputReservation, FinishRenamesTheWorkFileWithoutReplacingAnything) {
    const std::string dir = testmedia::TempDir() + "/finish";
    fs::create_directories(dir);
    TOutputReservation first = ReserveOutputName(dir, "a.mkv", ".mp4");
    TOutputReservation second = ReserveOutputName(dir, "a.mkv", ".mp4");
    ASSERT_TRUE(first.Ok() && second.Ok());
    first.Close();
    second.Close();
    std::ofstream(first.PartialPath()) << "first";
    EXPECT_EQ(FinishOutput(first.Path()), "");
    EXPECT_EQ(testmedia::ReadFile(first.Path()), "first");
    EXPECT_FALSE(fs::exists(first.PartialPath()));
    // Finished names stay taken: nobody reserves them again.
    EXPECT_EQ(ReserveOutputName(dir, "a.mkv", ".mp4").Path(), dir + "/a_(new_2).mp4");

    std::ofstream(second.Path()) << "someone else's";
    const std::string why = FinishOutput(second.Path());
    EXPECT_NE(why.find(second.PartialPath()), std::string::npos) << why;
    EXPECT_NE(why.find("File exists"), std::string::npos) << why;
    EXPECT_EQ(testmedia::ReadFile(second.Path()), "someone else's");
    EXPECT_TRUE(fs::exists(second.PartialPath()));
    // A name whose work file alone is left (a killed run) is taken too.
    std::ofstream(dir + "/b_(new).mp4.partial") << "cut short";
    EXPECT_EQ(FreeOutputName(dir, "b.mkv", ".mp4"), dir + "/b_(new_1).mp4");
}

// Two batches of one process started together on the same sources: six jobs, six names, each file
// the whole conversion of its own job (the second batch trims to one second).
TEST(SharedOutputFolder, TwoBatchesInOneProcessNeverShareAName) {
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    const std::string dir = testmedia::TempDir() + "/inprocess";
    const std::string out = dir + "/out";
    const std::vector<std::string> sources = MakeSources(dir, 3);
    const TIniStore formats(testmedia::SourceDataFile("quillmarformat.ini"));
    testmedia::TSilentPrompt prompt;
    testmedia::TSilentView view;

    struct TRun {
        std::unique_ptr<TAppSettings> settings;
        ZAReravIRE engine;
        std::unique_ptr<TJobList> jobs;
        std::unique_ptr<TBatchControl> batch;
        bool ended = false;
    };
    std::vector<std::unique_ptr<TRun>> runs;
    for (int r = 0; r < 2; ++r) {
        auto run = std::make_unique<TRun>();
        const std::string ini = dir + "/settings" + std::to_string(r) + ".ini";
        fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), ini);
        run->settings = std::make_unique<TAppSettings>(ini);
        run->settings->SetOutPutDir(out);
        TAppSettings& settings = *run->settings;
        run->jobs = std::make_unique<TJobList>(run->engine, settings.Store(), formats,
                                               [&settings, &prompt](const std::string& s, const std::string& suffix) {
                                                   return BuildOutputName(settings, prompt, s, suffix);
                                               });
        ASSERT_EQ(run->jobs->Add(sources, ""), 3);
        for (int row = 0; row < 3 && r == 1; ++row) run->jobs->Row(row).Record->TrimLength = 1000000;
        run->batch = std::make_unique<TBatchControl>(run->engine, *run->jobs, settings, formats, prompt, view);
        run->batch->ParallelTasks = 2;
        TRun* self = run.get();
        run->batch->OnBatchEnded = [self] { self->ended = true; };
        runs.push_back(std::move(run));
    }
    for (auto& run : runs) ASSERT_TRUE(run->batch->Start());
    ASSERT_TRUE(dispatcher->ServeUntil([&] { return runs[0]->ended && runs[1]->ended; }, 300000));

    std::set<std::string> names;
    for (size_t r = 0; r < runs.size(); ++r) {
        const TBatchControl& batch = *runs[r]->batch;
        ASSERT_EQ(batch.Destinations().size(), 3u);
        for (size_t task = 0; task < 3; ++task) {
            const std::string dest = batch.Destinations()[task];
            EXPECT_TRUE(batch.Outcomes()[task].Completed && !batch.Outcomes()[task].Failed) << dest;
            EXPECT_TRUE(names.insert(dest).second) << dest << " was given twice";
            EXPECT_NEAR(testmedia::DurationSeconds(dest), r == 0 ? 3.0 : 1.0, 0.3) << dest;
        }
    }
    std::set<std::string> inFolder;
    for (const std::string& name : testmedia::FolderEntries(out)) inFolder.insert(out + "/" + name);
    EXPECT_EQ(inFolder, names);
    runs.clear();
    SetMainThreadDispatcher(nullptr);
}

// Several convert processes started at once, round after round, into one folder: each trims to
// its own length, so a file written by two of them, or reported by the wrong one, shows.
TEST(SharedOutputFolder, ConvertProcessesStartedTogetherWriteAndReportOnlyTheirOwnFiles) {
    const std::string dir = testmedia::TempDir() + "/processes";
    const std::string out = dir + "/out";
    const std::vector<std::string> sources = MakeSources(dir, 5);
    fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
    constexpr int kProcesses = 4;
    constexpr int kRounds = 3;

    std::set<std::string> written;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<pid_t> pids;
        for (int p = 0; p < kProcesses; ++p) {
            std::string command = Quote(testmedia::CliPath()) + " convert --settings " + Quote(dir + "/quillmar.ini") +
                                  " --output-dir " + Quote(out) + " --jobs 2 --trim-length " + std::to_string(p + 1);
            for (const std::string& s : sources) command += " " + Quote(s);
            command += " >" + Quote(dir + "/stdout" + std::to_string(p)) + " 2>" + Quote(dir + "/stderr" + std::to_string(p));
            pids.push_back(testmedia::Spawn(command));
            ASSERT_GT(pids.back(), 0);
        }
        for (int p = 0; p < kProcesses; ++p) {
            const std::string report = testmedia::ReadFile(dir + "/stdout" + std::to_string(p));
            ASSERT_EQ(testmedia::WaitExit(pids[static_cast<size_t>(p)]), 0)
                << report << testmedia::ReadFile(dir + "/stderr" + std::to_string(p));
            const auto done = DoneLines(testmedia::ReadFile(dir + "/stdout" + std::to_string(p)));
            std::multiset<std::string> converted;
            for (const auto& [source, dest] : done) {
                converted.insert(source);
                EXPECT_TRUE(written.insert(dest).second) << dest << " reported twice (round " << round << ")";
                EXPECT_NEAR(testmedia::DurationSeconds(dest), p + 1, 0.3) << dest << " is not process " << p << "'s";
            }
            EXPECT_EQ(converted, std::multiset<std::string>(sources.begin(), sources.end())) << report;
        }
    }
    // Nothing but the reported files: no name taken and left behind.
    std::set<std::string> inFolder;
    for (const std::string& name : testmedia::FolderEntries(out)) inFolder.insert(out + "/" + name);
    EXPECT_EQ(inFolder, written);
    EXPECT_EQ(written.size(), static_cast<size_t>(kProcesses * kRounds) * sources.size());
}

// The README's recipe for many conversions over one shared folder, as written there (with this
// build's program and a private settings file).
TEST(SharedOutputFolder, ReadmeParallelRecipeConvertsEverySourceOnce) {
    if (testmedia::Run("command -v parallel") != 0) GTEST_SKIP() << "GNU parallel is not installed (scripts/setup.sh)";
    const std::string dir = testmedia::TempDir() + "/recipe";
    const std::vector<std::string> sources = MakeSources(dir + "/videos", 2);
    fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
    // The recipe's line, from the README.
    const std::string readme = testmedia::ReadFile(testmedia::SourceDataFile("../README.md"));
    const size_t at = readme.find("parallel -j4 quillmar-cli convert --output-dir out ::: videos/*.mkv");
    ASSERT_NE(at, std::string::npos) << "the README has no GNU parallel recipe";
    std::string recipe = readme.substr(at, readme.find('\n', at) - at);
    recipe = recipe.substr(0, recipe.find("  #"));
    const std::string program = "quillmar-cli convert";
    recipe.replace(recipe.find(program), program.size(),
                   Quote(testmedia::CliPath()) + " convert --settings " + Quote(dir + "/quillmar.ini"));
    // Every source twice, so that parallel runs the same conversions at the same time.
    std::string text;
    ASSERT_EQ(testmedia::Run("cd " + Quote(dir) + " && " + recipe + " videos/*/*.mkv videos/*.mkv videos/*/*.mkv",
                             &text),
              0)
        << recipe << "\n" << text;
    const auto done = DoneLines(text);
    EXPECT_EQ(done.size(), 2 * sources.size()) << text;
    std::set<std::string> dests;
    for (const auto& [source, dest] : done) {
        EXPECT_TRUE(dests.insert(dest).second) << dest;
        EXPECT_NEAR(testmedia::DurationSeconds(dest), 2.0, 0.3) << dest;
    }
    EXPECT_EQ(testmedia::FolderEntries(dir + "/out").size(), dests.size());
}
