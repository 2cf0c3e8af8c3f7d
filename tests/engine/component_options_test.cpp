// SPDX-License-Identifier: GPL-3.0-or-later
// The engine component's option records: the extended options text, the defaults list, the output
// record's fields and their order, target presets, time stamps, metadata, new-stream lines, and
// the operations' results and refusals.
#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

#include "engine/EngineComponent.h"
#include "engine/options/EngineOptions.h"
#include "base/FFmpegLoader.h"
#include "engine/task/FFmpegTask.h"
#include "engine/options/OptionStore.h"
#include "engine/transcode_support.h"
#include "probe/AVProbe.h"

using namespace transcodetest;

namespace {

// Fixture for tests that apply an output record to a bare task; SetUp loads the engine libraries
// and finds the sample clip, and a failed assertion there stops the test before any task is made.
class ComponentOptions : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // An empty first argument is passed as the library location; the error text comes back
        // through the out-parameter and is printed with the failure.
        ASSERT_TRUE(LoadLibraries("", EngineLibraries(), error)) << error;
        source_ = testmedia::Fixture("av.mp4");
        ASSERT_FALSE(source_.empty());
    }
    // A task with the source opened, then the output record applied (nothing added yet).
    std::unique_ptr<TFFmpeg> Applied(const TOutputOptions& o, const std::string& input) {
        auto task = std::make_unique<TFFmpeg>();
        // Reset comes before OpenInput so the task starts from its default settings, which
        // UnsetFieldsKeepTheTaskDefaults compares against.
        task->Reset();
        if (!input.empty()) {
            EXPECT_TRUE(task->OpenInput(input)) << task->LastError();
        }
        // The defaults list is built from the same record, so ApplyOutputOptions sees the record
        // fields and the def_ lines of the extended text together.
        TOutputDefaults defaults(o);
        ApplyOutputOptions(*task, o, defaults);
        return task;
    }
    std::string source_;
};

// One parse case: the raw extended text and the name/value lines ParseExtOptions must return, in
// order.
struct TParseCase {
    const char* text;
    std::vector<TOptionLine> lines;
};

TEST(ExtOptionsText, SplitsTrimsAndLowerCasesNames) {
    // The cases show CR, LF, CRLF and the literal "<CRLF>" all split lines, while "<CRLF B" stays
    // inside a value. Blank lines are dropped, names are lower-cased, values keep their case but
    // lose outer blanks, only the first '=' splits, and a bare name gets an empty value.
    const TParseCase cases[] = {
        {"ab=128000<CRLF>ar=44100", {{"ab", "128000"}, {"ar", "44100"}}},
        {"x=1=2", {{"x", "1=2"}}},
        {"VCodec=mpeg4", {{"vcodec", "mpeg4"}}},
        {"  \r\n a=1\r\nb=2\rc=3\nD=Value \t\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "Value"}}},
        {"newaudio<CRLF>acodec=ac3", {{"newaudio", ""}, {"acodec", "ac3"}}},
        {"a=1\n\n<CRLF>b=2<CRLF>", {{"a", "1"}, {"b", "2"}}},
        {"title=A<CRLF B", {{"title", "A<CRLF B"}}},
        {"", {}},
    };
    for (const TParseCase& c : cases) EXPECT_EQ(ParseExtOptions(c.text), c.lines) << c.text;
}

TEST(OutputDefaultsList, RecordFieldsWinThenFirstLine) {
    TOutputOptions o;
    o.AudioCodec = "mp2";
    o.FrameSize = "320x240";
    // The empty "acodec=" and the "ab" line add no def_ line, and the later "vcodec=h263" does not
    // replace the first vcodec default.
    o.ExtOptions = "acodec=aac\nvcodec=mpeg4\nvcodec=h263\nvfilters=hflip\nacodec=\nab=1000";
    const TOutputDefaults d(o);
    // Trace: AudioCodec and FrameSize give def_acodec=mp2 and def_s=320x240, so the text's
    // acodec=aac yields no def_ line; vcodec=mpeg4 is the first vcodec seen, and vfilters is
    // listed as vf. The non-empty text lines follow, in their order.
    EXPECT_EQ(d.Lines(), (std::vector<std::string>{"def_acodec=mp2", "def_s=320x240", "def_vcodec=mpeg4",
                                                   "def_vf=hflip", "acodec=aac", "vcodec=mpeg4", "vcodec=h263",
                                                   "vf=hflip"}));
}

TEST_F(ComponentOptions, RecordFieldsReachTheTask) {
    TOutputOptions o;
    o.FileFormat = "avi";
    o.AudioVolume = 0;
    o.AudioChannels = 1;
    o.AudioSampleRate = 22050;
    o.AudioBitrate = 64000;
    o.AudioLanguage = "eng";
    o.AudioSyncMethod = 1;
    o.FrameRate = "15";
    o.CropTop = 4;
    o.CropLeft = 0;  // not positive: not applied
    o.GroupOfPictures = 12;
    o.VideoBitrate = 300000;
    o.VideoMaxRate = 400000;
    o.VideoBufferSize = 200000;
    o.VideoSyncMethod = 2;
    o.SubtitleLanguage = "ger";
    o.InputSync = true;
    o.CopyTimestamps = true;
    // Times are in microseconds: a start at 0.5 s and a recording length of 1.5 s.
    o.StartTime = 500000;
    o.RecordingTime = 1500000;
    o.Metadata.Year = 2020;
    o.Metadata.Track = 3;
    o.Metadata.Title = "T";
    o.Metadata.Genre = "G";
    o.Metadata.Author = "A";
    auto task = Applied(o, source_);
    const TTaskSettings& s = task->Settings();
    EXPECT_EQ(s.nextOutput.file.formatName, "avi");
    EXPECT_EQ(s.run.audioVolume, 0);
    EXPECT_EQ(s.nextOutput.audioChannels, 1);
    EXPECT_EQ(s.nextOutput.audioSampleRate, 22050);
    EXPECT_EQ(task->OptionStore()->GetInt(AVMEDIA_TYPE_AUDIO, "b"), 64000);
    EXPECT_EQ(s.nextOutput.audio.language, "eng");
    EXPECT_EQ(s.run.audioSyncMethod, 1);
    EXPECT_EQ(s.nextOutput.frameRate, (AVRational{15, 1}));
    EXPECT_EQ(s.run.cropTop, 4);
    EXPECT_EQ(s.run.cropLeft, 0);
    EXPECT_EQ(task->OptionStore()->GetInt(AVMEDIA_TYPE_VIDEO, "g"), 12);
    EXPECT_EQ(task->OptionStore()->GetInt(AVMEDIA_TYPE_VIDEO, "b"), 300000);
    EXPECT_EQ(task->OptionStore()->GetInt(AVMEDIA_TYPE_VIDEO, "maxrate"), 400000);
    EXPECT_EQ(task->OptionStore()->GetInt(AVMEDIA_TYPE_VIDEO, "bufsize"), 200000);
    EXPECT_EQ(s.run.videoSyncMethod, 2);
    EXPECT_EQ(s.nextOutput.subtitle.language, "ger");
    EXPECT_TRUE(s.run.inputSync);
    EXPECT_TRUE(s.run.copyTimestamps);
    EXPECT_EQ(s.run.startTimeUs, 500000);
    EXPECT_EQ(s.run.recordingTimeUs, 1500000);
    // The task's total duration is taken from RecordingTime, not from the source's length.
    EXPECT_EQ(task->TotalDuration(), 1500000);
    using Pair = std::pair<std::string, std::string>;
    // The metadata pairs come out in a fixed order (year, track, title, author, genre), not the
    // order the fields were set, and numbers are turned into decimal text.
    EXPECT_EQ(s.nextOutput.file.metadata, (std::vector<Pair>{{"year", "2020"}, {"track", "3"}, {"title", "T"}, {"author", "A"},
                                             {"genre", "G"}}));
}

TEST_F(ComponentOptions, UnsetFieldsKeepTheTaskDefaults) {
    // A fresh task after Reset gives the reference settings; the lambda keeps that task out of the
    // test's scope.
    const TTaskSettings defaults = [] {
        TFFmpeg t;
        t.Reset();
        return t.Settings();
    }();
    // With no input opened, only the record's own defaults can change the settings.
    auto task = Applied(TOutputOptions{}, "");
    // Fields applied "always" pass their defaults, which equal the task's own.
    EXPECT_EQ(task->Settings(), defaults);
}

TEST_F(ComponentOptions, ExtendedTextComesBeforeRecordFields) {
    TOutputOptions withField;
    withField.ExtOptions = "ar=8000<CRLF>ac=1";
    // ar=8000 in the text is applied first and then overwritten by the field's 22050, while ac=1,
    // which no field sets, stays in force.
    withField.AudioSampleRate = 22050;
    auto a = Applied(withField, source_);
    EXPECT_EQ(a->Settings().nextOutput.audioSampleRate, 22050);
    EXPECT_EQ(a->Settings().nextOutput.audioChannels, 1);

    TOutputOptions textOnly;
    // An upper-case name in the text still takes effect, because names are lower-cased when
    // parsed.
    textOnly.ExtOptions = "AR=8000";
    EXPECT_EQ(Applied(textOnly, source_)->Settings().nextOutput.audioSampleRate, 8000);
}

TEST_F(ComponentOptions, TargetPresetThenOverrides) {
    // A 10 fps source leaves "auto" to the fall-back norm; the 25 fps one decides it.
    const std::string slow = MakeMedia(testmedia::TempDir(), "rate10.mkv",
                                       "-f lavfi -i testsrc=size=64x48:rate=10:duration=0.5 -c:v ffv1");
    ASSERT_FALSE(slow.empty());
    struct TCase {
        bool decidingInput;
        int defaultNorm, videoBitrate;
        const char* frameSize;
        int width, height;
        int64_t bitRate;
    };
    // Each row gives a 25 fps source or not, the fall-back norm, the bitrate and size overrides
    // (-1 and "" mean none), and the expected frame size and video bitrate. With the 25 fps source
    // the height is 576; with the 10 fps one it is 480 for norms 0 and 7 and 576 for norm 1.
    const TCase cases[] = {
        {true, 0, -1, "", 480, 576, 2040000},
        {false, 0, -1, "", 480, 480, 2040000},
        {false, 1, -1, "", 480, 576, 2040000},
        {false, 7, -1, "", 480, 480, 2040000},
        {true, 0, 1000000, "", 480, 576, 1000000},
        {true, 0, -1, "320x240", 320, 240, 2040000},
    };
    for (const TCase& c : cases) {
        TOutputOptions o;
        // Type 2 is expected to select the "svcd" format; TargetNorm 0 leaves the norm to the
        // input.
        o.TargetType = 2;
        o.TargetNorm = 0;
        o.TargetDefaultNorm = c.defaultNorm;
        o.VideoBitrate = c.videoBitrate;
        o.FrameSize = c.frameSize;
        // The preset bitrate 2040000 holds unless VideoBitrate is set, and a FrameSize overrides
        // the preset's size.
        auto task = Applied(o, c.decidingInput ? source_ : slow);
        SCOPED_TRACE(testing::Message() << "25 fps " << c.decidingInput << " norm " << c.defaultNorm << " size "
                                        << c.frameSize);
        EXPECT_EQ(task->Settings().nextOutput.file.formatName, "svcd");
        EXPECT_EQ(task->Settings().nextOutput.frameWidth, c.width);
        EXPECT_EQ(task->Settings().nextOutput.frameHeight, c.height);
        EXPECT_EQ(task->OptionStore()->GetInt(AVMEDIA_TYPE_VIDEO, "b"), c.bitRate);
    }
}

TEST_F(ComponentOptions, TimeStamps) {
    TOutputOptions o;
    // A negative time stamp leaves the file time stamp at 0.
    o.Metadata.Timestamp = -1.0;
    EXPECT_EQ(Applied(o, "")->Settings().nextOutput.file.timestampSeconds, 0);

    o.Metadata.Timestamp = 0.0;
    const int64_t before = std::time(nullptr);
    const int64_t now = Applied(o, "")->Settings().nextOutput.file.timestampSeconds;
    EXPECT_GE(now, before);
    // The current time is bracketed by readings taken before and after the call, so a second
    // boundary between them cannot fail the test.
    EXPECT_LE(now, static_cast<int64_t>(std::time(nullptr)));

    // 2020-07-01 12:30:00 local time (summer time where the zone has one).
    o.Metadata.Timestamp = 44013.0 + 12.5 / 24.0;
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, and the fraction 12.5/24 of a day supplies
    // 12:30.
    local.tm_year = 120;
    local.tm_mon = 6;
    local.tm_mday = 1;
    local.tm_hour = 12;
    local.tm_min = 30;
    // A tm_isdst of -1 lets mktime decide whether summer time applies, so the expectation holds in
    // any zone.
    local.tm_isdst = -1;
    EXPECT_EQ(Applied(o, "")->Settings().nextOutput.file.timestampSeconds, static_cast<int64_t>(std::mktime(&local)));
}

TEST(ComponentProperties, ProgressIntervalHasAFloorOf100) {
    ZAReravIRE engine;
    EXPECT_EQ(engine.ProgressInterval(), 500);
    // Each pair is the value set and the value read back: anything below 100, negatives included,
    // reads as 100.
    const std::pair<int, int> cases[] = {{50, 100}, {100, 100}, {101, 101}, {-5, 100}, {1000, 1000}};
    for (const auto& [set, read] : cases) {
        engine.SetProgressInterval(set);
        EXPECT_EQ(engine.ProgressInterval(), read) << set;
    }
    EXPECT_STREQ(ZAReravIRE::Version(), "3.3");
}

// ---------------------------------------------------------------------------------------------
// Operations of the component

class ComponentOperations : public ComponentOptions {
protected:
    void SetUp() override {
        ComponentOptions::SetUp();
        // The engine loads its libraries itself, on top of the loader call in the base fixture.
        ASSERT_TRUE(engine_.LoadLibraries(""));
        dir_ = testmedia::TempDir();
    }
    // A small quick output: 160x120 mpeg4 with the given audio settings, 0.4 s.
    TOutputOptions SmallOutput() {
        TOutputOptions o;
        o.VideoCodec = "mpeg4";
        o.FrameSize = "160x120";
        o.RecordingTime = 400000;
        return o;
    }
    ZAReravIRE engine_;
    std::string dir_;
};

// AddTask returns the new task's index, and it fills FileName only when an input record is passed.
TEST_F(ComponentOperations, AddTaskFillsTheRecordAndOpensTheFile) {
    EXPECT_EQ(engine_.AddTask(source_), 0);
    TInputOptions in;
    EXPECT_EQ(engine_.AddTask(source_, &in), 1);
    EXPECT_EQ(in.FileName, source_);
    EXPECT_EQ(engine_.TaskCount(), 2);
    TAVProbe* probe = engine_.InputProbe(1, 0);
    ASSERT_NE(probe, nullptr);
    EXPECT_NEAR(probe->FileStreamInfo().Duration, 2000000, 100000);
    // The source has one input, so input 1 of task 1 has no probe, while a task index past the end
    // throws instead.
    EXPECT_EQ(engine_.InputProbe(1, 1), nullptr);
    EXPECT_THROW(engine_.InputProbe(2, 0), std::out_of_range);
    // A task added through the component runs with verbosity 1.
    EXPECT_EQ(engine_.Task(1).Settings().run.verbose, 1);
}

TEST_F(ComponentOperations, FailedAddTaskLeavesNothing) {
    TInputOptions bad;
    bad.ExtOptions = "ss=never";
    // One case fails because the file is missing, the other because the input option "ss" gets a
    // value that is not a time; both must leave no task behind.
    const std::pair<std::string, TInputOptions*> cases[] = {{dir_ + "/missing.mp4", nullptr}, {source_, &bad}};
    for (const auto& [file, options] : cases) {
        EXPECT_EQ(engine_.AddTask(file, options), -1) << file;
        EXPECT_FALSE(engine_.LastErrorMessage().empty());
    }
    // After the loop the message is the one from the bad option, and it quotes the rejected value.
    EXPECT_NE(engine_.LastErrorMessage().find("never"), std::string::npos) << engine_.LastErrorMessage();
    EXPECT_EQ(engine_.TaskCount(), 0);
}

TEST_F(ComponentOperations, InputTextSkipsOutputNames) {
    TInputOptions in;
    in.ExtOptions = "vf=hflip<CRLF>vpre=fast<CRLF>newaudio<CRLF>ss=0.5";
    ASSERT_EQ(engine_.AddTask(source_, &in), 0) << engine_.LastErrorMessage();
    EXPECT_TRUE(engine_.Task(0).Settings().run.videoFilters.empty());
    // vf, vpre and newaudio are output names and are dropped from input text; only ss survives, so
    // the task holds one input option.
    EXPECT_EQ(engine_.Task(0).InputOptions.size(), 1u);
}

TEST_F(ComponentOperations, OutputLimitAndFailures) {
    ASSERT_EQ(engine_.AddTask(source_), 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(engine_.SetOutputFile(0, dir_ + "/limit" + std::to_string(i) + ".nut")) << engine_.LastErrorMessage();
    // Twenty outputs per task are accepted; the twenty-first is refused with a fixed message.
    EXPECT_FALSE(engine_.SetOutputFile(0, dir_ + "/limit20.nut"));
    EXPECT_EQ(engine_.LastErrorMessage(), "max output files 20 reached");

    ASSERT_EQ(engine_.AddTask(source_), 1);
    TOutputOptions bad;
    bad.FileFormat = "no-such-format";
    EXPECT_FALSE(engine_.SetOutputFile(1, dir_ + "/bad.out", &bad));
    EXPECT_FALSE(engine_.LastErrorMessage().empty());
    // The record's FileName is filled even when the output is refused, yet the task gains no
    // output.
    EXPECT_EQ(bad.FileName, dir_ + "/bad.out");
    EXPECT_TRUE(engine_.Task(1).OutputOptions.empty());
    EXPECT_EQ(engine_.TaskCount(), 2);
    EXPECT_THROW(engine_.SetOutputFile(2, dir_ + "/x.avi"), std::out_of_range);
}

TEST_F(ComponentOperations, AudioCodecDefaultsAndNewStreams) {
    struct TCase {
        const char* audioCodec;
        const char* ext;
        std::vector<std::string> audioCodecs;  // of the output, in stream order
    };
    // Trace of the last case: the field mp2 is the first stream's codec; the first newaudio takes
    // ac3 from the following line; the second newaudio has no acodec of its own and falls back to
    // the mp2 default. In the third case the text's ac3 becomes the default for both streams.
    const TCase cases[] = {
        {"mp2", "acodec=aac", {"mp2"}},
        {"", "acodec=aac", {"aac"}},
        {"", "newaudio=<CRLF>acodec=ac3", {"ac3", "ac3"}},
        {"mp2", "newaudio=<CRLF>acodec=ac3<CRLF>newaudio", {"mp2", "ac3", "mp2"}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        engine_.ClearTasks();
        const std::string out = dir_ + "/codecs" + std::to_string(n++) + ".mkv";
        ASSERT_EQ(engine_.AddTask(source_), 0);
        TOutputOptions o = SmallOutput();
        o.AudioCodec = c.audioCodec;
        o.ExtOptions = c.ext;
        ASSERT_TRUE(engine_.SetOutputFile(0, out, &o)) << engine_.LastErrorMessage();
        bool completed = false;
        // The handler is set again each round and stores only task 0's outcome; the check right
        // after StartTask relies on that event having come before StartTask returned.
        engine_.SetOnTerminate([&](TFFBaseComponent*, const TTerminateInfo& info) {
            if (info.TaskIndex == 0) completed = info.Completed;
        });
        engine_.StartTask(0);
        EXPECT_TRUE(completed) << c.ext;
        std::vector<std::string> codecs;
        for (const TStreamFacts& s : Probe(out).streams)
            if (s.type == "audio") codecs.push_back(s.codec);
        EXPECT_EQ(codecs, c.audioCodecs) << c.audioCodec << " / " << c.ext;
    }
}

TEST_F(ComponentOperations, RefusalsAfterARunUntilClearTasks) {
    ASSERT_EQ(engine_.AddTask(source_), 0);
    TOutputOptions o = SmallOutput();
    ASSERT_TRUE(engine_.SetOutputFile(0, dir_ + "/refuse.avi", &o));
    engine_.StartTask(0);
    // The run has finished, yet the component keeps refusing changes until ClearTasks.
    EXPECT_TRUE(engine_.AllDone());
    auto expectRefused = [](const std::function<void()>& op, const std::string& message) {
        try {
            op();
            ADD_FAILURE() << "not refused: " << message;
        } catch (const FFmpegException&) {
            ADD_FAILURE() << "the engine's own error class: " << message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    expectRefused([&] { engine_.AddTask(source_); }, "Cannot AddTask while working.");
    expectRefused([&] { engine_.SetOutputFile(0, dir_ + "/x.avi"); }, "Cannot SetOutputFile while working.");
    expectRefused([&] { engine_.RemoveTask(0); }, "Cannot RemoveTask while working.");
    expectRefused([&] { engine_.StartTask(1); }, "Cannot StartTask while working.");
    EXPECT_EQ(engine_.TaskCount(), 1);
    engine_.ClearTasks();
    EXPECT_EQ(engine_.TaskCount(), 0);
    EXPECT_FALSE(engine_.Working());
    // After ClearTasks the indices start again from 0.
    EXPECT_EQ(engine_.AddTask(source_), 0);
}

TEST_F(ComponentOperations, RemoveTaskShiftsLaterTasks) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(engine_.AddTask(source_), i);
    TOutputOptions o = SmallOutput();
    ASSERT_TRUE(engine_.SetOutputFile(2, dir_ + "/shift.avi", &o));
    engine_.RemoveTask(0);
    EXPECT_EQ(engine_.TaskCount(), 2);
    // The former task 2, which had the output, is now task 1, and index 2 is past the end.
    EXPECT_EQ(engine_.Task(1).OutputOptions.size(), 1u);
    EXPECT_THROW(engine_.RemoveTask(2), std::out_of_range);
}

}  // namespace
