// SPDX-License-Identifier: GPL-3.0-or-later
// Formats keep their promise: awkward sources (10-bit, 4:2:2, 4:4:4, HDR, anamorphic, odd sizes,
// 5.1, sound alone, turned phone video) convert through "quillmar-cli convert" into files that
// "quillmar-cli check" finds within their format's target row; the device cases are checked with
// ffprobe too, so the verifier is not the only judge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ConversionOptions.h"
#include "app/FormatCatalogue.h"
#include "app/FormatTargets.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/ParameterLists.h"
#include "engine/options/LegacyNames.h"
#include "support/CliConvert.h"
#include "support/TestMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace fs = std::filesystem;

namespace {

// ---- sources ----

const char* const kSound = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 -c:a aac";

std::string Picture(const std::string& size, const std::string& codec) {
    return "-f lavfi -i testsrc2=size=" + size + ":rate=25:duration=1 " + kSound + " -c:v " + codec;
}

// Sources made once per build tree; each is 1 s with stereo sound unless said otherwise.
std::string Source(const std::string& name) {
    static const std::map<std::string, std::string> recipes = {
        {"p10_420.mkv", Picture("320x240", "libx264 -preset ultrafast -pix_fmt yuv420p10le")},
        {"p10_422.mkv", Picture("320x240", "libx264 -preset ultrafast -pix_fmt yuv422p10le")},
        {"p444.mkv", Picture("320x240", "libx264 -preset ultrafast -pix_fmt yuv444p")},
        {"hdr_pq.mkv", Picture("320x240", "libx264 -preset ultrafast -pix_fmt yuv420p10le -color_primaries bt2020 "
                                          "-color_trc smpte2084 -colorspace bt2020nc -color_range tv")},
        {"hdr_hlg.mkv", Picture("320x240", "libx264 -preset ultrafast -pix_fmt yuv420p10le -color_primaries bt2020 "
                                           "-color_trc arib-std-b67 -colorspace bt2020nc -color_range tv")},
        // DVD/DV pictures shown as 16:9.
        {"pal_anamorphic.mp4", Picture("720x576", "libx264 -preset ultrafast -pix_fmt yuv420p -vf setsar=64/45")},
        {"ntsc_anamorphic.mkv", Picture("720x480", "libx264 -preset ultrafast -pix_fmt yuv420p -vf setsar=32/27")},
        {"clip405.mp4", Picture("720x405", "libx264 -preset ultrafast -pix_fmt yuv420p")},
    };
    const auto it = recipes.find(name);
    return it != recipes.end() ? testmedia::GeneratedOnce(name, it->second) : testmedia::Fixture(name);
}

// ---- conversion and reading back ----

using TConverted = testmedia::TCliConverted;

// Converts with the shipped settings of the format, some of them replaced.
TConverted Convert(const std::string& source, int code, const std::map<std::string, std::string>& keys = {}) {
    return testmedia::ConvertWithShippedSettings(source, code, [&](TIniStore& settings) {
        for (const auto& [key, value] : keys) settings.WriteString(FormatSection(code), key, value);
    });
}

// "quillmar-cli check": its exit status and lines.
struct TChecked {
    int exitCode = -1;
    std::string lines;
};

TChecked Check(int code, const std::string& file) {
    TChecked c;
    c.exitCode = testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " check --format " + std::to_string(code) +
                                    " " + testmedia::Quote(file),
                                &c.lines, true);
    return c;
}

// ffprobe's key=value lines of the first video stream.
std::map<std::string, std::string> VideoFacts(const std::string& path) {
    std::string out;
    testmedia::Run("ffprobe -v error -select_streams v:0 -show_entries stream=profile,level,pix_fmt,width,height,"
                   "has_b_frames,color_primaries,color_transfer,color_space,sample_aspect_ratio -of default=nw=1 " +
                       testmedia::Quote(path),
                   &out);
    std::map<std::string, std::string> facts;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
    return facts;
}

int Int(const std::map<std::string, std::string>& facts, const std::string& key) {
    const auto it = facts.find(key);
    return it == facts.end() ? -1 : std::atoi(it->second.c_str());
}

// Converts, expects success and a file that passes the check; the file's video facts.
std::map<std::string, std::string> ConvertChecked(const std::string& source, int code,
                                                  const std::map<std::string, std::string>& keys = {}) {
    const TConverted c = Convert(Source(source), code, keys);
    EXPECT_EQ(c.exitCode, 0) << c.log;
    EXPECT_FALSE(c.output.empty()) << c.log;
    if (c.output.empty()) return {};
    const TChecked checked = Check(code, c.output);
    EXPECT_EQ(checked.exitCode, 0) << checked.lines;
    return VideoFacts(c.output);
}

// ---- the table ----

std::string CodecOfEngineEncoder(const std::string& engineName) {
    const AVCodec* c = avcodec_find_encoder_by_name(engineName.c_str());
    return c ? avcodec_get_name(c->id) : engineName;
}

// Every catalogue format has one row, and its row names every codec the format offers: the
// encoders of the format file's lists make what the device plays.
TEST(FormatTargets, EveryFormatHasARowThatHoldsWhatItOffers) {
    const TIniStore formatFile(LocateFormatFile(fs::path(testmedia::CliPath()).parent_path().string()));
    ASSERT_EQ(FormatTargets().size(), AllFormats().size());
    // The names the engine's look-up gives some stored values.
    const std::map<std::string, std::string> engineNames = {
        {"flv", "flv"}, {"swf", "flv"}, {"libfaac", "aac"}, {"libvorbis", "libvorbis"}, {"libflac", "flac"},
        {"wmv3", "wmv2"}};
    auto engineName = [&](const std::string& stored) {
        const std::string today = TodayEncoderName(stored);
        const auto it = engineNames.find(today);
        return it == engineNames.end() ? today : it->second;
    };
    for (const TFormatEntry& f : AllFormats()) {
        SCOPED_TRACE(f.code);
        const TFormatTarget* t = FormatTargetOf(f.code);
        ASSERT_NE(t, nullptr);
        const std::string section = FormatSection(f.code);
        const std::string videoList = formatFile.ReadString(section, "VideoEncoder", "null");
        if (videoList != "null") {
            for (const std::string& item : SplitList(videoList)) {
                if (auto v = VideoEncoderValue(item)) {
                    EXPECT_TRUE(ListHas(t->video.codecs, CodecOfEngineEncoder(engineName(*v)))) << item;
                }
            }
        }
        for (const std::string& item : SplitList(formatFile.ReadString(section, "AudioEncoder", "null"))) {
            if (auto a = AudioEncoderValue(item)) {
                EXPECT_TRUE(ListHas(t->audio.codecs, CodecOfEngineEncoder(engineName(*a)))) << item;
            }
        }
        // The format's default picture fits its device.
        const std::vector<std::string> sizes = SplitList(formatFile.ReadString(section, "VideoSize", "as source"));
        const size_t chosen = static_cast<size_t>(formatFile.ReadInteger(section, "iVideoSize", 0));
        const TFrameSizeCheck size = CheckFrameSizeText(chosen < sizes.size() ? sizes[chosen] : "");
        if (size.kind == TFrameSizeCheck::fkValid && !t->video.codecs.empty()) {
            EXPECT_LE(size.width, t->video.maxWidth);
            EXPECT_LE(size.height, t->video.maxHeight);
        }
        if (t->video.profile != TH264Profile::None) {
            EXPECT_NE(H264LevelLimits(t->video.level), nullptr);
        }
    }
}

TEST(FormatTargets, H264LevelsHoldTheirPicturesAndRates) {
    struct Case {
        int width, height;
        double fps;
        int level;
    };
    const Case cases[] = {{176, 144, 15, 10},  {176, 144, 30, 11},  {320, 240, 30, 13},  {320, 240, 29.97, 13}, {640, 480, 30, 30},
                          {720, 480, 30, 30},  {720, 576, 25, 30},  {800, 480, 30, 31},    {1280, 720, 30, 31},
                          {1280, 720, 60, 32}, {1920, 1080, 30, 40}, {1920, 1080, 60, 42}, {3840, 2160, 30, 51},
                          {8192, 8192, 60, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(H264LevelFor(c.width, c.height, c.fps), c.level) << c.width << "x" << c.height << "@" << c.fps;
    EXPECT_EQ(H264MaxRefs(31, 1280, 720), 5);
    EXPECT_EQ(H264LevelMaxKbps(41, TH264Profile::High), 62500);
    EXPECT_EQ(H264LevelMaxKbps(41, TH264Profile::Main), 50000);
}

// ---- sizes in the options builder ----

struct TSilentPrompt : IUserPrompt {
    void ShowMessage(const std::string&) override {}
    void ShowMessageBox(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
};

TOutputOptions BuildFor(int code, const std::string& encoder, const std::string& size, const std::string& zoom,
                        const TSourceFacts& src) {
    const std::string dir = testmedia::TempDir();
    TIniStore formatFile(dir + "/format.ini");
    TIniStore settings(dir + "/settings.ini");
    formatFile.WriteString(FormatSection(code), "Format", "mp4");
    settings.WriteString(FormatSection(code), "paraVideoEncoder", encoder);
    settings.WriteString(FormatSection(code), "paraVideoSize", size);
    TlvFilesRecord job;
    job.SourceFile = "/in/x.mp4";
    job.Zoom = zoom;
    TOutputOptions out;
    TInputOptions in;
    InitOutputOptions(out);
    InitInputOptions(in);
    TSilentPrompt prompt;
    BuildConversionOptions(job, code, out, src, in, formatFile, settings, prompt);
    return out;
}

// Sizes start from the picture as shown; a device's ceiling keeps the aspect of what is scaled
// into it; today's formats never enlarge.
TEST(FormatTargetOptions, SizesFollowTheDisplayAspectAndTheCeilings) {
    TSourceFacts pal{true, 720, 576, 4000000};
    pal.SarNum = 64, pal.SarDen = 45;
    const TSourceFacts hd{true, 1280, 720, 4000000};
    struct Case {
        const char* what;
        int code;
        std::string size, zoom;
        TSourceFacts src;
        std::string frameSize, aspect, filters;
        int cropLeft;
    };
    const Case cases[] = {
        {"16:9 PAL letterboxed for the iPod", 0, "320x240", "lbox", pal, "320x180", "320:180", "pad=320:240:0:30", 0},
        {"16:9 PAL panned to 4:3 cuts the sides", 0, "320x240", "pan", pal, "320x240", "320:240", "", 90},
        {"16:9 PAL at its size keeps its shape", 2302, kAsSource, "lbox", pal, "720x576", "16:9", "pad=720:576:0:0", 0},
        {"16:9 PAL to HEVC in square pixels", 2500, "1920x1080", "full", pal, "1024x576", "1024:576", "", 0},
        {"720p to HEVC at 854x480 shrinks", 2500, "854x480", "full", hd, "852x480", "852:480", "", 0},
        {"a typed HD size for the iPod fits its screen", 0, "1920x1080", "full", hd, "640x360", "640:360", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TOutputOptions out = BuildFor(c.code, c.code == 2500 ? "libx265" : "mpeg4", c.size, c.zoom, c.src);
        EXPECT_EQ(out.FrameSize, c.frameSize);
        EXPECT_EQ(out.FrameAspectRatio, c.aspect);
        EXPECT_EQ(out.VideoFilters, c.filters);
        EXPECT_EQ(out.CropLeft, c.cropLeft);
        EXPECT_EQ(out.CropRight, c.cropLeft);
    }
}

// ---- the device cases ----

bool IsBaseline(const std::string& profile) { return profile == "Baseline" || profile == "Constrained Baseline"; }

TEST(FormatPromise, IPodH264IsBaselineAt8Bit420FromEverySource) {
    for (const char* source : {"av.mp4", "p10_422.mkv", "p444.mkv"}) {
        SCOPED_TRACE(source);
        const auto v = ConvertChecked(source, 1);
        EXPECT_TRUE(IsBaseline(v.at("profile"))) << v.at("profile");
        EXPECT_LE(Int(v, "level"), 30);
        EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
        EXPECT_EQ(Int(v, "has_b_frames"), 0);
    }
}

TEST(FormatPromise, PspH264IsMainOrBaselineAtLevel3) {
    for (const char* source : {"p10_420.mkv", "p10_422.mkv"}) {
        SCOPED_TRACE(source);
        const auto v = ConvertChecked(source, 403);
        EXPECT_TRUE(v.at("profile") == "Main" || IsBaseline(v.at("profile"))) << v.at("profile");
        EXPECT_LE(Int(v, "level"), 30);
        EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
    }
}

TEST(FormatPromise, Apple720pDeclaresALevelThatHolds1280x720AtItsRate) {
    const auto v = ConvertChecked("av.mp4", 205);
    EXPECT_EQ(Int(v, "width"), 1280);
    EXPECT_EQ(Int(v, "height"), 720);
    EXPECT_EQ(Int(v, "level"), 31);  // 1280x720 at 29.97 needs 3.1; the Apple TV takes no more
    EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
}

TEST(FormatPromise, FullHdH264From10BitIs8Bit420) {
    const auto v = ConvertChecked("p10_420.mkv", 2505);
    EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
    EXPECT_EQ(v.at("profile"), "High");
}

// Rows that offer MJPEG besides: JPEG-range 4:2:2 is MJPEG's, H.264 gets 8-bit 4:2:0 from a 10-bit
// 4:2:2 source (x264 refused the 4:2:2 it was given).
TEST(FormatPromise, OtherEncodersOfAnMjpegRowGet420) {
    for (const int code : {2103, 2304}) {
        SCOPED_TRACE(code);
        const auto v = ConvertChecked("p10_422.mkv", code, {{"paraVideoEncoder", "libx264"}});
        EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
    }
}

// A music file's cover picture has no picture rate to tell an MPEG-2 disc target's norm by: the
// rate the format gives it does (the norm's detection failed with "frame_rate is invalid.").
TEST(FormatPromise, ACoverPictureTakesTheNormOfTheFormatsRate) {
    for (const int code : {2107, 2108}) {
        SCOPED_TRACE(code);
        ConvertChecked("cover.mp3", code);
    }
    const auto dvd = ConvertChecked("cover.mp3", 2301);
    EXPECT_EQ(dvd.at("width") + "x" + dvd.at("height"), "720x480") << "29.97 pictures a second are NTSC's";
}

// ---- HDR ----

// PSNR of `a` against `b` over the luma and chroma of every picture, a scaled to b's size, the
// pictures paired by their order (the containers start them at different times).
double Psnr(const std::string& a, const std::string& b) {
    std::string log;
    testmedia::Run("ffmpeg -nostdin -hide_banner -i " + testmedia::Quote(a) + " -i " + testmedia::Quote(b) +
                       " -lavfi \"[0:v][1:v]scale2ref[main][ref];[main]setpts=N/TB[m];[ref]setpts=N/TB[r];[m][r]psnr\""
                       " -f null - 2>&1",
                   &log);
    static const std::regex average(R"(average:([0-9.]+|inf))");
    std::smatch m;
    if (!std::regex_search(log, m, average)) return -1;
    return m[1] == "inf" ? 99 : std::atof(m[1].str().c_str());
}

// PQ and HLG sources to H.264 MP4: 8-bit 4:2:0 tagged BT.709, whose pictures match the ffmpeg
// tool's tone-mapping with the same zscale/tonemap chain within 30 dB PSNR (the same pictures
// without tone-mapping, only made 8-bit, stay far below that).
TEST(FormatPromise, HdrToH264IsToneMappedToBt709) {
    const std::string chainPq =
        "zscale=tin=smpte2084:pin=bt2020:min=bt2020nc:rin=tv:t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
        "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p";
    for (const char* source : {"hdr_pq.mkv", "hdr_hlg.mkv"}) {
        SCOPED_TRACE(source);
        const TConverted c = Convert(Source(source), 2303, {{"paraVideoSize", kAsSource}});
        ASSERT_EQ(c.exitCode, 0) << c.log;
        const TChecked checked = Check(2303, c.output);
        EXPECT_EQ(checked.exitCode, 0) << checked.lines;
        const auto v = VideoFacts(c.output);
        EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
        EXPECT_EQ(v.at("color_primaries"), "bt709");
        EXPECT_EQ(v.at("color_transfer"), "bt709");
        EXPECT_EQ(v.at("color_space"), "bt709");

        std::string chain = chainPq;
        if (std::string(source) == "hdr_hlg.mkv") chain.replace(chain.find("smpte2084"), 9, "arib-std-b67");
        const std::string dir = testmedia::TempDir();
        const std::string reference = dir + "/reference.mkv", untouched = dir + "/untouched.mkv";
        ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(Source(source)) + " -vf " + chain +
                                 " -c:v ffv1 " + testmedia::Quote(reference)),
                  0);
        ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(Source(source)) +
                                 " -vf format=yuv420p -c:v ffv1 " + testmedia::Quote(untouched)),
                  0);
        const double toneMapped = Psnr(c.output, reference);
        EXPECT_GE(toneMapped, 30.0);
        EXPECT_LT(Psnr(untouched, reference), toneMapped - 5) << "the pictures do not show the tone-mapping";
    }
}

TEST(FormatPromise, HdrStaysHdrWhereTheRowAllowsIt) {
    const auto v = ConvertChecked("hdr_pq.mkv", 2501);
    EXPECT_EQ(v.at("pix_fmt"), "yuv420p10le");
    EXPECT_EQ(v.at("color_primaries"), "bt2020");
    EXPECT_EQ(v.at("color_transfer"), "smpte2084");
    EXPECT_EQ(v.at("color_space"), "bt2020nc");
}

// ---- sizes ----

// The picture inside the black bars, as the cropdetect filter finds it: "WxH".
std::string InnerPicture(const std::string& path) {
    std::string log;
    testmedia::Run("ffmpeg -nostdin -hide_banner -i " + testmedia::Quote(path) +
                       " -map 0:v:0 -vf cropdetect=limit=24:round=2:reset=0 -f null - 2>&1",
                   &log);
    static const std::regex crop(R"(crop=(\d+):(\d+):)");
    std::string last;
    for (std::sregex_iterator it(log.begin(), log.end(), crop), end; it != end; ++it)
        last = (*it)[1].str() + "x" + (*it)[2].str();
    return last;
}

TEST(FormatPromise, AnamorphicSourcesStartFromTheirDisplayAspect) {
    for (const char* source : {"pal_anamorphic.mp4", "ntsc_anamorphic.mkv"}) {
        SCOPED_TRACE(source);
        // Letterboxed into the iPod's 320x240: a 16:9 picture, 320x180, with bars above and below.
        const TConverted ipod = Convert(Source(source), 0);
        ASSERT_EQ(ipod.exitCode, 0) << ipod.log;
        EXPECT_EQ(InnerPicture(ipod.output), "320x180");
        // At the source's size: the stored pixels with their shape kept.
        const auto kept = ConvertChecked(source, 2302, {{"paraVideoSize", kAsSource}});
        const std::string sar = std::string(source) == "pal_anamorphic.mp4" ? "64:45" : "32:27";
        EXPECT_EQ(kept.at("sample_aspect_ratio"), sar);
    }
    // Today's formats take the picture as shown, in square pixels.
    const auto hevc = ConvertChecked("pal_anamorphic.mp4", 2500);
    EXPECT_EQ(Int(hevc, "width"), 1024);
    EXPECT_EQ(Int(hevc, "height"), 576);
}

TEST(FormatPromise, TodaysFormatsKeepSmallerPicturesAndShrinkLargerOnes) {
    const auto small = ConvertChecked("clip405.mp4", 2504);
    EXPECT_EQ(Int(small, "width"), 720);
    EXPECT_EQ(Int(small, "height"), 404);
    const auto large = ConvertChecked("h1080.mp4", 2500, {{"paraVideoSize", "854x480"}});
    EXPECT_EQ(Int(large, "width"), 852);
    EXPECT_EQ(Int(large, "height"), 480);
}

// ---- the matrix ----

const std::vector<std::string> kAwkwardSources = {
    "p10_420.mkv",        "p10_422.mkv",         "p444.mkv",  "odd321.mp4",  "hdr_pq.mkv", "hdr_hlg.mkv",
    "pal_anamorphic.mp4", "ntsc_anamorphic.mkv", "6ch.mkv",   "audio.wav",   "rotated.mp4", "vfr.mkv",
    "cover.mp3"};

struct TPair {
    int code;
    std::string source;
};
void PrintTo(const TPair& p, std::ostream* os) { *os << p.code << " <- " << p.source; }

std::string PairName(const ::testing::TestParamInfo<TPair>& info) {
    std::string name = std::to_string(info.param.code) + "_" + info.param.source;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// All 123 formats with QUILLMAR_FULL_MATRIX (scripts/format_matrix.sh); otherwise four formats a
// run, a different four each day (QUILLMAR_MATRIX_SEED picks others), with every source.
std::vector<TPair> Pairs() {
    const auto formats = AllFormats();
    std::vector<int> codes;
    if (std::getenv("QUILLMAR_FULL_MATRIX")) {
        for (const TFormatEntry& f : formats) codes.push_back(f.code);
    } else {
        const char* seed = std::getenv("QUILLMAR_MATRIX_SEED");
        const size_t start = seed ? std::strtoul(seed, nullptr, 10) : static_cast<size_t>(std::time(nullptr) / 86400);
        for (size_t i = 0; i < 4; ++i) codes.push_back(formats[(start * 4 + i * 31) % formats.size()].code);
    }
    std::vector<TPair> pairs;
    for (int code : codes)
        for (const std::string& s : kAwkwardSources) pairs.push_back({code, s});
    return pairs;
}

class FormatMatrix : public ::testing::TestWithParam<TPair> {};

// Each pair converts and passes the check; a source without what the format needs (no sound for
// a sound format, no pictures for DV) fails saying so.
TEST_P(FormatMatrix, OutputMeetsItsFormatsRow) {
    const TPair& p = GetParam();
    const TConverted c = Convert(Source(p.source), p.code);
    if (c.exitCode != 0 && c.log.find("the source has no ") != std::string::npos) {
        EXPECT_TRUE(c.output.empty());
        return;
    }
    ASSERT_EQ(c.exitCode, 0) << c.log;
    ASSERT_FALSE(c.output.empty());
    const TChecked checked = Check(p.code, c.output);
    EXPECT_EQ(checked.exitCode, 0) << checked.lines;
}

INSTANTIATE_TEST_SUITE_P(Sampled, FormatMatrix, ::testing::ValuesIn(Pairs()), PairName);

// The verifier says what is wrong: a High 10 H.264 file at 1280x720 is no iPod file.
TEST(FormatVerifier, NamesEachBrokenRule) {
    const std::string file = testmedia::GeneratedOnce(
        "high10_720p.mp4", "-f lavfi -i testsrc2=size=1280x720:rate=30:duration=0.3 -c:v libx264 -preset ultrafast "
                           "-pix_fmt yuv420p10le -bf 2");
    const TChecked c = Check(1, file);
    EXPECT_EQ(c.exitCode, 1);
    for (const char* rule : {"H.264 profile High 10 is above the device's baseline", "picture 1280x720 is larger",
                             "pixel format yuv420p10le is not one the device takes", "B-pictures"})
        EXPECT_NE(c.lines.find(rule), std::string::npos) << rule << "\n" << c.lines;
    // Lossless noise: far more than the iPod's buffer takes in.
    const std::string burst = testmedia::GeneratedOnce(
        "noise_qvga.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 -vf noise=alls=80:allf=t+u "
                           "-c:v libx264 -preset ultrafast -qp 0");
    const TChecked b = Check(1, burst);
    EXPECT_NE(b.lines.find("overruns the device's 2500 kbit/s"), std::string::npos) << b.lines;
    EXPECT_EQ(Check(1, testmedia::Fixture("random.bin")).exitCode, 1);
    EXPECT_EQ(Check(99, file).exitCode, 2);
}

}  // namespace
