// SPDX-License-Identifier: GPL-3.0-or-later
// Today's formats in the options builder (encoders and their speed), and the deinterlacing of
// interlaced sources: the options it adds, and what comes out of quillmar-cli convert.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "app/ConversionOptions.h"
#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/ParameterLists.h"
#include "probe/VideoSampler.h"
#include "support/CliConvert.h"
#include "support/TestMedia.h"


namespace {

struct TSilentPrompt : IUserPrompt {
    void ShowMessage(const std::string&) override {}
    void ShowMessageBox(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
};

struct TBuildCase {
    int code = 2500;
    std::string format = "mp4";  // the format file's keyword
    std::string encoder;         // "paraVideoEncoder"
    std::string zoom = "full";
    bool interlaced = false;
    int autoDeinterlace = -1;  // the stored preference; -1: not stored
};

TOutputOptions Build(const TBuildCase& c) {
    const std::string dir = testmedia::TempDir();
    TIniStore formatFile(dir + "/format.ini");
    TIniStore settings(dir + "/settings.ini");
    const std::string section = FormatSection(c.code);
    formatFile.WriteString(section, "Format", c.format);
    settings.WriteString(section, "paraVideoEncoder", c.encoder);
    settings.WriteString(section, "paraVideoSize", "640x480");
    if (c.autoDeinterlace >= 0) settings.WriteInteger(kSettingsSection, kKeyAutoDeinterlace, c.autoDeinterlace);
    TSourceFacts src{true, 720, 480, 4000000};
    src.Interlaced = c.interlaced;
    TlvFilesRecord job;
    job.SourceFile = "/in/x.ts";
    job.Zoom = c.zoom;
    TOutputOptions out;
    TInputOptions in;
    InitOutputOptions(out);
    InitInputOptions(in);
    TSilentPrompt prompt;
    BuildConversionOptions(job, c.code, out, src, in, formatFile, settings, prompt);
    return out;
}

TEST(TodaysFormats, EncodersReachTheEngineWithTheirSpeed) {
    struct Case {
        std::string item;
        std::string codec;
        std::string extOptions;
    };
    const Case cases[] = {
        {"H.265", "libx265", "preset=superfast\nx265-params=log-level=error"},
        {"AV1", "libsvtav1", "preset=10"},
        {"VP9", "libvpx-vp9", "deadline=realtime\ncpu-used=6\nrow-mt=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::optional<std::string> stored = VideoEncoderValue(c.item);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, c.codec);
        const TOutputOptions out = Build({.encoder = *stored});
        EXPECT_EQ(out.VideoCodec, c.codec);
        // The speed first; the pixel format and colour tags of the format's row follow.
        EXPECT_EQ(out.ExtOptions.substr(0, c.extOptions.size() + 1), c.extOptions + "\n");
        EXPECT_EQ(out.VideoPreset, "");
    }
    EXPECT_EQ(AudioEncoderValue("Opus"), "libopus");
    EXPECT_EQ(AudioEncoderValue("FLAC"), "libflac");  // the engine's name look-up makes it "flac"

    // H.264 at 1080p takes a speed of the built-in table; a device profile with the same keyword
    // keeps its device settings.
    EXPECT_EQ(Build({.code = 2505, .encoder = "libx264"}).VideoPreset, "libx264-veryfast");
    EXPECT_EQ(Build({.code = 2505, .encoder = "libx264"}).ExtOptions.find("preset"), std::string::npos);
    EXPECT_EQ(Build({.code = 2102, .encoder = "libx264"}).VideoPreset, "libx264-mp4");
}

TEST(Deinterlacing, InterlacedSourcesGetTheFilterFirstUnlessTurnedOffOrDv) {
    const std::string bwdif = kDeinterlaceFilter;
    struct Case {
        const char* what;
        TBuildCase build;
        std::string filters;
    };
    const Case cases[] = {
        {"progressive", {.encoder = "libx264"}, ""},
        // Today's formats take the 640x480 as a ceiling for the 3:2 picture: no bars.
        {"progressive letterboxed", {.encoder = "libx264", .zoom = "lbox"}, "pad=640:426:0:0"},
        {"interlaced", {.encoder = "libx264", .interlaced = true}, bwdif},
        {"interlaced, preference stored on", {.encoder = "libx264", .interlaced = true, .autoDeinterlace = 1}, bwdif},
        {"interlaced letterboxed", {.encoder = "libx264", .zoom = "lbox", .interlaced = true}, bwdif + ",pad=640:426:0:0"},
        {"interlaced, preference off", {.encoder = "libx264", .interlaced = true, .autoDeinterlace = 0}, ""},
        {"interlaced to DV", {.format = "dv", .encoder = "dvvideo", .interlaced = true}, ""},
        {"interlaced to HEVC", {.encoder = "libx265", .interlaced = true}, bwdif},
    };
    for (const Case& c : cases) EXPECT_EQ(Build(c.build).VideoFilters, c.filters) << c.what;
}

// ---- through quillmar-cli convert ----

using TConverted = testmedia::TCliConverted;

TConverted Convert(const std::string& source, int code, int autoDeinterlace) {
    return testmedia::ConvertWithShippedSettings(source, code, [&](TIniStore& settings) {
        if (autoDeinterlace >= 0) settings.WriteInteger(kSettingsSection, kKeyAutoDeinterlace, autoDeinterlace);
    });
}

struct TFieldCounts {
    int interlaced = 0, progressive = 0;
};

// The idet filter's verdict on each picture alone (its single-frame detection).
TFieldCounts Idet(const std::string& path) {
    std::string log;
    testmedia::Run("ffmpeg -nostdin -hide_banner -i " + testmedia::Quote(path) + " -map 0:v:0 -vf idet -f null - 2>&1",
                   &log);
    static const std::regex single(R"(Single frame detection: TFF:\s*(\d+) BFF:\s*(\d+) Progressive:\s*(\d+))");
    std::smatch m;
    TFieldCounts n;
    if (std::regex_search(log, m, single)) {
        n.interlaced = std::atoi(m[1].str().c_str()) + std::atoi(m[2].str().c_str());
        n.progressive = std::atoi(m[3].str().c_str());
    }
    return n;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 29.97 frames/s transport stream of fields converts without combing; with the preference off
// it keeps its fields, which shows the measure sees them. DV output keeps its fields either way.
TEST(Deinterlacing, InterlacedTransportStreamConvertsWithoutCombing) {
    const std::string source = testmedia::Fixture("interlaced.ts");
    const TFieldCounts in = Idet(source);
    ASSERT_GT(in.interlaced, in.progressive * 4) << "the fixture is no longer interlaced";

    const TConverted on = Convert(source, 2303, -1);
    ASSERT_EQ(on.exitCode, 0) << on.log;
    const TFieldCounts deinterlaced = Idet(on.output);
    EXPECT_GT(deinterlaced.progressive, 20);
    EXPECT_LE(deinterlaced.interlaced, 2);

    const TConverted off = Convert(source, 2303, 0);
    ASSERT_EQ(off.exitCode, 0) << off.log;
    const TFieldCounts kept = Idet(off.output);
    EXPECT_GT(kept.interlaced, kept.progressive * 4);

    const TConverted dv = Convert(source, 2308, -1);
    ASSERT_EQ(dv.exitCode, 0) << dv.log;
    const TFieldCounts dvFields = Idet(dv.output);
    EXPECT_GT(dvFields.interlaced, dvFields.progressive * 4);
}

// MPEG-4 Part 2, whose output is the same from run to run (x264's threads are not).
// Sources that do not say their field order are judged by their first pictures.
TEST(Deinterlacing, InterlacedPicturesOfAStreamWithoutFieldOrderAreFound) {
    const std::string source = testmedia::Fixture("interlaced.avi");
    EXPECT_TRUE(FirstPicturesInterlaced(source));
    EXPECT_FALSE(FirstPicturesInterlaced(testmedia::Fixture("av.avi")));  // MPEG-4 in AVI as well
    EXPECT_FALSE(FirstPicturesInterlaced(testmedia::TempDir() + "/missing.avi"));

    ASSERT_GT(Idet(source).interlaced, Idet(source).progressive * 4) << "the fixture is no longer interlaced";
    const TConverted on = Convert(source, 2302, -1);
    ASSERT_EQ(on.exitCode, 0) << on.log;
    const TFieldCounts deinterlaced = Idet(on.output);
    EXPECT_GT(deinterlaced.progressive, 20);
    EXPECT_LE(deinterlaced.interlaced, 2);
}

TEST(Deinterlacing, ProgressiveSourcesComeOutByteForByteAsWithoutIt) {
    for (const char* fixture : {"short.mp4", "film.mp4"}) {
        SCOPED_TRACE(fixture);
        const TConverted on = Convert(testmedia::Fixture(fixture), 2302, 1);
        const TConverted off = Convert(testmedia::Fixture(fixture), 2302, 0);
        ASSERT_EQ(on.exitCode, 0) << on.log;
        ASSERT_EQ(off.exitCode, 0) << off.log;
        const std::string a = Bytes(on.output), b = Bytes(off.output);
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << "outputs differ: " << a.size() << " and " << b.size() << " bytes";
    }
}

}  // namespace
