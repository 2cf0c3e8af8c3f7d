// SPDX-License-Identifier: GPL-3.0-or-later
// Every format of the catalogue converts with its default choices through "quillmar-cli convert",
// and the ffprobe tool finds in the output the container, codecs, picture and sound the format
// file promises: with the plain sources, and across the source kinds of the conversion matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/ParameterLists.h"
#include "engine/options/LegacyNames.h"
#include "support/TestMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace fs = std::filesystem;

// Names each case in test listings.
void PrintTo(const TFormatEntry& f, std::ostream* os) { *os << f.code << " " << f.name; }

namespace {

// The ffprobe name of each container by the output's extension.
const std::map<std::string, std::string> kContainerOfExtension = {
    {"mp4", "mov,mp4,m4a,3gp,3g2,mj2"}, {"m4a", "mov,mp4,m4a,3gp,3g2,mj2"}, {"mov", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"3gp", "mov,mp4,m4a,3gp,3g2,mj2"}, {"avi", "avi"},     {"wmv", "asf"},  {"wma", "asf"},
    {"mpg", "mpeg"},                    {"ts", "mpegts"},   {"flv", "flv"},  {"swf", "swf"},
    {"mkv", "matroska,webm"},           {"dv", "dv"},       {"mp3", "mp3"},  {"aac", "aac"},
    {"wav", "wav"},                     {"ogg", "ogg"},     {"ac3", "ac3"},
    {"webm", "matroska,webm"},          {"opus", "ogg"},    {"flac", "flac"},
};

// Engine encoder names whose streams ffprobe names otherwise; the rest are named alike. "flv" and
// "swf" stand for their container's own video codec.
const std::map<std::string, std::string> kCodecOfEncoder = {
    {"libx264", "h264"},     {"libxvid", "mpeg4"},  {"libmp3lame", "mp3"}, {"libvorbis", "vorbis"},
    {"libopencore_amrnb", "amr_nb"}, {"flv", "flv1"}, {"swf", "flv1"},
    {"libx265", "hevc"},     {"libsvtav1", "av1"},  {"libvpx-vp9", "vp9"}, {"libopus", "opus"},
};

std::string CodecOfEncoder(const std::string& stored) {
    const std::string engineName = TodayEncoderName(stored);
    const auto it = kCodecOfEncoder.find(engineName);
    return it == kCodecOfEncoder.end() ? engineName : it->second;
}

// The format file's default item of a list, "" when the list is not offered.
std::string DefaultItem(const TIniStore& formatFile, int code, const std::string& key) {
    const std::string section = FormatSection(code);
    const std::string list = formatFile.ReadString(section, key, "null");
    if (list == "null" || list.empty()) return "";
    const std::vector<std::string> items = SplitList(list);
    const int i = formatFile.ReadInteger(section, "i" + key, 0);
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : "";
}

double RateOf(const std::string& fraction) {
    const size_t slash = fraction.find('/');
    if (slash == std::string::npos) return std::atof(fraction.c_str());
    const double den = std::atof(fraction.c_str() + slash + 1);
    return den > 0 ? std::atof(fraction.substr(0, slash).c_str()) / den : 0;
}

// One section of ffprobe's report: a stream, or the file as a whole.
struct TProbedSection {
    std::map<std::string, std::string> keys;
    std::string Get(const std::string& k) const {
        const auto it = keys.find(k);
        return it == keys.end() ? "" : it->second;
    }
    int Int(const std::string& k) const { return std::atoi(Get(k).c_str()); }
};

struct TProbed {
    int exitCode = -1;
    TProbedSection format;
    std::vector<TProbedSection> streams;
    std::vector<const TProbedSection*> OfType(const std::string& type) const {
        std::vector<const TProbedSection*> found;
        for (const TProbedSection& s : streams)
            if (s.Get("codec_type") == type) found.push_back(&s);
        return found;
    }
};

TProbed Probe(const std::string& path) {
    std::string out;
    TProbed p;
    p.exitCode = testmedia::Run("ffprobe -v error -show_entries format=format_name,duration:stream="
                                "codec_type,codec_name,width,height,r_frame_rate,sample_rate,channels,sample_aspect_ratio "
                                "-of default " + testmedia::Quote(path),
                                &out);
    std::istringstream in(out);
    std::map<std::string, std::string>* section = nullptr;
    bool inProgram = false;  // a transport stream's programs list their streams once more
    for (std::string line; std::getline(in, line);) {
        if (line == "[PROGRAM]" || line == "[/PROGRAM]") {
            inProgram = line == "[PROGRAM]";
            section = nullptr;
        } else if (inProgram) {
            continue;
        } else if (line == "[STREAM]") {
            p.streams.emplace_back();
            section = &p.streams.back().keys;
        } else if (line == "[FORMAT]") {
            section = &p.format.keys;
        } else if (line.rfind("[/", 0) == 0) {
            section = nullptr;
        } else if (const size_t eq = line.find('='); section && eq != std::string::npos) {
            (*section)[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return p;
}

// Seconds of sound in a file's first audio stream, as decoded.
double SoundSeconds(const std::string& path, int sampleRate) {
    std::string pcm;
    testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(path) + " -map 0:a:0 -ac 1 -f s16le -", &pcm);
    return sampleRate > 0 ? static_cast<double>(pcm.size() / 2) / sampleRate : 0;
}

// Seconds from the first picture's start to the last one's end (containers disagree on a stream's
// duration; the pictures' own times do not). A picture without a duration lasts `frame` seconds.
double PictureSeconds(const std::string& path, double frame = 0) {
    std::string out;
    testmedia::Run("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,duration_time -of csv=p=0 " +
                       testmedia::Quote(path),
                   &out);
    double first = 1e9, end = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos || line.compare(0, 3, "N/A") == 0) continue;
        const double pts = std::atof(line.c_str());
        first = std::min(first, pts);
        const std::string duration = line.substr(comma + 1);
        end = std::max(end, pts + (duration.compare(0, 3, "N/A") == 0 ? frame : std::atof(duration.c_str())));
    }
    return end > first ? end - first : 0;
}

// AVI has no start times: to keep the pictures in step with a sound encoder's priming (MP3's 25 ms),
// its muxer delays every picture but the first by that much, rounded up to a whole frame, and fills
// the hole after the first with an empty chunk. The seconds of that hole, at most a frame.
double AviLeadingHole(const std::string& path, double frame) {
    std::string out;
    testmedia::Run("ffprobe -v error -select_streams v:0 -read_intervals %+#2 -show_entries packet=pts_time -of csv=p=0 " +
                       testmedia::Quote(path),
                   &out);
    std::istringstream in(out);
    double first = 0, second = 0;
    if (!(in >> first >> second)) return 0;
    return std::clamp(second - first - frame, 0.0, frame);
}

// What ffprobe finds in a source: its picture, sound and their lengths.
struct TSourceFacts {
    bool video = false, audio = false;
    int width = 0, height = 0, sampleRate = 0, channels = 0;
    int shownWidth = 0;  // the width as shown, by the pixel aspect ratio
    double videoSeconds = 0, audioSeconds = 0;
};

const TSourceFacts& FactsOf(const std::string& path) {
    static std::map<std::string, TSourceFacts> cache;
    if (const auto it = cache.find(path); it != cache.end()) return it->second;
    const TProbed p = Probe(path);
    TSourceFacts f;
    if (const auto v = p.OfType("video"); !v.empty()) {
        f.video = true;
        f.width = v[0]->Int("width");
        f.height = v[0]->Int("height");
        // Pictures stored turned by a quarter are converted upright: the size as shown.
        if (std::abs(std::atoi(testmedia::RotationOf(path).c_str())) == 90) std::swap(f.width, f.height);
        f.shownWidth = f.width;
        const std::string sar = v[0]->Get("sample_aspect_ratio");
        if (const size_t colon = sar.find(':'); colon != std::string::npos && std::atoi(sar.c_str()) > 0)
            f.shownWidth = static_cast<int>(f.width * RateOf(sar.substr(0, colon) + "/" + sar.substr(colon + 1)) / 2) * 2;
        f.videoSeconds = PictureSeconds(path);
    }
    if (const auto a = p.OfType("audio"); !a.empty()) {
        f.audio = true;
        f.sampleRate = a[0]->Int("sample_rate");
        f.channels = a[0]->Int("channels");
        f.audioSeconds = SoundSeconds(path, f.sampleRate);
    }
    return cache[path] = f;
}

// The rate an encoder takes for a wanted one: the nearest it lists.
int NearestSampleRate(const std::string& encoderName, int wanted) {
    const AVCodec* codec = avcodec_find_encoder_by_name(TodayEncoderName(encoderName).c_str());
    if (!codec || !codec->supported_samplerates) return wanted;
    int best = codec->supported_samplerates[0];
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (std::abs(*r - wanted) < std::abs(best - wanted)) best = *r;
    return best;
}

// One format of the catalogue with its default choices and one source kind (a fixture name).
struct TMatrixPair {
    TFormatEntry format;
    std::string source;
};
void PrintTo(const TMatrixPair& p, std::ostream* os) { *os << p.format.code << " " << p.format.name << " <- " << p.source; }

std::string PairName(const ::testing::TestParamInfo<TMatrixPair>& info) {
    std::string name = std::to_string(info.param.format.code) + "_" + info.param.source;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Lossy sound encoders add their delay and fill their last frame: 50 ms and that much more.
constexpr double kSoundSlack = 0.05 + 0.1;

class FormatConversion : public ::testing::TestWithParam<TMatrixPair> {};

// The pair converts through "quillmar-cli convert" and ffprobe finds in the output the container,
// codecs, picture and sound the format file promises, as long as the source within a frame or
// 50 ms; or, when the source lacks what the format needs, the conversion fails saying so.
TEST_P(FormatConversion, DefaultsGiveTheFormatsContainerCodecsAndPicture) {
    const TFormatEntry& f = GetParam().format;
    const std::string cliFolder = fs::path(testmedia::CliPath()).parent_path().string();
    const TIniStore formatFile(LocateFormatFile(cliFolder));
    const std::string section = FormatSection(f.code);
    ASSERT_TRUE(formatFile.SectionExists(section));

    const std::string videoItem = DefaultItem(formatFile, f.code, "VideoEncoder");
    const bool video = !videoItem.empty();
    const std::string source = testmedia::Fixture(GetParam().source);
    ASSERT_FALSE(source.empty());
    const TSourceFacts& in = FactsOf(source);
    const std::string extension = formatFile.ReadString(section, "FileExt", "mp4");

    // A fresh copy of the shipped settings: the format's defaults, letterboxed.
    const std::string dir = testmedia::TempDir() + "/" + std::to_string(f.code);
    fs::create_directories(dir + "/out");
    const std::string settings = dir + "/settings.ini";
    fs::copy_file(ShippedSettingsFile(cliFolder), settings);

    std::string log;
    const int rc = testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " convert --format " +
                                      std::to_string(f.code) + " --settings " + testmedia::Quote(settings) +
                                      " --output-dir " + testmedia::Quote(dir + "/out") + " " +
                                      testmedia::Quote(source),
                                  &log, true);
    // What cannot work fails with its reason, and leaves nothing behind.
    const char* lacking = !video && !in.audio ? "sound" : extension == "dv" && !in.video ? "pictures" : nullptr;
    if (lacking) {
        EXPECT_NE(rc, 0);
        EXPECT_NE(log.find(std::string("the source has no ") + lacking), std::string::npos) << log;
        EXPECT_TRUE(testmedia::FolderEntries(dir + "/out").empty());
        return;
    }
    ASSERT_EQ(rc, 0) << log;

    const std::string base = fs::path(source).stem().string();
    ASSERT_EQ(testmedia::FolderEntries(dir + "/out"), std::vector<std::string>{base + "_(new)." + extension}) << log;
    const std::string path = dir + "/out/" + base + "_(new)." + extension;
    const TProbed probed = Probe(path);
    ASSERT_EQ(probed.exitCode, 0);

    ASSERT_TRUE(kContainerOfExtension.count(extension)) << "no container known for ." << extension;
    EXPECT_EQ(probed.format.Get("format_name"), kContainerOfExtension.at(extension));

    // Sound: the source's, or a silent track where the container cannot do without.
    const auto audio = probed.OfType("audio");
    const bool soundExpected = in.audio || (in.video && formatFile.ReadString(section, "Format", "") == "psp");
    ASSERT_EQ(audio.size(), soundExpected ? 1u : 0u);
    if (soundExpected) {
        const std::optional<std::string> audioEncoder = AudioEncoderValue(DefaultItem(formatFile, f.code, "AudioEncoder"));
        ASSERT_TRUE(audioEncoder.has_value());
        EXPECT_EQ(audio[0]->Get("codec_name"), CodecOfEncoder(*audioEncoder));
        const std::string sampleRate = DefaultItem(formatFile, f.code, "SampleRate");
        EXPECT_EQ(audio[0]->Int("sample_rate"),
                  NearestSampleRate(*audioEncoder, sampleRate == kAsSource ? in.sampleRate : IntegerOfText(sampleRate)));
        const std::string channels = ChannelValue(DefaultItem(formatFile, f.code, "Channel")).value_or("?");
        if (channels != kAsSource) EXPECT_EQ(audio[0]->Int("channels"), std::atoi(channels.c_str()));
        else if (in.channels <= 2) EXPECT_EQ(audio[0]->Int("channels"), in.channels);
        else EXPECT_GE(audio[0]->Int("channels"), 1);
        // The sound lasts as long as the source's (a silent track: as the pictures).
        const double expected = in.audio ? in.audioSeconds : in.videoSeconds;
        EXPECT_NEAR(SoundSeconds(path, audio[0]->Int("sample_rate")), expected, kSoundSlack) << "sound";
    }

    const auto pictures = probed.OfType("video");
    if (!video || !in.video) {
        EXPECT_TRUE(pictures.empty());
    } else {
        ASSERT_EQ(pictures.size(), 1u);
        const TProbedSection& v = *pictures[0];
        const std::optional<std::string> videoEncoder = VideoEncoderValue(videoItem);
        ASSERT_TRUE(videoEncoder.has_value());
        EXPECT_EQ(v.Get("codec_name"), CodecOfEncoder(*videoEncoder));

        const TFrameSizeCheck size = CheckFrameSizeText(DefaultItem(formatFile, f.code, "VideoSize"));
        const bool asSource = size.kind == TFrameSizeCheck::fkAsSource;
        int width = asSource ? in.width : size.width, height = asSource ? in.height : size.height;
        // Today's formats take their size as a ceiling: a smaller picture keeps its size as shown.
        if (!asSource && f.category == kTodaysFormatsCategory) {
            const double scale = std::min({1.0, double(size.width) / in.shownWidth, double(size.height) / in.height});
            width = static_cast<int>(in.shownWidth * scale / 2 + 1e-6) * 2;
            height = static_cast<int>(in.height * scale / 2 + 1e-6) * 2;
        }
        EXPECT_EQ(v.Int("width"), width);
        EXPECT_EQ(v.Int("height"), height);

        const std::string rateItem = DefaultItem(formatFile, f.code, "FrameRate");
        const double rate = rateItem == kAsSource ? RateOf(v.Get("r_frame_rate")) : std::atof(rateItem.c_str());
        EXPECT_NEAR(RateOf(v.Get("r_frame_rate")), rate, rate * 0.001) << v.Get("r_frame_rate");
        // The pictures last as long as the source's, within a frame or 50 ms; at a lower rate than
        // the source's, the frame-rate sync may run up to 1.1 frames ahead (as the ffmpeg tool's).
        // The delay AVI's muxer adds for the sound's priming is no picture of the source's.
        const double hole = extension == "avi" && soundExpected ? AviLeadingHole(path, 1 / rate) : 0;
        EXPECT_NEAR(PictureSeconds(path, 1 / rate) - hole, in.videoSeconds, std::max(2 / rate, 0.05) + 0.001)
            << "pictures";
    }
}

// Every format with the plain 1 s sources: a video and sound clip, or sound alone.
std::vector<TMatrixPair> CataloguePairs() {
    std::vector<TMatrixPair> pairs;
    const TIniStore formatFile(LocateFormatFile(fs::path(testmedia::CliPath()).parent_path().string()));
    for (const TFormatEntry& f : AllFormats())
        pairs.push_back({f, DefaultItem(formatFile, f.code, "VideoEncoder").empty() ? "short.wav" : "short.mp4"});
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FormatConversion, ::testing::ValuesIn(CataloguePairs()), PairName);

// The source kinds of the conversion matrix (see TestMedia.h).
const std::vector<std::string> kSourceKinds = {
    "rate15.avi", "film.mp4",     "vfr.mkv",    "interlaced.ts", "silent.mp4",     "sound.m4a",
    "6ch.mkv",    "mono8k.wav",   "hires.flac", "odd321.mp4",    "h264_10bit.mkv", "h264_422.mkv",
    "pal8.mov",   "qtrle.mov",    "cinepak.avi", "anamorphic.mp4", "rotated.mp4",   "h720.mp4",
    "av.avi"};

// Every format with every source kind when QUILLMAR_FULL_MATRIX is set (scripts/format_matrix.sh);
// otherwise a spread: each source kind with one format, each far from the last in the catalogue,
// and the pairs that once failed.
std::vector<TMatrixPair> MatrixPairs() {
    const auto formats = AllFormats();
    std::vector<TMatrixPair> pairs;
    if (std::getenv("QUILLMAR_FULL_MATRIX")) {
        for (const TFormatEntry& f : formats)
            for (const std::string& s : kSourceKinds) pairs.push_back({f, s});
        return pairs;
    }
    for (size_t i = 0; i < kSourceKinds.size(); ++i) pairs.push_back({formats[(i * 37) % formats.size()], kSourceKinds[i]});
    for (const auto& [code, source] : std::vector<std::pair<int, std::string>>{
             {2308, "h720.mp4"}, {2308, "av.avi"}, {2309, "av.avi"}, {2308, "vfr.mkv"}, {403, "silent.mp4"}, {2400, "silent.mp4"},
             {1004, "av.avi"}})
        pairs.push_back({*FindFormatByCode(code), source});
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Matrix, FormatConversion, ::testing::ValuesIn(MatrixPairs()), PairName);

// Today's formats with a 1080p source and sources of odd kinds: a film rate, 5.1 sound, mono
// sound alone. Their encoders are slow at large sizes, so the sources are short.
std::vector<TMatrixPair> TodaysPairs() {
    std::vector<TMatrixPair> pairs;
    for (const TFormatEntry& f : AllFormats()) {
        if (f.category != kTodaysFormatsCategory) continue;
        for (const char* source : {"h1080.mp4", "film.mp4", "6ch.mkv", "mono8k.wav"}) pairs.push_back({f, source});
    }
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Todays, FormatConversion, ::testing::ValuesIn(TodaysPairs()), PairName);

std::string PixelFormatOf(const std::string& path) {
    std::string out;
    testmedia::Run("ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 " +
                       testmedia::Quote(path),
                   &out);
    return out.substr(0, out.find_first_of("\r\n"));
}

// HEVC, AV1 and VP9 keep the ten bits of a 10-bit source; H.264 at 1080p gives the 8-bit 4:2:0
// that browsers and players decode.
TEST(TodaysFormats, TenBitSourcesKeepTenBitsWhereTheFormatAllows) {
    const std::string cli = testmedia::Quote(testmedia::CliPath());
    const std::string source = testmedia::Fixture("h264_10bit.mkv");
    ASSERT_EQ(PixelFormatOf(source), "yuv420p10le");
    const std::string cliFolder = fs::path(testmedia::CliPath()).parent_path().string();
    for (const int code : {2500, 2502, 2504, 2505}) {
        SCOPED_TRACE(code);
        const std::string dir = testmedia::TempDir();
        const std::string settings = dir + "/settings.ini";
        fs::copy_file(ShippedSettingsFile(cliFolder), settings);
        // The source's size: the point is the depth, and small pictures keep the test quick.
        TIniStore(settings).WriteString(FormatSection(code), "paraVideoSize", kAsSource);
        std::string log;
        ASSERT_EQ(testmedia::Run(cli + " convert --format " + std::to_string(code) + " --settings " +
                                     testmedia::Quote(settings) + " --output-dir " + testmedia::Quote(dir) + " " +
                                     testmedia::Quote(source),
                                 &log, true),
                  0)
            << log;
        const auto outputs = testmedia::FolderEntries(dir);
        const auto it = std::find_if(outputs.begin(), outputs.end(), [](auto& n) { return n.find("_(new)") != std::string::npos; });
        ASSERT_NE(it, outputs.end());
        EXPECT_EQ(PixelFormatOf(dir + "/" + *it), code == 2505 ? "yuv420p" : "yuv420p10le");
    }
}

}  // namespace
