// SPDX-License-Identifier: GPL-3.0-or-later
// The batch journal: its text round trip, damaged journals, the lock between processes, the
// setting aside of cut-short outputs, and a batch recording into it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/BatchControl.h"
#include "app/BatchJournal.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/OutputNames.h"
#include "base/MainThread.h"
#include "engine/EngineComponent.h"
#include "support/SilentUi.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

TJournalBatch SampleBatch() {
    TJournalBatch batch;
    batch.FormatCode = 2304;
    batch.ParallelTasks = 2;
    batch.SettingsFile = "/home/u/.config/quillmar/quillmar.ini";
    batch.StartedNs = 1700000000123456789;
    TJournalJob a;
    a.State = jsDone;
    a.Source = "/media/clips/a b.mkv";
    a.Destination = "/out/a b_(new).mp4";
    TJournalJob b;
    b.State = jsRunning;
    // Names and texts may hold line breaks, backslashes, '=' and any UTF-8.
    b.Source = "/media/odd\nname\\with=equals é.avi";
    b.Destination = "/out/odd\nname_(new_2).mp4";
    TlvFilesRecord& r = b.Record;
    r.TrimStart = 10'000'000;
    r.TrimLength = 5'500'000;
    r.Zoom = "pan";
    r.CropTop = 8;
    r.CropRight = 12;
    r.CropViewLeft = 3;
    r.WaterText = "line one\r\nline two\t\\x41 \x01";
    r.WaterFont = TWaterFont{"DejaVu Sans", 14, 0x00FF8800, true, false, true, false};
    r.TextX = 20;
    r.TextVertPct = 90;
    r.ImageFile = "/pics/logo.png";
    r.ImageAlpha = 0;
    r.ImageBlendStyle = 2;
    r.Brightness = 300;
    r.Contrast = -40;
    r.Saturation = 0;
    r.Exposure = -255;
    r.ProcessText = true;
    batch.Jobs = {a, b, TJournalJob{jsFailed, "/c.wav", "/out/c_(new).mp4", {}}};
    return batch;
}

void ExpectSameRecord(const TlvFilesRecord& x, const TlvFilesRecord& y) {
    EXPECT_EQ(x.TrimStart, y.TrimStart);
    EXPECT_EQ(x.TrimLength, y.TrimLength);
    EXPECT_EQ(x.Zoom, y.Zoom);
    EXPECT_EQ(x.CropTop, y.CropTop);
    EXPECT_EQ(x.CropRight, y.CropRight);
    EXPECT_EQ(x.CropViewLeft, y.CropViewLeft);
    EXPECT_EQ(x.WaterText, y.WaterText);
    EXPECT_EQ(x.WaterFont, y.WaterFont);
    EXPECT_EQ(x.TextX, y.TextX);
    EXPECT_EQ(x.TextVertPct, y.TextVertPct);
    EXPECT_EQ(x.ImageFile, y.ImageFile);
    EXPECT_EQ(x.ImageAlpha, y.ImageAlpha);
    EXPECT_EQ(x.ImageBlendStyle, y.ImageBlendStyle);
    EXPECT_EQ(x.Brightness, y.Brightness);
    EXPECT_EQ(x.Contrast, y.Contrast);
    EXPECT_EQ(x.Saturation, y.Saturation);
    EXPECT_EQ(x.Exposure, y.Exposure);
    EXPECT_EQ(x.ProcessText, y.ProcessText);
    EXPECT_EQ(x.ProcessImage, y.ProcessImage);
}

// A journal's body with the end line it needs, so a changed entry reaches the entry checks.
std::string Sealed(const std::string& body) { return body + "end " + JournalChecksum(body) + "\n"; }

}  // namespace

TEST(BatchJournal, RoundTripKeepsEveryFieldAndTheFileIsPrivate) {
    const TJournalBatch batch = SampleBatch();
    std::string problem;
    const auto back = ParseJournal(SerializeJournal(batch), problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(back->FormatCode, batch.FormatCode);
    EXPECT_EQ(back->ParallelTasks, batch.ParallelTasks);
    EXPECT_EQ(back->SettingsFile, batch.SettingsFile);
    EXPECT_EQ(back->StartedNs, batch.StartedNs);
    ASSERT_EQ(back->Jobs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back->Jobs[i].State, batch.Jobs[i].State);
        EXPECT_EQ(back->Jobs[i].Source, batch.Jobs[i].Source);
        EXPECT_EQ(back->Jobs[i].Destination, batch.Jobs[i].Destination);
        ExpectSameRecord(back->Jobs[i].Record, batch.Jobs[i].Record);
    }
    EXPECT_EQ(back->Unfinished(), 2);

    // Through the file, in a state folder that did not exist yet.
    const std::string folder = testmedia::TempDir() + "/xdg/quillmar";
    TBatchJournal journal(folder + "/batch.journal");
    ASSERT_TRUE(journal.Lock(&problem)) << problem;
    journal.Write(batch);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const auto loaded = journal.Load(problem);
    ASSERT_TRUE(loaded) << problem;
    EXPECT_EQ(loaded->Jobs[1].Record.WaterText, batch.Jobs[1].Record.WaterText);
    journal.Remove();
    EXPECT_FALSE(journal.Load(problem));
    EXPECT_EQ(problem, "");  // none at all is no damage
}

TEST(BatchJournal, StateFolderFollowsXdgStateHome) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string keep = saved ? saved : "";
    setenv("XDG_STATE_HOME", "/tmp/st/", 1);
    EXPECT_EQ(JournalFolder(), "/tmp/st/quillmar");
    setenv("XDG_STATE_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(JournalFolder(), HomeFolder() + "/.local/state/quillmar");
    EXPECT_NE(GuiJournalFile(), CliJournalFile());
    if (saved) setenv("XDG_STATE_HOME", keep.c_str(), 1); else unsetenv("XDG_STATE_HOME");
}

// Every damaged journal is refused with a reason; none is half read.
TEST(BatchJournal, DamagedJournalsAreRefusedWithAReason) {
    const std::string good = SerializeJournal(SampleBatch());
    const std::string body = good.substr(0, good.rfind("end "));
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    std::string flipped = good;
    flipped[good.find("TrimStart=") + 10] ^= 0x01;  // one bit in a number
    std::string random(3000, '\0');
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
    const Case cases[] = {
        {"empty", "", "cut short"},
        {"random bytes", random, "cut short"},
        {"cut before its end line", body, "cut short"},
        {"cut inside its end line", good.substr(0, good.size() - 5), "cut short"},
        {"no final line break", good.substr(0, good.size() - 1), "cut short"},
        {"a bit flipped", flipped, "check sum"},
        {"CR line ends", [&] {
             std::string t;
             for (char c : good) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return t;
         }(), "check sum"},
        {"another journal's end line", "quillmar batch journal 1\nFormatCode=1\n" + good.substr(body.size()), "check sum"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(ParseJournal(c.text, problem)) << c.name;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
    }
}

// Entries that are wrong although the sum matches (a journal written by a faulty or newer
// writer): each is refused, with the line.
TEST(BatchJournal, WrongEntriesAreRefusedEvenWithAMatchingSum) {
    struct Case {
        const char* name;
        std::string from, to;  // replaced in a good journal's body
        const char* reason;
    };
    const Case cases[] = {
        {"other version", "quillmar batch journal 1", "quillmar batch journal 2", "version"},
        {"unknown state", "State=running", "State=halfway", "out of range"},
        {"number with junk", "TrimLength=5500000", "TrimLength=55x", "out of range"},
        {"number too big", "CropTop=8", "CropTop=99999999999", "out of range"},
        {"bool not 0 or 1", "ProcessText=1", "ProcessText=yes", "out of range"},
        {"unknown key", "Zoom=pan", "Zooom=pan", "unknown entry"},
        {"line without '='", "Zoom=pan", "Zoom pan", "not an entry"},
        {"bad escape", "Zoom=pan", "Zoom=p\\q", "damaged value"},
        {"empty source", "Source=/c.wav", "Source=", "no source"},
        {"job key before any job", "StartedNs=", "Source=/x\nStartedNs=", "unknown entry"},
    };
    const TJournalBatch batch = SampleBatch();
    for (const Case& c : cases) {
        std::string text = SerializeJournal(batch);
        text.erase(text.rfind("end "));
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        const std::string sealed = Sealed(text);
        std::string problem;
        EXPECT_FALSE(ParseJournal(sealed, problem)) << c.name;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
    }
}

TEST(BatchJournal, OneHolderAtATimeAndAMissingFileIsNoDamage) {
    const std::string path = testmedia::TempDir() + "/state/quillmar/batch.journal";
    TBatchJournal first(path);
    TBatchJournal second(path);  // another holder (flock tells open files apart as it does processes)
    std::string problem;
    ASSERT_TRUE(first.Lock(&problem)) << problem;
    EXPECT_FALSE(second.Lock(&problem));
    EXPECT_NE(problem.find("Another Quillmar process"), std::string::npos) << problem;
    first.Unlock();
    EXPECT_TRUE(second.Lock(&problem)) << problem;

    // A folder where the journal should be, or a file of random bytes: ignored with a reason.
    fs::create_directories(path);
    EXPECT_FALSE(second.Load(problem));
    EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
    fs::remove(path);
    testmedia::WriteFile(path, std::string(100, '\x07'));
    EXPECT_FALSE(second.Load(problem));
    EXPECT_NE(problem.find("\"" + path + "\" is ignored"), std::string::npos) << problem;
}

// The lock file goes when its holder lets go, yet no two holders ever overlap: holders that take
// and release it as fast as they can (each on its own open file, as separate processes are)
// count themselves in and out while they hold it.
TEST(BatchJournal, TheLockFileGoesWithItsHolderAndNeverLetsTwoIn) {
    const std::string path = testmedia::TempDir() + "/lockstate/quillmar/cli-batch.journal";
    {
        TBatchJournal held(path);
        ASSERT_TRUE(held.Lock());
        EXPECT_TRUE(fs::exists(path + ".lock"));
    }
    EXPECT_FALSE(fs::exists(path + ".lock")) << "an empty lock file stays after a clean end";

    std::atomic<int> inside{0}, overlaps{0}, turns{0};
    std::vector<std::thread> holders;
    for (int t = 0; t < 4; ++t)
        holders.emplace_back([&] {
            TBatchJournal journal(path);
            for (int i = 0; i < 300; ++i) {
                if (!journal.Lock()) continue;
                if (inside.fetch_add(1) != 0) ++overlaps;
                std::this_thread::yield();
                inside.fetch_sub(1);
                ++turns;
                journal.Unlock();
            }
        });
    for (std::thread& h : holders) h.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GT(turns.load(), 0);
    EXPECT_FALSE(fs::exists(path + ".lock"));
}

TEST(BatchJournal, SetsAsideOnlyTheBatchsOwnUnfinishedOutputs) {
    const std::string dir = testmedia::TempDir();
    TJournalBatch batch;
    batch.StartedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
    const auto job = [&](TJournalJobState state, const std::string& name) {
        batch.Jobs.push_back({state, "/src/" + name, dir + "/" + name, {}});
        return dir + "/" + name;
    };
    const std::string running = job(jsRunning, "running.mp4");
    const std::string failed = job(jsFailed, "failed.mp4");
    const std::string done = job(jsDone, "done.mp4");
    const std::string empty = job(jsPending, "empty.mp4");
    const std::string older = job(jsRunning, "older.mp4");
    const std::string link = job(jsRunning, "link.mp4");
    job(jsPending, "missing.mp4");
    // The work files of the jobs' runs; "failed" as an older version left it, under the name itself.
    testmedia::WriteFile(running + ".partial", "cut short");
    testmedia::WriteFile(running + ".partial.1", "an earlier one");  // never replaced
    testmedia::WriteFile(failed, "incomplete");
    testmedia::WriteFile(done, "finished");
    testmedia::WriteFile(empty + ".partial", "");
    testmedia::WriteFile(older + ".partial", "the user's own file");
    const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001: before the batch
    ASSERT_EQ(::utimes((older + ".partial").c_str(), old), 0);
    testmedia::WriteFile(dir + "/target", "elsewhere");
    fs::create_symlink(dir + "/target", link + ".partial");

    const std::vector<TSetAsideOutput> moved = SetAsidePartialOutputs(batch);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].From, running + ".partial");
    EXPECT_EQ(moved[0].To, running + ".partial.2");
    EXPECT_EQ(moved[1].To, failed + ".partial.1");
    EXPECT_EQ(moved[2].From, empty + ".partial");
    EXPECT_EQ(moved[2].To, "");
    for (const TSetAsideOutput& m : moved) EXPECT_EQ(m.Error, "") << m.From;
    EXPECT_EQ(testmedia::ReadFile(running + ".partial.2"), "cut short");
    EXPECT_EQ(testmedia::ReadFile(running + ".partial.1"), "an earlier one");
    EXPECT_EQ(testmedia::ReadFile(failed + ".partial.1"), "incomplete");
    EXPECT_FALSE(fs::exists(running + ".partial"));
    EXPECT_FALSE(fs::exists(failed));
    EXPECT_FALSE(fs::exists(empty + ".partial"));
    EXPECT_EQ(testmedia::ReadFile(done), "finished");
    EXPECT_EQ(testmedia::ReadFile(older + ".partial"), "the user's own file");
    EXPECT_TRUE(fs::is_symlink(link + ".partial"));
    EXPECT_EQ(testmedia::ReadFile(dir + "/target"), "elsewhere");
    EXPECT_NE(SetAsideText(moved[0]).find("renamed to \"" + running + ".partial.2\""), std::string::npos);
}

// A batch records its jobs while it runs (the first done, the next running, with the settings
// each uses) and removes its journal when it ends; a resumed batch keeps its recorded
// destinations and zooms, and gives way to a file that took a destination meanwhile.
TEST(BatchJournal, BatchRecordsItsJobsAndResumesToTheRecordedNames) {
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    const std::string dir = testmedia::TempDir();
    fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
    TAppSettings settings(dir + "/quillmar.ini");
    settings.SetOutPutDir(dir + "/out");
    const TIniStore formats(testmedia::SourceDataFile("quillmarformat.ini"));
    testmedia::TSilentPrompt prompt;
    testmedia::TSilentView view;
    TBatchJournal journal(dir + "/state/batch.journal");
    {
        ZAReravIRE engine;
        TJobList jobs(engine, settings.Store(), formats, [](const std::string& s, const std::string& x) { return s + x; });
        ASSERT_EQ(jobs.Add({testmedia::Fixture("short.mp4"), testmedia::Fixture("short.wav")}, ""), 2);
        jobs.Row(1).Record->TrimLength = 500000;
        TBatchControl batch(engine, jobs, settings, formats, prompt, view);
        batch.ParallelTasks = 1;
        batch.UseJournal(&journal, "/the/settings.ini");
        std::optional<TJournalBatch> afterFirst;
        bool ended = false;
        batch.OnTaskEnded = [&](const TTerminateInfo& info, int) {
            std::string problem;
            if (info.TaskIndex == 0) afterFirst = journal.Load(problem);
        };
        batch.OnBatchEnded = [&] { ended = true; };
        ASSERT_TRUE(batch.Start());
        ASSERT_TRUE(dispatcher->ServeUntil([&] { return ended; }, 120000));
        ASSERT_TRUE(afterFirst);
        ASSERT_EQ(afterFirst->Jobs.size(), 2u);
        EXPECT_EQ(afterFirst->Jobs[0].State, jsDone);
        EXPECT_EQ(afterFirst->Jobs[1].State, jsRunning);
        EXPECT_EQ(afterFirst->Jobs[1].Source, testmedia::Fixture("short.wav"));
        EXPECT_EQ(afterFirst->Jobs[1].Destination, batch.Destinations()[1]);
        EXPECT_EQ(afterFirst->Jobs[1].Record.TrimLength, 500000);
        EXPECT_EQ(afterFirst->SettingsFile, "/the/settings.ini");
        EXPECT_EQ(afterFirst->FormatCode, settings.FormatCode());
        EXPECT_FALSE(fs::exists(journal.Path()));  // ended: nothing to resume
        EXPECT_FALSE(journal.Locked());

        // Resumed: the first row to its recorded name, which is free; the second's recorded name is
        // taken meanwhile, so it gets the next free name in the recorded folder, not the stored one.
        const std::string planned = dir + "/elsewhere/first.mp4";
        const std::string taken = dir + "/elsewhere/short_(new).mp4";
        fs::create_directories(dir + "/elsewhere");
        testmedia::WriteFile(taken, "someone else's");
        jobs.Row(0).Record->Zoom = "center";
        // The first row's cut-short work file of the earlier run is set aside, as a resume does,
        // and goes once the row's complete output exists.
        testmedia::WriteFile(planned + ".partial", "cut short");
        TJournalBatch earlier;
        earlier.Jobs.push_back({jsRunning, testmedia::Fixture("short.mp4"), planned, TlvFilesRecord{}});
        ASSERT_EQ(SetAsidePartialOutputs(earlier).at(0).To, planned + ".partial.1");
        std::vector<std::string> notices;
        batch.OnJournalNotice = [&](const std::string& text) { notices.push_back(text); };
        batch.ResumePlan = TBatchResumePlan{settings.FormatCode(), {{0, planned}, {1, taken}}};
        ended = false;
        ASSERT_TRUE(batch.Start());
        EXPECT_EQ(batch.Destinations(), (std::vector<std::string>{planned, dir + "/elsewhere/short_(new_1).mp4"}));
        EXPECT_EQ(jobs.Row(0).Record->Zoom, "center");
        EXPECT_FALSE(batch.ResumePlan);
        ASSERT_TRUE(dispatcher->ServeUntil([&] { return ended; }, 120000));
        EXPECT_EQ(testmedia::ReadFile(taken), "someone else's");
        EXPECT_GT(fs::file_size(planned), 1000u);
        EXPECT_FALSE(fs::exists(planned + ".partial"));
        EXPECT_FALSE(fs::exists(planned + ".partial.1"));
        EXPECT_NE(std::find(notices.begin(), notices.end(),
                            "The cut-short output \"" + planned + ".partial.1\" is removed: \"" + planned + "\" is complete."),
                  notices.end());
    }
    SetMainThreadDispatcher(nullptr);
}
