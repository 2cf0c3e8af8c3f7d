// SPDX-License-Identifier: GPL-3.0-or-later
// HDR10 sources kept HDR keep their mastering display and light levels, whether the source says
// them in its pictures (HEVC SEI) or in its container; tone-mapped outputs drop them.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "probe/HdrMetadata.h"
#include "support/CliConvert.h"
#include "support/TestMedia.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mastering_display_metadata.h>
}

#include "base/AVPtr.h"

namespace {

// The x265 words and the same figures as the libraries keep them.
const char* const kMasterDisplay = "G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50)";
const char* const kMaxCll = "1000,400";

std::string PqPicture(const std::string& codec) {
    return "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 -c:v " + codec +
           " -pix_fmt yuv420p10le -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc -color_range tv";
}

// HEVC that carries its HDR10 description in the pictures only (as phones write it).
std::string SeiSource() {
    return testmedia::GeneratedOnce("hdr10_sei.mkv",
                                    PqPicture("libx265 -preset ultrafast") + " -x265-params 'log-level=error:master-display=" +
                                        kMasterDisplay + ":max-cll=" + kMaxCll + "'");
}

// PQ H.264 whose container alone holds the description: the plain PQ source remuxed with the
// figures added to its stream.
std::string ContainerSource() {
    const std::string plain = testmedia::GeneratedOnce("hdr10_plain.mkv", PqPicture("libx264 -preset ultrafast"));
    const std::string path = testmedia::TempDir() + "/hdr10_container.mkv";
    av::InputContextPtr in;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, plain.c_str(), nullptr, nullptr) < 0) return "";
    in.reset(raw);
    if (avformat_find_stream_info(in.get(), nullptr) < 0) return "";
    AVFormatContext* outRaw = nullptr;
    if (avformat_alloc_output_context2(&outRaw, nullptr, "matroska", path.c_str()) < 0) return "";
    av::OutputContextPtr out(outRaw);
    AVStream* st = avformat_new_stream(out.get(), nullptr);
    if (!st || avcodec_parameters_copy(st->codecpar, in->streams[0]->codecpar) < 0) return "";
    st->codecpar->codec_tag = 0;
    st->time_base = in->streams[0]->time_base;
    size_t size = 0;
    AVMasteringDisplayMetadata* m = av_mastering_display_metadata_alloc();
    const AVRational primaries[3][2] = {{{34000, 50000}, {16000, 50000}}, {{13250, 50000}, {34500, 50000}},
                                        {{7500, 50000}, {3000, 50000}}};
    std::memcpy(m->display_primaries, primaries, sizeof primaries);
    m->white_point[0] = {15635, 50000};
    m->white_point[1] = {16450, 50000};
    m->max_luminance = {10000000, 10000};
    m->min_luminance = {50, 10000};
    m->has_primaries = m->has_luminance = 1;
    av_stream_add_side_data(st, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, reinterpret_cast<uint8_t*>(m),
                            sizeof(AVMasteringDisplayMetadata));
    AVContentLightMetadata* l = av_content_light_metadata_alloc(&size);
    l->MaxCLL = 1000;
    l->MaxFALL = 400;
    av_stream_add_side_data(st, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, reinterpret_cast<uint8_t*>(l), size);
    if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out.get(), nullptr) < 0)
        return "";
    av::PacketPtr packet = av::MakePacket();
    while (av_read_frame(in.get(), packet.get()) >= 0) {
        if (packet->stream_index == 0) {
            av_packet_rescale_ts(packet.get(), in->streams[0]->time_base, st->time_base);
            packet->stream_index = 0;
            if (av_interleaved_write_frame(out.get(), packet.get()) < 0) return "";
        }
        av_packet_unref(packet.get());
    }
    return av_write_trailer(out.get()) == 0 ? path : "";
}

// ffprobe's flat lines about the first video stream (`what`: "streams" or "frames" of the first
// picture).
std::string Probe(const std::string& path, const std::string& what) {
    std::string out;
    testmedia::Run("ffprobe -v error -select_streams v:0 -read_intervals %+#1 -show_" + what + " -of flat " +
                       testmedia::Quote(path),
                   &out);
    return out;
}

// The first figure ffprobe gives for `key` ("a/b" or "a"); -1 when it gives none.
double Figure(const std::string& lines, const std::string& key) {
    const std::regex pattern("\\." + key + "=\"?([0-9]+)(/([0-9]+))?");
    std::smatch m;
    if (!std::regex_search(lines, m, pattern)) return -1;
    const double num = std::stod(m[1]);
    return m[3].matched ? num / std::stod(m[3]) : num;
}

// Whether ffprobe's lines give the source's description, figure by figure (containers keep the
// fractions reduced, pictures in their own units).
void ExpectDescription(const std::string& lines) {
    const std::pair<const char*, double> figures[] = {
        {"red_x", 0.68},        {"green_y", 0.69},      {"blue_x", 0.15},      {"white_point_y", 0.329},
        {"max_luminance", 1000}, {"min_luminance", 0.005}, {"max_content", 1000}, {"max_average", 400}};
    for (const auto& [key, value] : figures) EXPECT_NEAR(Figure(lines, key), value, 1e-6) << key << " in\n" << lines;
}

TEST(HdrMetadata, ReadFromThePicturesOrTheContainer) {
    for (const std::string& source : {SeiSource(), ContainerSource()}) {
        ASSERT_FALSE(source.empty());
        SCOPED_TRACE(source);
        const THdrMetadata hdr = HdrMetadataOfFile(source);
        EXPECT_TRUE(hdr.hasMastering);
        EXPECT_EQ(hdr.red[0], 34000);
        EXPECT_EQ(hdr.green[1], 34500);
        EXPECT_EQ(hdr.blue[0], 7500);
        EXPECT_EQ(hdr.white[1], 16450);
        EXPECT_EQ(hdr.maxLuminance, 10000000);
        EXPECT_EQ(hdr.minLuminance, 50);
        EXPECT_TRUE(hdr.hasLightLevel);
        EXPECT_EQ(hdr.maxCll, 1000);
        EXPECT_EQ(hdr.maxFall, 400);
    }
    EXPECT_TRUE(HdrMetadataOfFile(testmedia::GeneratedOnce("hdr10_plain.mkv", PqPicture("libx264 -preset ultrafast")))
                    .Empty());
}

// HEVC outputs say it in their pictures, whichever way the source said it; the container
// keeps the container's.
TEST(HdrMetadata, KeptWhereThePicturesStayHdr) {
    struct TCase {
        std::string source;
        int code;
        bool inPictures, inContainer;
    };
    const std::string container = ContainerSource();
    ASSERT_FALSE(container.empty());
    for (const TCase& c : {TCase{SeiSource(), 2501, true, false}, TCase{container, 2500, true, false},
                           TCase{container, 2504, false, true}}) {
        SCOPED_TRACE(c.source + " to " + std::to_string(c.code));
        const testmedia::TCliConverted out = testmedia::ConvertWithShippedSettings(c.source, c.code);
        ASSERT_EQ(out.exitCode, 0) << out.log;
        const std::string stream = Probe(out.output, "streams");
        EXPECT_NE(stream.find("color_transfer=\"smpte2084\""), std::string::npos) << stream;
        if (c.inPictures) ExpectDescription(Probe(out.output, "frames"));
        if (c.inContainer) ExpectDescription(stream);
    }
}

TEST(HdrMetadata, DroppedWhenToneMapped) {
    const std::string container = ContainerSource();
    ASSERT_FALSE(container.empty());
    const testmedia::TCliConverted out = testmedia::ConvertWithShippedSettings(container, 2303);
    ASSERT_EQ(out.exitCode, 0) << out.log;
    const std::string lines = Probe(out.output, "streams") + Probe(out.output, "frames");
    EXPECT_EQ(lines.find("Mastering display"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("max_content"), std::string::npos) << lines;
}

}  // namespace
