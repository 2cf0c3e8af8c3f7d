// SPDX-License-Identifier: GPL-3.0-or-later
// The option table of the transcoding core: failures, effects, value conventions, typed setters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/task/CustomFFmpeg.h"
#include "engine/video/FrameHook.h"
#include "base/FFmpegLogger.h"
#include "engine/options/OptionHandlers.h"
#include "support/TestMedia.h"

using ::testing::HasSubstr;

namespace {
// Collects what the engine and the libraries log while it lives.
class LogCapture {
public:
    // Saves the logger's level for the destructor and turns off delivery through the main thread,
    // so lines reach the callback directly. Raises the level to debug so no line is filtered out,
    // and hooks the libraries' own log so their messages are captured as well.
    LogCapture() {
        TFFLogger& l = TFFLogger::Instance();
        savedLevel_ = l.LogLevel();
        l.SetTriggerEventInMainThread(false);
        l.SetLogLevel(llDebug);
        l.HookLibraryLog();
        l.SetOnLog([this](TFFBaseComponent*, uint32_t, TLogLevel level, const std::string& msg) {
            // The callback may be called from threads other than the test's, so lines_ is guarded
            // here and in Matching.
            std::lock_guard lock(mutex_);
            lines_.push_back({level, msg});
        });
    }
    // The callback is cleared first because it captures this; a line logged after destruction
    // would otherwise write into a dead object. The level saved at construction is then restored.
    ~LogCapture() {
        TFFLogger::Instance().SetOnLog({});
        TFFLogger::Instance().SetLogLevel(savedLevel_);
    }
    // Lines containing `text`, with their level.
    std::vector<std::pair<TLogLevel, std::string>> Matching(const std::string& text) const {
        // Copies out every captured line that contains text as a substring, in the order logged,
        // so a count of 1 means the text was logged exactly once.
        std::lock_guard lock(mutex_);
        std::vector<std::pair<TLogLevel, std::string>> out;
        for (const auto& l : lines_)
            if (l.second.find(text) != std::string::npos) out.push_back(l);
        return out;
    }

private:
    // mutable so that the const Matching can lock it.
    mutable std::mutex mutex_;
    std::vector<std::pair<TLogLevel, std::string>> lines_;
    TLogLevel savedLevel_;
};

// Returns the message of the FFmpegException that SetOption throws, or "(no failure)" when it
// returns normally. Any other exception type is not caught here and is left to gtest.
std::string FailureOf(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
    try {
        task.SetOption(name, value);
    } catch (const FFmpegException& e) {
        return e.what();
    }
    return "(no failure)";
}

// Joins count copies of item with sep between them: Repeat("7", 3, ",") is "7,7,7", and a count of
// 0 gives an empty string.
std::string Repeat(const std::string& item, int count, const std::string& sep) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? sep : "") + item;
    return s;
}

// Both crop messages span two lines, so the cases compare the whole text, newline included.
const char kVerticalCrop[] =
    "Vertical crop dimensions are outside the range of the original image.\nRemember to crop first and scale second.";
const char kHorizontalCrop[] =
    "Horizontal crop dimensions are outside the range of the original image.\nRemember to crop first and scale second.";
}  // namespace

// Every failure message of the table, and that a failed option leaves the settings as they were.
TEST(OptionHandlers, FailuresRaiseTheirMessageAndChangeNothing) {
    // before lists options applied to a fresh task ahead of the failing one, so that failures
    // which depend on earlier state can be reached.
    struct Case {
        std::vector<std::pair<std::string, std::string>> before;  // options given first
        std::string name, value, message;
    };
    const std::string matrix63 = Repeat("16", 63, ",");
    // Some cases need their setup. "pass 3" must fail after a valid pass 1. cropbottom 240 with a
    // height of 240 fails because nothing would be left. cropright 20 after cropleft 300 fails
    // because 300 plus 20 reaches the width of 320. Stream index 20 fails because MAX_STREAMS is
    // 20, so indexes run from 0 to 19. The absf message shows the name with its blanks trimmed.
    const std::vector<Case> cases = {
        {{}, "threads", "2", "TODO: option - threads"},
        {{{"pass", "1"}}, "pass", "3", "pass number can be only 1 or 2"},
        {{}, "pass", "0", "pass number can be only 1 or 2"},
        {{}, "qscale", "0", "qscale must be > 0.0 and <= 255"},
        {{{"qscale", "3"}}, "qscale", "255.5", "qscale must be > 0.0 and <= 255"},
        {{}, "metadata", "foo", "Missing ="},
        {{}, "itsscale", "25:2.0", "stream index over MAX_STREAMS(20)"},
        {{}, "itsscale", "-1:2.0", "stream index over MAX_STREAMS(20)"},
        {{}, "t", "1:xx", "Invalid duration specification for t: 1:xx"},
        {{}, "ss", "soon", "Invalid duration specification for ss: soon"},
        {{}, "itsoffset", "", "Invalid duration specification for itsoffset: "},
        {{}, "timestamp", "yesterday", "Invalid date specification for timestamp: yesterday"},
        {{}, "r", "fast", "Incorrect frame rate"},
        {{}, "s", "big", "Incorrect frame size"},
        {{}, "aspect", "0", "Incorrect aspect ratio specification."},
        {{}, "aspect", "4:0", "Incorrect aspect ratio specification."},
        {{}, "aspect", "wide", "Incorrect aspect ratio specification."},
        {{}, "pix_fmt", "yuv999p", "Unknown pixel format requested: yuv999p"},
        {{}, "croptop", "10", kVerticalCrop},  // no frame size yet
        {{{"s", "320x240"}}, "cropbottom", "240", kVerticalCrop},
        {{{"s", "320x240"}}, "cropleft", "320", kHorizontalCrop},
        {{{"s", "320x240"}, {"cropleft", "300"}}, "cropright", "20", kHorizontalCrop},
        {{}, "padtop", "8", "Please use vfilters=pad"},
        {{}, "padcolor", "000000", "Please use vfilters=pad"},
        {{}, "vhook", "/nonexistent/hook.so -x", "Failed to add video hook function: /nonexistent/hook.so -x"},
        {{}, "vtag", "XVI", "video tag parameter must be 4 chars"},
        {{}, "atag", "mp4a_", "audio tag parameter must be 4 chars"},
        {{}, "stag", "t", "subtitle tag parameter must be 4 chars"},
        {{}, "newvideo", "", "At least one output file must be specified"},
        {{}, "newaudio", "", "At least one output file must be specified"},
        {{}, "newsubtitle", "", "At least one output file must be specified"},
        {{}, "streamid", "3", "Invalid value \"3\" for option \"streamid\", required syntax is \"index:value\""},
        {{}, "streamid", ":3", "Invalid value \":3\" for option \"streamid\", required syntax is \"index:value\""},
        {{}, "streamid", "3:", "Invalid value \"3:\" for option \"streamid\", required syntax is \"index:value\""},
        {{}, "streamid", "20:1", "stream index over MAX_STREAMS(20)"},
        {{}, "vbsf", "no_such_filter=x", "Unknown bitstream filter no_such_filter=x"},
        {{}, "absf", "  nope ", "Unknown bitstream filter nope"},
        {{}, "target", "pal-foo", "Unknown target type"},
        {{}, "target", "vcd", "frame_rate is invalid."},
        {{}, "target", "svcd-pal", "frame_rate is invalid."},  // a suffix is no norm
        {{}, "fpre", "/nonexistent/x.ffpreset", "Preset \"/nonexistent/x.ffpreset\" not found"},
        {{}, "loglevel", "loud", "'loud' is not a valid integer value"},
        {{}, "fs", "1e6", "'1e6' is not a valid integer value"},
        {{}, "muxdelay", "0,7", "'0,7' is not a valid floating point value"},
        {{}, "qscale", "inf", "'inf' is not a valid floating point value"},
    };
    // Each case gets its own task, so no case sees another's settings.
    for (const Case& c : cases) {
        TCustomFFmpeg task;
        task.Reset();
        for (const auto& [n, v] : c.before) task.SetOption(n, v);
        // The settings copy and the store's name count are taken after the setup. A failing option
        // that wrote part of its value, or recorded its name in the store, is then caught by the
        // two comparisons below.
        const TTaskSettings before = task.Settings();
        const size_t names = task.OptionStore()->Names().size();
        EXPECT_EQ(FailureOf(task, c.name, c.value), c.message) << c.name << " " << c.value;
        EXPECT_TRUE(task.Settings() == before) << c.name << " " << c.value << ": settings changed";
        EXPECT_EQ(task.OptionStore()->Names().size(), names) << c.name;
    }
}

// Every option read as a number fails with the conversion message, leaving its setting alone.
TEST(OptionHandlers, NumberOptionsRefuseTextWithTheConversionMessage) {
    // fs is listed among the integers even though it takes 5000000000 elsewhere, so the integer
    // parse here is 64-bit. "99999999999999999999" exceeds the 64-bit maximum of about 9.22e18 and
    // must still fail rather than wrap.
    const char* ints[] = {"dframes", "loop_output", "v",    "vsync",        "async", "vglobal", "programid",
                          "copyinkf", "vframes",    "vdt", "me_threshold", "top",   "dc",      "aframes",
                          "ar",       "ac",         "vol", "vc",           "pass",  "croptop", "fs"};
    const char* floats[] = {"adrift_threshold", "dts_delta_threshold", "aq", "muxdelay", "muxpreload", "qscale"};
    // One task serves every call; since each call must fail, the settings at the end must still
    // equal the snapshot.
    TCustomFFmpeg task;
    task.Reset();
    const TTaskSettings before = task.Settings();
    for (const char* n : ints) EXPECT_EQ(FailureOf(task, n, "12abc"), "'12abc' is not a valid integer value") << n;
    for (const char* n : ints) EXPECT_EQ(FailureOf(task, n, "99999999999999999999"), "'99999999999999999999' is not a valid integer value") << n;
    for (const char* n : floats) EXPECT_EQ(FailureOf(task, n, "1.5x"), "'1.5x' is not a valid floating point value") << n;
    EXPECT_TRUE(task.Settings() == before);
}

// Unlike other options, a matrix that fails keeps what it read. Here 63 values fill indexes 0 to
// 62 and the 64th is missing. The error names coefficient 62, and index 63 stays 0.
TEST(OptionHandlers, MatrixKeepsTheCoefficientsReadBeforeASyntaxError) {
    TCustomFFmpeg task;
    task.Reset();
    const std::string v63 = Repeat("7", 63, ",");
    EXPECT_EQ(FailureOf(task, "intra_matrix", v63), "Syntax error in matrix \"" + v63 + "\" at coeff 62");
    ASSERT_TRUE(task.Settings().nextOutput.intraMatrix.has_value());
    EXPECT_EQ((*task.Settings().nextOutput.intraMatrix)[62], 7);
    EXPECT_EQ((*task.Settings().nextOutput.intraMatrix)[63], 0);

    std::string v64;
    // Builds "1,2,...,64", a full matrix whose entries all differ, so a misplaced index would
    // show.
    for (int i = 0; i < 64; ++i) v64 += (i ? "," : "") + std::to_string(i + 1);
    task.SetOption("inter_matrix", v64);
    ASSERT_TRUE(task.Settings().nextOutput.interMatrix.has_value());
    for (int i = 0; i < 64; ++i) EXPECT_EQ((*task.Settings().nextOutput.interMatrix)[i], i + 1);
    // A later, shorter matrix starts from zero again.
    task.SetOption("intra_matrix", v64);
    // The full matrix overwrites the partial one left by the earlier failure, including index 63,
    // which that failure had left at 0.
    EXPECT_EQ((*task.Settings().nextOutput.intraMatrix)[63], 64);
}

// What each kind of row writes.
TEST(OptionHandlers, OptionsWriteTheirSettings) {
    // options are applied in order to a fresh task, then check inspects it; what labels the case
    // in the failure output.
    struct Case {
        std::vector<std::pair<std::string, std::string>> options;
        std::function<void(const TCustomFFmpeg&)> check;
        const char* what;
    };
    // Switches differ in how they read a value: vn and shortest treat "0" as off, while copyts and
    // xerror are on even when given "0". An empty value for r, s, aspect, vcodec, vf or vbsf keeps
    // the earlier setting. An unknown sample format resets it to none without failing, and acodec
    // copy clears the codec name and sets stream copy.
    const std::vector<Case> cases = {
        {{{"vn", "0"}}, [](auto& t) { EXPECT_FALSE(t.Settings().nextOutput.video.disable); }, "vn 0"},
        {{{"vn", ""}}, [](auto& t) { EXPECT_TRUE(t.Settings().nextOutput.video.disable); }, "vn empty"},
        {{{"an", "yes"}, {"sn", "1"}}, [](auto& t) { EXPECT_TRUE(t.Settings().nextOutput.audio.disable && t.Settings().nextOutput.subtitle.disable); }, "an sn"},
        {{{"copyts", "0"}, {"xerror", "0"}}, [](auto& t) { EXPECT_TRUE(t.Settings().run.copyTimestamps && t.Settings().run.exitOnError); }, "copyts 0"},
        {{{"shortest", "0"}}, [](auto& t) { EXPECT_FALSE(t.Settings().run.shortest); }, "shortest 0"},
        {{{"itsscale", "1:0.5"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextInput.tsScale[1], 0.5); EXPECT_EQ(t.Settings().nextInput.tsScale[0], 0.0); }, "itsscale"},
        {{{"map", "0.1:1.0"}, {"map", "2:3"}, {"map", "0x1.010"}},
         [](auto& t) {
             // The mapped pair and its sync pair are both checked. "2:3" gives {2,3,2,3},
             // repeating the mapped pair as the sync. Numbers take C-style prefixes, so "0x1.010"
             // is file 1 and stream 8, with 010 read as octal.
             EXPECT_THAT(t.Settings().run.streamMaps, ::testing::ElementsAre(TStreamMap{0, 1, 1, 0}, TStreamMap{2, 3, 2, 3}, TStreamMap{1, 8, 1, 8}));
         },
         "map"},
        {{{"map_meta_data", "1:0"}}, [](auto& t) { EXPECT_THAT(t.Settings().run.metaDataMaps, ::testing::ElementsAre(TMetaDataMap{1, 0})); }, "map_meta_data"},
        {{{"metadata", "title=a=b"}, {"metadata", "comment="}},
         [](auto& t) {
             using P = std::pair<std::string, std::string>;
             // Metadata splits at the first = only, so title keeps "a=b" as its value and
             // "comment=" gives an empty value. Entries stay in the order they were given.
             EXPECT_THAT(t.Settings().nextOutput.file.metadata, ::testing::ElementsAre(P{"title", "a=b"}, P{"comment", ""}));
         },
         "metadata"},
        {{{"t", "1:02:03.5"}}, [](auto& t) { EXPECT_EQ(t.Settings().run.recordingTimeUs, 3723500000LL); EXPECT_EQ(t.TotalDuration(), 3723500000LL); }, "t"},
        {{{"ss", "2.25"}, {"itsoffset", "-1"}}, [](auto& t) { EXPECT_EQ(t.Settings().run.startTimeUs, 2250000); EXPECT_EQ(t.Settings().nextInput.tsOffsetUs, -1000000); }, "ss itsoffset"},
        {{{"timestamp", "2010-01-02T03:04:05.6Z"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.file.timestampSeconds, 1262401446); }, "timestamp rounds"},
        {{{"fs", "5000000000"}}, [](auto& t) { EXPECT_EQ(t.Settings().run.limitFileSizeBytes, 5000000000LL); }, "fs int64"},
        {{{"vframes", "10"}, {"aframes", "20"}, {"dframes", "30"}},
         [](auto& t) { EXPECT_THAT(t.Settings().run.maxFrames, ::testing::ElementsAre(10, 20, 30, INT_MAX)); }, "frame limits"},
        {{{"r", "ntsc"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.frameRate.num, 30000); EXPECT_EQ(t.Settings().nextOutput.frameRate.den, 1001); }, "r abbreviation"},
        {{{"r", "25"}, {"r", ""}}, [](auto& t) { EXPECT_EQ(av_q2d(t.Settings().nextOutput.frameRate), 25.0); }, "r empty keeps"},
        {{{"s", "vga"}, {"s", ""}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.frameWidth, 640); EXPECT_EQ(t.Settings().nextOutput.frameHeight, 480); }, "s"},
        {{{"aspect", "16:9"}}, [](auto& t) { EXPECT_DOUBLE_EQ(t.Settings().nextOutput.frameAspectRatio, 16.0 / 9.0); }, "aspect ratio"},
        {{{"aspect", "1.85"}, {"aspect", ""}}, [](auto& t) { EXPECT_DOUBLE_EQ(t.Settings().nextOutput.frameAspectRatio, 1.85); }, "aspect number"},
        {{{"pix_fmt", "yuv422p"}, {"sample_fmt", "s16"}},
         [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.pixelFormat, AV_PIX_FMT_YUV422P); EXPECT_EQ(t.Settings().nextOutput.sampleFormat, AV_SAMPLE_FMT_S16); }, "formats"},
        {{{"sample_fmt", "s16"}, {"sample_fmt", "bogus"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.sampleFormat, AV_SAMPLE_FMT_NONE); }, "unknown sample format"},
        {{{"f", "pgmyuv"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.file.formatName, "image2"); EXPECT_TRUE(t.Settings().nextInput.pgmyuvInput); }, "pgmyuv"},
        {{{"vcodec", "libx264"}, {"vcodec", ""}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.video.codecName, "libx264"); }, "empty codec keeps"},
        {{{"acodec", "mp2"}, {"acodec", "copy"}},
         [](auto& t) { EXPECT_TRUE(t.Settings().nextOutput.audio.codecName.empty()); EXPECT_TRUE(t.Settings().nextOutput.audio.streamCopy); }, "copy"},
        {{{"scodec", "mov_text"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.subtitle.codecName, "mov_text"); EXPECT_FALSE(t.Settings().nextOutput.subtitle.streamCopy); }, "scodec"},
        {{{"vtag", "XVID"}, {"atag", ""}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.video.tag, MKTAG('X', 'V', 'I', 'D')); EXPECT_EQ(t.Settings().nextOutput.audio.tag, 0u); }, "tags"},
        {{{"s", "320x240"}, {"croptop", "10"}, {"cropleft", "0"}, {"cropright", "-4"}, {"cropright", "20"}},
         [](auto& t) {
             // Crops shrink the size set before them: height 240 minus top 10 is 230, and width
             // 320 minus left 0 minus right 20 is 300. The width shows that the negative right
             // crop left no trace.
             EXPECT_EQ(t.Settings().run.cropTop, 10);
             EXPECT_EQ(t.Settings().nextOutput.frameHeight, 230);
             EXPECT_EQ(t.Settings().run.cropLeft, 0);
             EXPECT_EQ(t.Settings().run.cropRight, 20);
             EXPECT_EQ(t.Settings().nextOutput.frameWidth, 300);
         },
         "crop"},
        {{{"ar", "0"}, {"ac", "-1"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.audioSampleRate, 44100); EXPECT_EQ(t.Settings().nextOutput.audioChannels, 2); }, "ar ac not positive"},
        {{{"ar", "22050"}, {"ac", "6"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.audioSampleRate, 22050); EXPECT_EQ(t.Settings().nextOutput.audioChannels, 6); }, "ar ac"},
        {{{"qscale", "2.5"}, {"pass", "2"}, {"passlogfile", "/tmp/x"}},
         [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.qscale, 2.5); EXPECT_EQ(t.Settings().nextOutput.pass, 2); EXPECT_EQ(t.Settings().run.passLogFile, "/tmp/x"); }, "qscale pass"},
        {{{"vf", "scale=10:10"}, {"vfilters", ""}}, [](auto& t) { EXPECT_EQ(t.Settings().run.videoFilters, "scale=10:10"); }, "vf empty keeps"},
        {{{"rc_override", "0,10,5"}, {"tvstd", "pal"}, {"vstats_file", "/tmp/v.log"}},
         [](auto& t) {
             // Text options are stored as given, with no parsing.
             EXPECT_EQ(t.Settings().nextOutput.rcOverride, "0,10,5");
             EXPECT_EQ(t.Settings().nextInput.tvStandard, "pal");
             EXPECT_EQ(t.Settings().run.vstatsFile, "/tmp/v.log");
         },
         "texts"},
        {{{"vstats", ""}}, [](auto& t) { EXPECT_THAT(t.Settings().run.vstatsFile.value_or(""), ::testing::MatchesRegex(".*/vstats_[0-9]{6}\\.log")); }, "vstats"},
        {{{"streamid", "3:77"}}, [](auto& t) { EXPECT_EQ(t.Settings().nextOutput.file.streamIds[3], 77); }, "streamid"},
        {{{"vbsf", "h264_mp4toannexb"}, {"absf", "aac_adtstoasc=x"}, {"sbsf", "=null"}, {"vbsf", ""}},
         [](auto& t) {
             // An empty vbsf adds nothing, so one video filter remains. absf splits
             // "aac_adtstoasc=x" at the = into name and arguments. "=null", with an empty name
             // before the =, adds no subtitle filter and raises nothing.
             ASSERT_EQ(t.Settings().nextOutput.video.bitstreamFilters.size(), 1u);
             EXPECT_EQ(t.Settings().nextOutput.video.bitstreamFilters[0].filter, av_bsf_get_by_name("h264_mp4toannexb"));
             ASSERT_EQ(t.Settings().nextOutput.audio.bitstreamFilters.size(), 1u);
             EXPECT_EQ(t.Settings().nextOutput.audio.bitstreamFilters[0].name, "aac_adtstoasc");
             EXPECT_EQ(t.Settings().nextOutput.audio.bitstreamFilters[0].args, "x");
             EXPECT_TRUE(t.Settings().nextOutput.subtitle.bitstreamFilters.empty());
         },
         "bitstream filters"},
        {{{"vol", "512"}, {"async", "1"}, {"vsync", "0"}, {"adrift_threshold", "0.25"}, {"dts_delta_threshold", "5"}},
         [](auto& t) {
             // Plain numbers are stored as given; dts_delta_threshold 5 is read as 5.0 seconds.
             EXPECT_EQ(t.Settings().run.audioVolume, 512);
             EXPECT_EQ(t.Settings().run.audioSyncMethod, 1);
             EXPECT_EQ(t.Settings().run.videoSyncMethod, 0);
             EXPECT_EQ(t.Settings().run.audioDriftThresholdSeconds, 0.25);
             EXPECT_EQ(t.Settings().run.dtsDeltaThresholdSeconds, 5.0);
         },
         "numbers"},
        {{{"loglevel", "Warning"}}, [](auto&) { EXPECT_EQ(TFFLogger::Instance().LogLevel(), llWarning); }, "loglevel name"},
        {{{"loglevel", "16"}}, [](auto&) { EXPECT_EQ(TFFLogger::Instance().LogLevel(), llError); }, "loglevel number"},
    };
    // The logger is a process-wide singleton and the two loglevel cases change it, so its level is
    // saved here and restored after the loop. A numeric level of 16 maps to the error level, as on
    // the library's own scale.
    const TLogLevel level = TFFLogger::Instance().LogLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a freshly reset task.
        TCustomFFmpeg task;
        task.Reset();
        for (const auto& [n, v] : c.options) task.SetOption(n, v);
        c.check(task);
    }
    TFFLogger::Instance().SetLogLevel(level);
}

// Unknown names are ignored silently: nothing throws, the settings stay unchanged and the option
// store records no name, not even for an empty name.
TEST(OptionHandlers, UnknownNamesRaiseNothingAndChangeNothing) {
    TCustomFFmpeg task;
    task.Reset();
    const TTaskSettings before = task.Settings();
    EXPECT_NO_THROW(task.SetOption("no_such_option_anywhere", "1"));
    EXPECT_NO_THROW(task.SetOption("T", "5"));  // one-letter names match whole names only
    EXPECT_NO_THROW(task.SetOption("", ""));
    EXPECT_TRUE(task.Settings() == before);
    EXPECT_TRUE(task.OptionStore()->Names().empty());
}

TEST(OptionHandlers, LogLinesOfTheTable) {
    // The capture is created before the task so that every line from the calls below reaches it.
    LogCapture log;
    TCustomFFmpeg task;
    task.Reset();
    task.SetOption("h", "");
    task.SetOption("benchmark", "");
    task.SetOption("f", "pgmyuv");
    task.SetOption("timelimit", "10");
    // A bare 128 draws the too-low bitrate warning checked below. 64k is read with its suffix as
    // 64000 and draws none, which is why exactly one such warning is expected.
    task.SetOption("b", "128");
    task.SetOption("ab", "64k");  // library suffix: no warning
    task.SetOption("s", "320x240");
    task.SetOption("cropbottom", "8");
    task.SetOption("bufsize", "lots");  // a library option with a value the library refuses

    EXPECT_EQ(log.Matching("Do nothing: option - h").size(), 1u);
    EXPECT_EQ(log.Matching("Do nothing: option - benchmark").size(), 1u);
    EXPECT_EQ(log.Matching("pgmyuv format is deprecated, use image2").size(), 1u);
    const auto timelimit = log.Matching("Warning: -timelimit not implemented");
    ASSERT_EQ(timelimit.size(), 1u);
    EXPECT_EQ(timelimit[0].first, llWarning);
    const auto low = log.Matching("WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s");
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0].first, llWarning);
    // ab lands in the store as the audio value of b, with 64k read as 64000.
    EXPECT_EQ(task.OptionStore()->GetInt(AVMEDIA_TYPE_AUDIO, "b"), 64000);
    EXPECT_EQ(log.Matching("CropBottom is deprecated in favor of the crop avfilter").size(), 1u);
    const auto invalid = log.Matching("Invalid value \"lots\" for option \"bufsize\"");
    ASSERT_EQ(invalid.size(), 1u);
    // A value the library refuses is logged at error level without raising, unlike the failures of
    // the table's own rows.
    EXPECT_EQ(invalid[0].first, llError);
}

// Asking for the list logs the known formats one per line and leaves the pixel format unset.
TEST(OptionHandlers, FormatListsAreLogged) {
    LogCapture log;
    TCustomFFmpeg task;
    task.Reset();
    task.SetOption("pix_fmt", "list");
    task.SetOption("sample_fmt", "list");
    EXPECT_EQ(task.Settings().nextOutput.pixelFormat, AV_PIX_FMT_NONE);
    EXPECT_EQ(log.Matching("yuv420p ").size(), 1u);  // its own line; yuv420p10le etc. are others
    EXPECT_FALSE(log.Matching("s16").empty());
}

// Each setter ignores a value outside its accepted range, so the first batch leaves the defaults
// untouched. Zero is refused for the mux delay, sample rate and channels, but the second batch
// shows SetAudioVolume(0) being accepted.
TEST(TypedSetters, GuardsAndEffects) {
    TCustomFFmpeg task;
    task.Reset();
    const TTaskSettings defaults = task.Settings();
    task.SetStartTime(kNoTimestamp);
    task.SetRecordingTime(kNoTimestamp);
    task.SetProgramId(-1);
    task.SetAudioVolume(-1);
    task.SetMuxDelay(0.0);
    task.SetMuxPreload(-1.0);
    task.SetAudioRate(0);
    task.SetAudioChannels(0);
    task.SetVideoFilters("");
    task.SetCropTop(0);
    EXPECT_TRUE(task.Settings() == defaults);
    // With no recording time set, recordingTimeUs keeps its default of INT64_MAX and TotalDuration
    // reports -1.
    EXPECT_EQ(task.TotalDuration(), -1);

    task.SetStartTime(1500000);
    task.SetRecordingTime(3000000);
    task.SetProgramId(2);
    task.SetAudioVolume(0);
    task.SetMuxDelay(0.2);
    task.SetMuxPreload(0.3);
    task.SetAudioRate(8000);
    task.SetAudioChannels(1);
    task.SetAudioSync(1);
    task.SetVideoSync(2);
    task.SetVideoCodec("copy");
    task.SetAudioCodec("aac");
    task.SetVideoTag("DIVX");
    task.SetFrameRate("30000/1001");
    task.SetFrameSize("176x144");
    task.SetFrameAspect("4:3");
    // Set after the frame size, the top crop shrinks the height already set.
    task.SetCropTop(4);
    task.SetIntOption("g", 12);
    task.AddMetadata("title", "a=b");
    const TTaskSettings& s = task.Settings();
    EXPECT_EQ(s.run.startTimeUs, 1500000);
    EXPECT_EQ(s.run.recordingTimeUs, 3000000);
    EXPECT_EQ(task.TotalDuration(), 3000000);
    EXPECT_EQ(s.nextInput.programId, 2);
    EXPECT_EQ(s.run.audioVolume, 0);
    EXPECT_EQ(s.nextOutput.file.muxMaxDelaySeconds, 0.2);
    EXPECT_EQ(s.nextOutput.file.muxPreloadSeconds, 0.3);
    EXPECT_EQ(s.nextOutput.audioSampleRate, 8000);
    EXPECT_EQ(s.nextOutput.audioChannels, 1);
    EXPECT_EQ(s.run.audioSyncMethod, 1);
    EXPECT_EQ(s.run.videoSyncMethod, 2);
    EXPECT_TRUE(s.nextOutput.video.streamCopy);
    EXPECT_EQ(s.nextOutput.audio.codecName, "aac");
    EXPECT_EQ(s.nextOutput.video.tag, MKTAG('D', 'I', 'V', 'X'));
    EXPECT_EQ(s.nextOutput.frameRate.num, 30000);
    EXPECT_EQ(s.nextOutput.frameHeight, 140);  // 144 minus the top band
    EXPECT_EQ(s.run.cropTop, 4);
    EXPECT_DOUBLE_EQ(s.nextOutput.frameAspectRatio, 4.0 / 3.0);
    // SetIntOption writes into the option store, where g is read back under the video media type.
    EXPECT_EQ(task.OptionStore()->GetInt(AVMEDIA_TYPE_VIDEO, "g"), 12);
    ASSERT_EQ(s.nextOutput.file.metadata.size(), 1u);
    EXPECT_EQ(s.nextOutput.file.metadata[0].second, "a=b");
    // A tag must be exactly four characters; three raises, just as the vtag option does.
    EXPECT_THROW(task.SetVideoTag("DIV"), FFmpegException);
}

// Reset must bring the settings back to a default-constructed TTaskSettings and empty the store's
// name list, even after options from several groups were set.
TEST(CustomFFmpeg, ResetRestoresEveryDefault) {
    TCustomFFmpeg task;
    task.Reset();
    const TTaskSettings defaults;
    EXPECT_TRUE(task.Settings() == defaults);
    EXPECT_EQ(task.TotalDuration(), -1);
    for (const auto& [n, v] : std::vector<std::pair<std::string, std::string>>{
             {"vcodec", "mpeg4"}, {"t", "5"}, {"s", "qcif"}, {"map", "0.0"}, {"metadata", "a=b"}, {"g", "7"}, {"vbsf", "null"}})
        task.SetOption(n, v);
    ASSERT_FALSE(task.Settings() == defaults);
    ASSERT_FALSE(task.OptionStore()->Names().empty());
    task.Reset();
    EXPECT_TRUE(task.Settings() == defaults);
    EXPECT_EQ(task.TotalDuration(), -1);
    EXPECT_TRUE(task.OptionStore()->Names().empty());
    EXPECT_EQ(task.OptionStore()->GetInt(AVMEDIA_TYPE_VIDEO, "g"), 12);  // the library's default again
}

// What is given before an input belongs to that input alone; what follows it goes to the next
// output, whose picture and sound defaults the input sets.
TEST(CustomFFmpeg, OptionsGoToTheFileOpenedNext) {
    // Settings are split by position. Options set before OpenInput go to that input, and OpenInput
    // then clears them and fills the next output's picture and sound defaults from the file.
    // Options set afterwards go to the next output until AddOutput takes them.
    TCustomFFmpeg task;
    task.Reset();
    for (const auto& [n, v] : std::vector<std::pair<std::string, std::string>>{
             {"ss", "0.5"}, {"itsoffset", "2"}, {"vcodec", "h264"}, {"f", "mp4"}, {"an", ""}, {"s", "64x48"}})
        task.SetOption(n, v);
    // Before any input, ss 0.5 is stored as the input's seek of 500000 microseconds.
    EXPECT_EQ(task.Settings().nextInput.seekUs, 500000);
    EXPECT_EQ(task.Settings().nextOutput.video.codecName, "h264");
    ASSERT_TRUE(task.OpenInput(testmedia::Fixture("av.mp4"))) << task.LastError();
    const TTaskSettings& s = task.Settings();
    EXPECT_TRUE(s.nextInput == TInputSettings{}) << "the input took what was given for it";
    EXPECT_EQ(s.run.startTimeUs, 0) << "a start before the input is its seek, not the outputs' window";
    EXPECT_TRUE(s.nextOutput.video.codecName.empty()) << "a codec before the input names its decoder";
    EXPECT_TRUE(s.nextOutput.file.formatName.empty());
    EXPECT_TRUE(s.nextOutput.audio.disable) << "an/vn/sn also hold for the next output";
    // The fixture's 320x240 yuv420p picture and 44100 Hz sound replace the 64x48 size given before
    // the input.
    EXPECT_EQ(s.nextOutput.frameWidth, 320) << "the input's picture size replaces the one given";
    EXPECT_EQ(s.nextOutput.frameHeight, 240);
    EXPECT_EQ(s.nextOutput.pixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(s.nextOutput.audioSampleRate, 44100);

    task.SetOption("ss", "0.25");
    task.SetOption("vcodec", "mpeg4");
    task.SetOption("metadata", "title=x");
    // The same ss, given after the input, becomes the outputs' start: 0.25 seconds is 250000
    // microseconds.
    EXPECT_EQ(task.Settings().run.startTimeUs, 250000) << "after the inputs a start is the outputs' window";
    // AddOutput is expected to return 1 for this first output.
    ASSERT_EQ(task.AddOutput(testmedia::TempDir() + "/positional.mkv", false), 1) << task.LastError();
    EXPECT_TRUE(s.nextOutput.video.codecName.empty()) << "the stream took its codec";
    EXPECT_TRUE(s.nextOutput.file.metadata.empty()) << "the file took its metadata";
    EXPECT_FALSE(s.nextOutput.audio.disable) << "the disable switches went with the output";
    EXPECT_EQ(s.nextOutput.frameWidth, 320) << "encoding parameters stay for the outputs after it";
    EXPECT_EQ(s.run.startTimeUs, 250000);
    task.Cleanup();
}

// Documented defaults that the transcoder relies on.
TEST(CustomFFmpeg, DefaultsOfTheSettingsTable) {
    // Built with its constructor, without Reset. Its INT64_MAX recording time is the value for
    // which TotalDuration reports -1 in the other tests.
    const TTaskSettings s;
    EXPECT_EQ(s.nextOutput.pixelFormat, AV_PIX_FMT_NONE);
    EXPECT_EQ(s.nextOutput.frameRate.den, 0);
    EXPECT_EQ(s.run.recordingTimeUs, INT64_MAX);
    EXPECT_EQ(s.nextOutput.audioSampleRate, 44100);
    EXPECT_EQ(s.nextOutput.audioChannels, 2);
    EXPECT_EQ(s.nextOutput.audioQuality, -99999.0);
    EXPECT_EQ(s.nextOutput.file.muxPreloadSeconds, 0.5);
    EXPECT_EQ(s.nextOutput.file.muxMaxDelaySeconds, 0.7);
    EXPECT_EQ(s.run.videoSyncMethod, -1);
    EXPECT_EQ(s.run.topFieldFirst, -1);
    EXPECT_EQ(s.nextOutput.file.loopOutput, -1);
    EXPECT_EQ(s.nextOutput.intraDcPrecision, 8);
    EXPECT_EQ(s.run.audioVolume, 256);
    EXPECT_EQ(s.run.verbose, 1);
    EXPECT_EQ(s.run.dtsDeltaThresholdSeconds, 10.0);
    EXPECT_EQ(s.run.audioDriftThresholdSeconds, 0.1);
    EXPECT_EQ(s.run.swsFlags, SWS_BICUBIC);
    EXPECT_EQ(s.run.threadCount, 0);  // one thread per core, chosen by the library
}

TEST(OptionHandlers, TableRowsAreUniqueAndInDispatchOrder) {
    // Sorting a copy puts equal names side by side, where adjacent_find finds them, while the
    // unsorted names keep the table order for the checks below.
    const auto& table = OptionTable();
    std::vector<std::string> names;
    for (const TOptionDef& row : table) names.push_back(row.name);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a name appears twice";
    // A few anchors of the order: the do-nothing rows first, the presets last.
    EXPECT_EQ(names.front(), "L");
    EXPECT_EQ(names.back(), "fpre");
    // Gives a name's index in table order, or names.size() when the name is absent, so a missing
    // name on the left of a comparison makes it fail.
    const auto pos = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(pos("loglevel"), pos("f"));
    EXPECT_LT(pos("threads"), pos("vsync"));
    EXPECT_LT(pos("vcodec"), pos("acodec"));
    EXPECT_LT(pos("acodec"), pos("scodec"));
}

// quillmar-cli engine reports an option's failure on stderr with exit status 1.
TEST(CliEngine, OptionFailuresEndTheCommand) {
    // Each case runs the command-line engine with stderr merged into the captured output by 2>&1.
    // It expects exit status 1 with the message somewhere in the output.
    struct Case {
        const char* args;
        int status;
        const char* text;
    };
    // -vcodec with nothing after it fails for the missing argument, and the last case has valid
    // options but no output file.
    const Case cases[] = {
        {"-threads 2 out.mp4", 1, "TODO: option - threads"},
        {"-pass 3 out.mp4", 1, "pass number can be only 1 or 2"},
        {"-qscale 0 out.mp4", 1, "qscale must be > 0.0 and <= 255"},
        {"-metadata foo out.mp4", 1, "Missing ="},
        {"-an -vn -itsscale 25:2.0", 1, "stream index over MAX_STREAMS(20)"},
        {"-target pal-foo", 1, "Unknown target type"},
        {"-target vcd", 1, "frame_rate is invalid."},
        {"-vcodec", 1, "Missing argument for option \"vcodec\""},
        {"-vcodec libx264 -vpre medium -g 12", 1, "At least one output file must be specified"},
    };
    for (const Case& c : cases) {
        std::string out;
        const int status = testmedia::Run(testmedia::CliPath() + " engine " + c.args + " 2>&1", &out);
        EXPECT_EQ(status, c.status) << c.args;
        EXPECT_THAT(out, HasSubstr(c.text)) << c.args;
    }
}

TEST(OptionHandlers, VideoHooksSplitTheirArguments) {
    const std::string plugin = std::string(QUILLMAR_TEST_PLUGIN_DIR) + "/libtest_vhook.so";
    // hooksAfter counts the hooks on the shared task after each case, so counts carry over: two
    // successes give 2, and the two failures leave it at 2.
    struct Case {
        std::string value;
        size_t hooksAfter;
        bool fails;
    };
    const std::vector<Case> cases = {
        {plugin + " mark 7", 1, false},          // blanks separate
        {plugin + "|mark|a b", 2, false},        // with a "|", only "|" does
        {plugin + " fail", 2, true},              // the plug-in's Configure refuses
        {"", 2, true},                            // no module at all
    };
    TCustomFFmpeg task;
    task.Reset();
    // One task runs all cases, which is why each result is checked against the running count
    // rather than against zero.
    for (const Case& c : cases) {
        const std::string got = FailureOf(task, "vhook", c.value);
        EXPECT_EQ(got, c.fails ? "Failed to add video hook function: " + c.value : "(no failure)") << c.value;
        EXPECT_EQ(task.VideoHooks().Count(), c.hooksAfter) << c.value;
    }
    // A successful hook sets usingVideoHooks, and Reset removes the hooks and clears the flag
    // again.
    EXPECT_TRUE(task.Settings().run.usingVideoHooks);
    task.Reset();
    EXPECT_EQ(task.VideoHooks().Count(), 0u);
    EXPECT_FALSE(task.Settings().run.usingVideoHooks);
}

// The tables keep to their sizes: the entry past the last fails and is not kept.
TEST(OptionHandlers, MapTablesRefuseEntriesPastTheirLimits) {
    // Fills each table to its limit, 400 stream maps and 20 metadata maps going by the messages,
    // then checks that one more fails and is not kept.
    TCustomFFmpeg task;
    task.Reset();
    // i % MAX_STREAMS keeps every stream index below 20, so only the count can make a map fail.
    for (int i = 0; i < kMaxStreamMaps; ++i) task.SetOption("map", "0." + std::to_string(i % MAX_STREAMS));
    for (int i = 0; i < kMaxMetaDataMaps; ++i) task.SetOption("map_meta_data", "0:0");
    EXPECT_EQ(FailureOf(task, "map", "0.0"), "Too many stream maps (at most 400)");
    EXPECT_EQ(FailureOf(task, "map_meta_data", "0:0"), "Too many metadata maps (at most 20)");
    EXPECT_EQ(task.Settings().run.streamMaps.size(), 400u);
    EXPECT_EQ(task.Settings().run.metaDataMaps.size(), 20u);
}
