// SPDX-License-Identifier: GPL-3.0-or-later
// A source that ends before the length its container claims (cut off, or damaged at its end)
// converts into a short output: the job must fail with the reason, in the batch's outcome and in
// the command line's exit status and summary, and the short file stays for the user to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/BatchControl.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/OutputCheck.h"
#include "app/OutputNames.h"
#include "app/ParameterLists.h"
#include "engine/EngineComponent.h"
#include "base/FFmpegLoader.h"
#include "base/MainThread.h"
#include "support/SilentUi.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;
using testmedia::Quote;

namespace {

std::string DataFile(const char* name) { return testmedia::SourceDataFile(name); }

// A 10 s file made by the ffmpeg tool whose bytes after `keep` (a fraction) are dropped, or
// replaced by fixed pseudo-random bytes.
std::string TenSecondsCut(const std::string& dir, const std::string& name, const std::string& args, double keep,
                          bool randomTail) {
    const std::string full = dir + "/full-" + name;
    EXPECT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y " + args + " " + Quote(full)), 0) << name;
    const std::string bytes = testmedia::ReadFile(full);
    const size_t cut = static_cast<size_t>(static_cast<double>(bytes.size()) * keep);
    std::string damaged = bytes.substr(0, cut);
    if (randomTail) {
        std::mt19937 random(7);
        for (size_t i = cut; i < bytes.size(); ++i) damaged += static_cast<char>(random() & 0xFF);
    }
    const std::string path = dir + "/" + name;
    testmedia::WriteFile(path, damaged);
    return path;
}

// The index (header) sits in front, so the file still claims its 10 s.
std::string CutMp4(const std::string& dir) {
    return TenSecondsCut(dir, "cut.mp4",
                         "-f lavfi -i testsrc2=size=160x120:rate=25:duration=10 -f lavfi -i sine=duration=10 "
                         "-c:v mpeg4 -c:a aac -movflags +faststart",
                         0.5, false);
}

// The frame count in front claims 10 s; the decoder fails on the noise after the first 4 s.
std::string NoisyMp3(const std::string& dir) {
    return TenSecondsCut(dir, "noisy.mp3", "-f lavfi -i sine=duration=10 -c:a libmp3lame", 0.4, true);
}

TEST(OutputCheck, BatchFailsShortOutputsWithTheReasonAndKeepsThem) {
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    const std::string dir = testmedia::TempDir();
    const std::vector<std::string> sources = {CutMp4(dir), testmedia::Fixture("short.mp4"), NoisyMp3(dir)};
    fs::copy_file(DataFile("quillmar.ini"), dir + "/quillmar.ini");
    TAppSettings settings(dir + "/quillmar.ini");
    settings.SetOutPutDir(dir + "/out");
    const TIniStore formats(DataFile("quillmarformat.ini"));
    testmedia::TSilentPrompt prompt;
    testmedia::TSilentView view;
    {
        ZAReravIRE engine;
        TJobList jobs(engine, settings.Store(), formats, [&](const std::string& s, const std::string& suffix) {
            return BuildOutputName(settings, prompt, s, suffix);
        });
        ASSERT_EQ(jobs.Add(sources, ""), 3);
        TBatchControl batch(engine, jobs, settings, formats, prompt, view);
        // By task: several may run at once and end in any order.
        std::vector<std::string> reported(3, "(not reported)");
        batch.OnTaskEnded = [&](const TTerminateInfo& info, int) { reported.at(static_cast<size_t>(info.TaskIndex)) = info.ErrorMessage; };
        bool ended = false;
        batch.OnBatchEnded = [&] { ended = true; };
        ASSERT_TRUE(batch.Start());
        ASSERT_TRUE(dispatcher->ServeUntil([&] { return ended; }, 120000));

        const std::vector<TTerminateInfo>& outcomes = batch.Outcomes();
        ASSERT_EQ(outcomes.size(), 3u);
        const TTerminateInfo& cut = outcomes[0];
        EXPECT_TRUE(cut.Completed);
        EXPECT_TRUE(cut.Failed);
        EXPECT_EQ(cut.ErrorMessage.rfind("the output is incomplete (", 0), 0u) << cut.ErrorMessage;
        EXPECT_NE(cut.ErrorMessage.find(" s of 10.0 s)"), std::string::npos) << cut.ErrorMessage;
        // The cell says so until the next Start, and the reason stays with the row.
        EXPECT_EQ(jobs.Row(0).Progress, "Failed");
        EXPECT_EQ(jobs.Row(0).Failure, cut.ErrorMessage);
        EXPECT_EQ(jobs.Row(0).Written, "");

        EXPECT_FALSE(outcomes[1].Failed) << outcomes[1].ErrorMessage;
        EXPECT_EQ(jobs.Row(1).Progress, "100%");
        EXPECT_EQ(jobs.Row(1).Written, batch.Destinations()[1]);

        const TTerminateInfo& noisy = outcomes[2];
        EXPECT_TRUE(noisy.Failed);
        EXPECT_EQ(noisy.ErrorMessage.rfind("the output is incomplete (", 0), 0u) << noisy.ErrorMessage;
        EXPECT_NE(noisy.ErrorMessage.find("Error while decoding stream #0.0 (Audio)"), std::string::npos)
            << noisy.ErrorMessage;

        EXPECT_EQ(reported, (std::vector<std::string>{cut.ErrorMessage, "", noisy.ErrorMessage}));
        // A failed output is kept, never under its final name: that only ever holds a complete file.
        for (const int failed : {0, 2}) {
            const std::string output = batch.Destinations()[static_cast<size_t>(failed)];
            EXPECT_FALSE(fs::exists(output)) << output;
            EXPECT_TRUE(fs::exists(output + ".partial")) << output;
            EXPECT_NE(outcomes[static_cast<size_t>(failed)].ErrorMessage.find("; it stays as \"" + output + ".partial\""),
                      std::string::npos);
        }
        EXPECT_TRUE(fs::exists(batch.Destinations()[1]));
        EXPECT_FALSE(fs::exists(batch.Destinations()[1] + ".partial"));
    }
    SetMainThreadDispatcher(nullptr);
}

TEST(OutputCheck, ConvertExitsNonZeroAndNamesTheShortOutput) {
    const std::string dir = testmedia::TempDir();
    const std::string source = CutMp4(dir);
    std::string log;
    EXPECT_EQ(testmedia::Run(Quote(testmedia::CliPath()) + " convert --settings " + Quote(dir + "/s.ini") +
                                 " --output-dir " + Quote(dir + "/out") + " " + Quote(source) + " " +
                                 Quote(testmedia::Fixture("short.mp4")),
                             &log),
              1);
    EXPECT_NE(log.find("failed: " + source + ": the output is incomplete ("), std::string::npos) << log;
    EXPECT_NE(log.find("done: " + testmedia::Fixture("short.mp4")), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir + "/out/cut_(new).mp4"));
    EXPECT_TRUE(fs::exists(dir + "/out/cut_(new).mp4.partial"));
    EXPECT_NE(log.find("it stays as \"" + dir + "/out/cut_(new).mp4.partial\""), std::string::npos) << log;
}

}  // namespace

// A container that stores no length (SWF) is measured by its packets: a whole output passes, and
// the same output cut short still fails.
TEST(OutputCheck, OutputsWithoutAStoredLengthAreMeasured) {
    std::string error;
    ASSERT_TRUE(LoadLibraries("", EngineLibraries(), error)) << error;
    const std::string dir = testmedia::TempDir();
    const std::string swf = dir + "/whole.swf";
    ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=6 "
                             "-f lavfi -i sine=duration=6:sample_rate=44100 -c:v flv1 -c:a libmp3lame " + Quote(swf)),
              0);
    EXPECT_EQ(CheckOutputComplete(swf, 6000000, ""), "");
    const std::string reason = CheckOutputComplete(swf, 12000000, "");
    EXPECT_NE(reason.find("the output is incomplete (6."), std::string::npos) << reason;
}

// Lengths the libraries guess from the bit rate are far off for sound with pauses: an ADTS output
// of 30 s whose first seconds are loud passes for 13 s, and an MP3 source without a frame count
// that starts quietly passes for 75 s. Complete conversions of both pass, by the lengths really
// read and written.
TEST(OutputCheck, GuessedLengthsAreMeasuredNotBelieved) {
    const std::string dir = testmedia::TempDir();
    const std::string wav = dir + "/pauses.wav";
    const std::string mp3 = dir + "/quietstart.mp3";
    ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=440:d=5 -f lavfi -i anullsrc=r=44100:d=20 "
                             "-f lavfi -i sine=f=440:d=5 -filter_complex \"[0][1][2]concat=n=3:v=0:a=1\" " + Quote(wav)),
              0);
    ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y -f lavfi -i anullsrc=r=44100:cl=stereo:d=10 -f lavfi -i "
                             "sine=f=440:d=20 -filter_complex \"[0][1]concat=n=2:v=0:a=1\" -c:a libmp3lame -q:a 2 "
                             "-write_xing 0 " + Quote(mp3)),
              0);
    struct TCase {
        std::string source;
        int code;
    };
    for (const TCase& c : {TCase{wav, 2401}, TCase{mp3, 2402}, TCase{mp3, 2401}}) {
        SCOPED_TRACE(c.source + " to " + std::to_string(c.code));
        const std::string out = dir + "/out" + std::to_string(c.code);
        std::string log;
        EXPECT_EQ(testmedia::Run(Quote(testmedia::CliPath()) + " convert --settings " + Quote(dir + "/s.ini") +
                                     " --format " + std::to_string(c.code) + " --output-dir " + Quote(out) + " " +
                                     Quote(c.source),
                                 &log, true),
                  0)
            << log;
        EXPECT_NE(log.find("done: " + c.source), std::string::npos) << log;
    }
}
