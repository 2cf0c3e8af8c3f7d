// SPDX-License-Identifier: GPL-3.0-or-later
// The output format catalogue, the shipped format file and initial settings, and
// "quillmar-cli formats".
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/FormatCatalogue.h"
#include "app/IniStore.h"
#include "app/ParameterLists.h"
#include "engine/options/LegacyNames.h"
#include "support/TestMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/parseutils.h>
}

namespace fs = std::filesystem;

namespace {

// The committed data files. The copies beside the built program may have been written to by
// runs of the program (the settings file there is live), so they are not what is checked.
std::string DataFile(const char* name) { return testmedia::SourceDataFile(name); }

// Each char is cast to unsigned char first, because a negative value passed to std::tolower is
// undefined.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The extension a display name announces: "(*.mp4)" gives "mp4".
std::string ExtensionInName(std::string_view name) {
    // rfind takes the last "(*." and the last ')'. In "H.264 Full HD (1920 x 1080) (*.mp4)" the
    // size bracket is therefore passed over and "mp4" is returned.
    const size_t open = name.rfind("(*.");
    const size_t close = name.rfind(')');
    // A name without "(*.", without ')', or with ')' before "(*." has no extension and gives "".
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return "";
    return std::string(name.substr(open + 3, close - open - 3));
}

// Each of these keys has a list value and a matching "i"-prefixed key that holds the index of the
// default item.
const char* const kListKeys[] = {"VideoSize", "VideoBitRate", "FrameRate", "VideoEncoder", "AudioBitRate",
                                 "SampleRate", "AudioEncoder", "Channel", "Volume"};
// These keys must be present exactly in the formats that offer libx264.
const char* const kH264Keys[] = {"paraBitExact", "paraMaxBitrate", "paraBufferSize", "paraLevel",
                                 "paraQscale", "paraGop", "paraCoder"};

// Engine video codec names the options builder hands on; any other stored value leaves the
// choice to the output container.
const std::set<std::string> kPassedVideoCodecs = {
    "mpeg4", "libxvid", "mpeg1video", "mpeg2video", "msmpeg4", "msmpeg4v1", "msmpeg4v2", "huffyuv", "dvvideo", "rawvideo",
    "h263p", "h263", "rv10", "rv20", "ljpeg", "mjpeg", "svq1", "zlib", "wmv1", "wmv2", "libx264",
    "libx265", "libsvtav1", "libvpx-vp9"};
// Container keywords the options builder hands on; otherwise the extension decides.
const std::set<std::string> kPassedContainers = {"ipod", "3gp", "3g2", "avi", "psp", "mov", "vcd", "flv", "mpegts", "vob"};

struct TFormatData {
    int code;
    std::string name;
    std::map<std::string, std::string> keys;  // as read through the store
    // The stored word "null" stands for an empty list; any other value is split into its items.
    std::vector<std::string> List(const char* key) const {
        const std::string v = keys.at(key);
        return v == "null" ? std::vector<std::string>{} : SplitList(v);
    }
    std::string DefaultItem(const char* key) const {
        const std::vector<std::string> items = List(key);
        // stoi reads the i-key, and at() throws if the index lies outside the list.
        const int i = std::stoi(keys.at(std::string("i") + key));
        return items.at(static_cast<size_t>(i));
    }
};

// The format file's sections in catalogue order, read once.
const std::vector<TFormatData>& Formats() {
    // Built once on first use and kept for the whole run; the sections are read in AllFormats
    // order.
    static const std::vector<TFormatData> formats = [] {
        std::vector<TFormatData> all;
        const TIniStore file(DataFile("quillmarformat.ini"));
        for (const TFormatEntry& f : AllFormats()) {
            TFormatData d{f.code, std::string(f.name), {}};
            for (const auto& [k, v] : file.ReadSectionValues(FormatSection(f.code))) d.keys[k] = v;
            all.push_back(std::move(d));
        }
        return all;
    }();
    return formats;
}

std::map<std::string, std::string> AsMap(const std::vector<std::pair<std::string, std::string>>& values) {
    return {values.begin(), values.end()};
}

// A Format keyword among kPassedContainers picks the muxer by name; any other keyword lets the
// muxer be guessed from a file named "out.<FileExt>".
const AVOutputFormat* MuxerOf(const TFormatData& f) {
    const std::string keyword = Lower(f.keys.at("Format"));
    if (kPassedContainers.count(keyword)) return av_guess_format(keyword.c_str(), nullptr, nullptr);
    return av_guess_format(nullptr, ("out." + f.keys.at("FileExt")).c_str(), nullptr);
}

// The encoder a stored video value ends up with: its own, or the container's default for the
// words that stand for a container ("wmv3" is neither here: nothing encodes it).
const AVCodec* VideoEncoderFor(const std::string& stored, const AVOutputFormat* muxer) {
    // Known engine codec names are first mapped to their current encoder names through
    // TodayEncoderName.
    if (kPassedVideoCodecs.count(stored)) return avcodec_find_encoder_by_name(TodayEncoderName(stored).c_str());
    const std::set<std::string> containerWords = {"3gp", "3g2", "mov", "flv", "swf"};
    // Any other value yields nullptr, which the codec test turns into a failure.
    if (!containerWords.count(stored)) return nullptr;
    // A container word stands for that muxer's default video codec.
    return avcodec_find_encoder(muxer->video_codec);
}

// Every stored audio value is passed through TodayEncoderName before the encoder is looked up.
const AVCodec* AudioEncoderFor(const std::string& stored) {
    return avcodec_find_encoder_by_name(TodayEncoderName(stored).c_str());
}

}  // namespace

TEST(FormatCatalogue, CategoriesFormatsAndCodes) {
    const auto categories = FormatCategories();
    ASSERT_EQ(categories.size(), 26u);
    const size_t perCategory[] = {9, 5, 6, 1, 5, 4, 3, 3, 7, 7, 10, 3, 3, 2, 6, 1, 1, 8, 1, 2, 1, 9, 1, 10, 7, 8};
    for (size_t i = 0; i < categories.size(); ++i) {
        EXPECT_EQ(categories[i].index, static_cast<int>(i));
        EXPECT_EQ(categories[i].formats.size(), perCategory[i]) << categories[i].caption;
    }
    EXPECT_EQ(categories[13].caption, "Nitendeo WII");
    EXPECT_EQ(categories[24].caption, "General Audio formates");
    EXPECT_EQ(categories[25].caption, "Today's formats");

    const auto all = AllFormats();
    ASSERT_EQ(all.size(), 123u);
    std::set<int> codes;
    std::set<std::string> lowerNames;
    for (const TFormatEntry& f : all) {
        // code = category × 100 + position with position below 10, so each code names one slot:
        // 403 is category 4, position 3, and 2505 is category 25, position 5.
        EXPECT_EQ(f.code, f.category * 100 + f.position);
        EXPECT_LT(f.position, 10);
        EXPECT_EQ(categories[static_cast<size_t>(f.category)].formats[static_cast<size_t>(f.position)], f.name);
        codes.insert(f.code);
        lowerNames.insert(Lower(std::string(f.name)));
    }
    EXPECT_EQ(codes.size(), 123u);
    // Distinct lower-case names mean a case-blind look-up can never match two formats.
    EXPECT_EQ(lowerNames.size(), 123u) << "a name look-up ignores letter case, so names must differ beyond it";
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.code < b.code; }));

    struct Case { int code; const char* name; };
    // Codes 1405 and 1600 have names that differ only by the space before "(*.mp4)", and each
    // still resolves to its own code.
    const Case cases[] = {
        {0, "iPod Video MPEG-4 (*.mp4)"},
        {403, "PSP H.264/AVC Video (*.mp4)"},
        {1405, "Nokia N Series MPEG-4 Video(*.mp4)"},
        {1600, "Nokia N Series MPEG-4 Video (*.mp4)"},
        {1009, "iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)"},
        {2309, "DV - PAL -Digital Video Format (*.dv)"},
        {2406, "AC-3 Audio Codec (*.ac3)"},
        {2500, "H.265/HEVC Video (*.mp4)"},
        {2501, "H.265/HEVC Video (*.mkv)"},
        {2502, "AV1 Video (*.mkv)"},
        {2503, "AV1 Video (*.webm)"},
        {2504, "VP9 Video (*.webm)"},
        {2505, "H.264 Full HD (1920 x 1080) (*.mp4)"},
        {2506, "Opus Audio (*.opus)"},
        {2507, "FLAC Lossless Audio (*.flac)"},
    };
    for (const Case& c : cases) {
        const auto byCode = FindFormatByCode(c.code);
        ASSERT_TRUE(byCode) << c.code;
        EXPECT_EQ(byCode->name, c.name);
        // The look-up ignores letter case and the spaces around the name: two leading spaces, one
        // trailing space and a lower-cased name still find the format.
        const auto byName = FindFormatByName(std::string("  ") + Lower(c.name) + " ");
        ASSERT_TRUE(byName) << c.name;
        EXPECT_EQ(byName->code, c.code);
    }
    // These codes miss: -1; 9 lies past category 0's nine positions; 110 is position 10 of
    // category 1; 2407 and 2508 lie past the ends of categories 24 and 25; 2600 has no category.
    for (int missing : {-1, 9, 110, 2407, 2508, 2600}) EXPECT_FALSE(FindFormatByCode(missing)) << missing;
    // A name that is only a prefix of catalogue names finds nothing.
    EXPECT_FALSE(FindFormatByName("iPod Video"));
    EXPECT_EQ(FormatSection(403), "formatInfo403");
}

// Every format has its keys, defaults inside their lists, items that the boxes can store, and
// the H.264 extras exactly where H.264 is offered.
TEST(FormatFile, EveryFormatHasItsKeysAndStorableItems) {
    ASSERT_EQ(Formats().size(), 123u);
    for (const TFormatData& f : Formats()) {
        SCOPED_TRACE(std::to_string(f.code) + " " + f.name);
        ASSERT_TRUE(f.keys.count("Format") && f.keys.count("FileExt"));
        // The FileExt key must match the "(*.ext)" part of the display name.
        EXPECT_EQ(f.keys.at("FileExt"), ExtensionInName(f.name));
        for (const char* key : kListKeys) {
            ASSERT_TRUE(f.keys.count(key)) << key;
            const std::string iKey = std::string("i") + key;
            ASSERT_TRUE(f.keys.count(iKey)) << iKey;
            ASSERT_TRUE(IsIntegerText(f.keys.at(iKey))) << iKey;
            const std::vector<std::string> items = f.List(key);
            // An audio-only format stores "null" as its video list, so that list alone may be
            // empty.
            if (std::string(key) == "VideoEncoder" && items.empty()) continue;  // audio-only format
            ASSERT_FALSE(items.empty()) << key;
            const int i = IntegerOfText(f.keys.at(iKey));
            EXPECT_TRUE(i >= 0 && i < static_cast<int>(items.size())) << iKey << "=" << i;
        }
        for (const std::string& s : f.List("VideoSize")) {
            const TFrameSizeCheck c = CheckFrameSizeText(s);
            EXPECT_TRUE(c.kind == TFrameSizeCheck::fkAsSource || (c.kind == TFrameSizeCheck::fkValid && c.width > 0 && c.height > 0)) << s;
        }
        if (!f.List("VideoEncoder").empty()) {
            // The default size of a video format must not be "as source".
            EXPECT_NE(f.DefaultItem("VideoSize"), kAsSource) << "Default stores nothing for \"as source\"";
        }
        for (const char* key : {"VideoBitRate", "SampleRate"})
            for (const std::string& s : f.List(key)) EXPECT_TRUE(s == kAsSource || (IsIntegerText(s) && IntegerOfText(s) > 0)) << s;
        for (const std::string& s : f.List("AudioBitRate")) EXPECT_TRUE(s == kAsSource || IsFloatText(s)) << s;
        for (const std::string& s : f.List("FrameRate")) EXPECT_TRUE(s == kAsSource || (IsFloatText(s) && std::stod(s) > 0)) << s;
        for (const std::string& s : f.List("VideoEncoder")) EXPECT_TRUE(VideoEncoderValue(s)) << s;
        for (const std::string& s : f.List("AudioEncoder")) EXPECT_TRUE(AudioEncoderValue(s)) << s;
        for (const std::string& s : f.List("Channel")) EXPECT_TRUE(ChannelValue(s)) << s;
        for (const std::string& s : f.List("Volume")) EXPECT_TRUE(VolumeValue(s)) << s;
        EXPECT_EQ(f.DefaultItem("Volume"), "100%");

        const std::vector<std::string> video = f.List("VideoEncoder");
        // H.264 counts as offered when any video item stores libx264.
        const bool offersH264 = std::any_of(video.begin(), video.end(), [](auto& s) { return VideoEncoderValue(s) == "libx264"; });
        for (const char* key : kH264Keys) {
            // The H.264 keys must be present exactly where H.264 is offered.
            EXPECT_EQ(f.keys.count(key) == 1, offersH264) << key;
            if (!offersH264 || !f.keys.count(key)) continue;
            const std::string v = f.keys.at(key);
            if (std::string(key) == "paraBitExact") EXPECT_TRUE(v == "true" || v == "false") << v;
            else if (std::string(key) == "paraCoder") EXPECT_TRUE(v == "0" || v == "1") << v;
            else EXPECT_TRUE(IsIntegerText(v) && IntegerOfText(v) > 0) << key << "=" << v;
        }
    }
    // Nothing beyond the catalogue.
    const TIniStore file(DataFile("quillmarformat.ini"));
    // The file has exactly one section per catalogue format.
    EXPECT_EQ(file.ReadSections().size(), 123u);
}

// Whatever a list offers, this FFmpeg can encode it and the format's container can carry it;
// the default choices also suit the default encoder's rates and channels.
TEST(FormatFile, OfferedCodecsExistAndFitTheContainer) {
    // Collects the name of every encoder that an offered item resolved to, for the check after the
    // loop.
    std::set<std::string> encodersSeen;
    for (const TFormatData& f : Formats()) {
        SCOPED_TRACE(std::to_string(f.code) + " " + f.name);
        const AVOutputFormat* muxer = MuxerOf(f);
        ASSERT_NE(muxer, nullptr) << f.keys.at("Format") << " / " << f.keys.at("FileExt");
        // avformat_query_codec gives 1 for supported, 0 for not and a negative value when it
        // cannot tell. Only a definite 0 fails here.
        auto carries = [&](const AVCodec* c) {
            EXPECT_NE(avformat_query_codec(muxer, c->id, FF_COMPLIANCE_NORMAL), 0) << muxer->name << " cannot carry " << c->name;
        };
        for (const std::string& item : f.List("VideoEncoder")) {
            const std::string stored = *VideoEncoderValue(item);
            const AVCodec* c = VideoEncoderFor(stored, muxer);
            ASSERT_NE(c, nullptr) << "no encoder for " << item << " (" << stored << ")";
            EXPECT_TRUE(av_codec_is_encoder(c));
            encodersSeen.insert(c->name);
            carries(c);
        }
        for (const std::string& item : f.List("AudioEncoder")) {
            const AVCodec* c = AudioEncoderFor(*AudioEncoderValue(item));
            ASSERT_NE(c, nullptr) << "no encoder for " << item;
            encodersSeen.insert(c->name);
            carries(c);
        }

        const AVCodec* audio = AudioEncoderFor(*AudioEncoderValue(f.DefaultItem("AudioEncoder")));
        const int sampleRate = IntegerOfText(f.DefaultItem("SampleRate"));
        // supported_samplerates is a zero-terminated list; when it is absent, any rate is
        // accepted.
        if (audio->supported_samplerates) {
            bool found = false;
            for (const int* r = audio->supported_samplerates; *r; ++r) found |= *r == sampleRate;
            EXPECT_TRUE(found) << audio->name << " at " << sampleRate << " Hz";
        }
        const std::string channel = *ChannelValue(f.DefaultItem("Channel"));
        // ch_layouts ends with a layout of zero channels. An "as source" channel count is not
        // checked.
        if (audio->ch_layouts && channel != kAsSource) {
            bool found = false;
            for (const AVChannelLayout* l = audio->ch_layouts; l->nb_channels; ++l) found |= l->nb_channels == IntegerOfText(channel);
            EXPECT_TRUE(found) << audio->name << " with " << channel << " channels";
        }
        // The remaining checks concern video, so audio-only formats stop here.
        if (f.List("VideoEncoder").empty()) continue;

        const std::string videoStored = *VideoEncoderValue(f.DefaultItem("VideoEncoder"));
        const AVCodec* video = VideoEncoderFor(videoStored, muxer);
        const std::string rateText = f.DefaultItem("FrameRate");
        // supported_framerates ends with a zero numerator. A ratio within 0.1 % counts as a match,
        // so a text such as 29.97 matches 30000/1001.
        if (video->supported_framerates && rateText != kAsSource) {
            AVRational rate{};
            ASSERT_EQ(av_parse_video_rate(&rate, rateText.c_str()), 0) << rateText;
            bool near = false;
            for (const AVRational* q = video->supported_framerates; q->num; ++q)
                near |= std::fabs(av_q2d(*q) / av_q2d(rate) - 1) < 0.001;
            EXPECT_TRUE(near) << video->name << " at " << rateText << " frames/s";
        }
        // H.263 encodes only its five fixed picture sizes, so every size offered with it must be
        // one of them.
        if (videoStored == "h263") {
            const std::set<std::string> h263Sizes = {"128x96", "176x144", "352x288", "704x576", "1408x1152"};
            for (const std::string& s : f.List("VideoSize")) EXPECT_TRUE(h263Sizes.count(s)) << s;
        }
    }
    // The legacy audio names reach today's encoders.
    for (const char* name : {"aac", "libmp3lame", "wmav2", "libx264", "libopencore_amrnb", "pcm_mulaw", "libx265",
                             "libsvtav1", "libvpx-vp9", "libopus", "flac"})
        EXPECT_TRUE(encodersSeen.count(name)) << name;
}

// The shipped settings hold, for every format, what Default stores (new jobs letterboxed).
TEST(InitialSettings, EqualWhatDefaultStores) {
    const TIniStore shipped(DataFile("quillmar.ini"));
    const TIniStore formatFile(DataFile("quillmarformat.ini"));
    // A file system without syncing keeps the 2,000 small rewrites quick where one exists.
    const std::string dir = fs::is_directory("/dev/shm") ? "/dev/shm" : testmedia::TempDir();
    // The process id in the file name keeps parallel runs from sharing the scratch file.
    const std::string scratch = dir + "/quillmar-defaults-" + std::to_string(::getpid()) + ".ini";
    for (const TFormatEntry& f : AllFormats()) {
        SCOPED_TRACE(std::to_string(f.code) + " " + std::string(f.name));
        // The scratch file is removed first, so each format's defaults are written into an empty
        // store.
        fs::remove(scratch);
        TIniStore settings(scratch);
        struct : IUserPrompt {
            std::vector<std::string> shown;
            void ShowMessage(const std::string& t) override { shown.push_back(t); }
            void ShowMessageBox(const std::string&, const std::string& t) override { shown.push_back(t); }
            bool AskYesNo(const std::string&, const std::string& t) override { shown.push_back(t); return false; }
            void Beep() override { shown.emplace_back("beep"); }
        } prompt;
        StoreFormatDefaults(formatFile, settings, prompt, f.code);
        // gtest evaluates the streamed message only when the check fails, so front() is called
        // only on a non-empty list.
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front();

        const std::string section = FormatSection(f.code);
        // The scratch store holds exactly what StoreFormatDefaults wrote for this format.
        auto expected = AsMap(settings.ReadSectionValues(section));
        EXPECT_EQ(expected["paraZoom"], "full");
        // StoreFormatDefaults writes "full" for paraZoom while the shipped file holds "lbox";
        // every other key must match.
        expected["paraZoom"] = "lbox";
        EXPECT_EQ(AsMap(shipped.ReadSectionValues(section)), expected);
        // paraVideoEncoder is stored only for formats whose VideoEncoder list is not "null".
        const bool videoFormat = formatFile.ReadString(section, "VideoEncoder", "null") != "null";
        EXPECT_EQ(expected.count("paraVideoEncoder"), videoFormat ? 1u : 0u);
    }
    fs::remove(scratch);

    // The chosen format is the first of the catalogue, and its category opens expanded.
    EXPECT_EQ(shipped.ReadInteger("settings", "FormatCode", -1), 0);
    EXPECT_EQ(shipped.ReadString("settings", "FormatName", ""), AllFormats().front().name);
    // The lstformat keys are category indices and store whether each category is shown expanded.
    EXPECT_FALSE(shipped.ReadBool("lstformat", "0", true));
    EXPECT_TRUE(shipped.ReadBool("lstformat", "24", false));
    // The output folders depend on the user's home and are left to the defaults.
    EXPECT_FALSE(shipped.ValueExists("settings", "OutPutDir"));
    EXPECT_FALSE(shipped.ValueExists("settings", "SnapOutPutDir"));
    EXPECT_TRUE(shipped.ReadBool("lstformat", "25", false));
    // Besides the 123 format sections, the shipped file holds only two more.
    EXPECT_EQ(shipped.ReadSections().size(), 2u + 123u);
}

TEST(FormatsCommand, ListsTheCatalogueWithExtensions) {
    std::string out;
    // The formats command prints one line per format: code, category caption, display name and
    // extension, separated by tabs.
    ASSERT_EQ(testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " formats", &out), 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 123u);
    EXPECT_EQ(lines[0], "0\tApple iPod\tiPod Video MPEG-4 (*.mp4)\tmp4");
    const std::set<std::string> expected = {
        "403\tSony PSP\tPSP H.264/AVC Video (*.mp4)\tmp4",
        "1402\tMobile Phone\tMobile Phone 3GP2 h263 Video(*.3gp)\t3gp",
        "2107\tHD Video\tHD MPEG2-PS Video (*.mpg)\tmpg",
        "2402\tGeneral Audio formates\tM4A MPEG-4 Audio (*.m4a)\tm4a",
        "2406\tGeneral Audio formates\tAC-3 Audio Codec (*.ac3)\tac3",
    };
    for (const std::string& e : expected) EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << e;
    // Today's formats follow the 115 device profiles.
    EXPECT_EQ(lines[114], "2406\tGeneral Audio formates\tAC-3 Audio Codec (*.ac3)\tac3");
    const std::vector<std::string> todays = {
        "2500\tToday's formats\tH.265/HEVC Video (*.mp4)\tmp4",
        "2501\tToday's formats\tH.265/HEVC Video (*.mkv)\tmkv",
        "2502\tToday's formats\tAV1 Video (*.mkv)\tmkv",
        "2503\tToday's formats\tAV1 Video (*.webm)\twebm",
        "2504\tToday's formats\tVP9 Video (*.webm)\twebm",
        "2505\tToday's formats\tH.264 Full HD (1920 x 1080) (*.mp4)\tmp4",
        "2506\tToday's formats\tOpus Audio (*.opus)\topus",
        "2507\tToday's formats\tFLAC Lossless Audio (*.flac)\tflac",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 115, lines.end()), todays);

    // A program without a format file lists every format with the default extension and says why.
    const std::string dir = testmedia::TempDir();
    // The copied program and module sit in a temporary bin with no share folder beside it, so the
    // format file cannot be found.
    const std::string copy = dir + "/bin/quillmar-cli";
    fs::create_directories(dir + "/bin");
    fs::copy_file(testmedia::CliPath(), copy);
    const fs::path module = fs::path(testmedia::CliPath()).parent_path() / "quillmar-cli-commands.so";
    fs::copy_file(module, dir + "/bin/quillmar-cli-commands.so");
    ASSERT_EQ(testmedia::Run(testmedia::Quote(copy) + " formats 2>" + testmedia::Quote(dir + "/err.txt"), &out), 0);
    // Without the format file, each format falls back to the default extension mp4, even one whose
    // name announces .ac3.
    EXPECT_NE(out.find("2406\tGeneral Audio formates\tAC-3 Audio Codec (*.ac3)\tmp4\n"), std::string::npos);
    std::string err;
    testmedia::Run("cat " + testmedia::Quote(dir + "/err.txt"), &err);
    EXPECT_NE(err.find("quillmarformat.ini not found"), std::string::npos) << err;
    // Converting without it would make every format the default MP4: convert refuses and writes
    // nothing; a watcher or a cluster run would spend every file on that, so they do not start.
    const std::string source = testmedia::GeneratedOnce("catalogue_tone.wav", "-f lavfi -i sine=duration=1");
    fs::create_directories(dir + "/in");
    const std::string q = " " + testmedia::Quote(dir);
    // convert, watch and submit must each refuse to start, naming the path under the share folder
    // where the file was looked for.
    for (const std::string& command : {"convert --settings" + q + "/s.ini --format 2400 --output-dir" + q + "/out " +
                                          testmedia::Quote(source),
                                      "watch" + q + "/in --output-dir" + q + "/out --state" + q + "/state",
                                      "submit --output-dir" + q + "/out " + testmedia::Quote(source)}) {
        SCOPED_TRACE(command);
        // timeout bounds each run, and a run ended by timeout exits 124 instead of the expected 1.
        EXPECT_EQ(testmedia::Run("timeout 60 " + testmedia::Quote(copy) + " " + command + " 2>&1", &out), 1);
        // The command name is the first word, up to the first space.
        const std::string name = command.substr(0, command.find(' '));
        EXPECT_NE(out.find("quillmar-cli " + name + ": the format file \"" + dir +
                           "/share/quillmar/quillmarformat.ini\" is missing"),
                  std::string::npos)
            << out;
        // Nothing may be written: the output folder is either absent or empty.
        EXPECT_TRUE(!fs::exists(dir + "/out") || fs::is_empty(dir + "/out"));
    }

    // Without its commands module the program still runs the other commands and says what is missing.
    fs::remove(dir + "/bin/quillmar-cli-commands.so");
    // Removing the module leaves version working, while formats fails with 1 and names the two
    // places that were searched.
    EXPECT_EQ(testmedia::Run(testmedia::Quote(copy) + " version", &out), 0);
    EXPECT_EQ(testmedia::Run(testmedia::Quote(copy) + " formats 2>&1", &out), 1);
    EXPECT_NE(out.find("cannot load the commands module: quillmar-cli-commands.so is neither beside the program nor in "
                       "../lib/"),
              std::string::npos)
        << out;

    // An extra argument to formats is a usage error and exits with 2.
    EXPECT_EQ(testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " formats extra 2>/dev/null"), 2);
}
