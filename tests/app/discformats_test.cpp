// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's disc formats (MPEG program streams for DVD and video CD players) converted the
// way the desktop program converts them, through "quillmar-cli convert", carry in their pack
// headers the mux rate and in their first time stamps the start a disc player expects: the ones
// the ffmpeg tool writes for the same disc.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "engine/transcode_support.h"

namespace fs = std::filesystem;
using transcodetest::PackMuxRate;
using transcodetest::StartTime;

namespace {

// The output's picture size and rate and its sound as ffmpeg tool options: the start of a
// program stream depends on the encoders' delays.
std::string StreamOptions(const std::string& path) {
    auto entries = [&](const char* stream, const char* keys) {
        std::string out;
        testmedia::Run(std::string("ffprobe -v error -select_streams ") + stream + " -show_entries stream=" + keys +
                           " -of csv=p=0 " + testmedia::Quote(path),
                       &out);
        std::vector<std::string> values;
        std::istringstream in(out.substr(0, out.find('\n')));
        for (std::string v; std::getline(in, v, ',');) values.push_back(v);
        return values;
    };
    std::string options;
    if (const auto v = entries("v:0", "width,height,r_frame_rate"); v.size() == 3)
        options += " -s " + v[0] + "x" + v[1] + " -r " + v[2];
    if (const auto a = entries("a:0", "codec_name,sample_rate,channels,bit_rate"); a.size() == 4)
        options += " -c:a " + a[0] + " -ar " + a[1] + " -ac " + a[2] + " -b:a " + a[3];
    return options;
}

// Converts `source` with the shipped settings of format `code`; the output's path ("" on failure).
std::string Convert(int code, const std::string& source, const std::string& dir) {
    const std::string cliFolder = fs::path(testmedia::CliPath()).parent_path().string();
    fs::create_directories(dir + "/out");
    const std::string settings = dir + "/settings.ini";
    fs::copy_file(ShippedSettingsFile(cliFolder), settings, fs::copy_options::overwrite_existing);
    std::string log;
    const int rc = testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " convert --format " + std::to_string(code) +
                                      " --settings " + testmedia::Quote(settings) + " --output-dir " +
                                      testmedia::Quote(dir + "/out") + " " + testmedia::Quote(source),
                                  &log, true);
    EXPECT_EQ(rc, 0) << log;
    const std::vector<std::string> names = testmedia::FolderEntries(dir + "/out");
    return names.size() == 1 ? dir + "/out/" + names.front() : "";
}

}  // namespace

// The DVD formats go through the DVD target: 10,080,000 bit/s, the rate DVD players read at, and
// the tool's start time for the same target.
TEST(DiscFormats, DvdFormatsCarryTheDvdMuxRateAndStart) {
    const std::string source = testmedia::Fixture("short.mp4");
    const std::string dir = testmedia::TempDir();
    const TIniStore formatFile(LocateFormatFile(fs::path(testmedia::CliPath()).parent_path().string()));
    int checked = 0;
    for (const TFormatEntry& f : AllFormats()) {
        const std::string section = FormatSection(f.code);
        if (formatFile.ReadString(section, "Format", "") != "vob") continue;
        SCOPED_TRACE(f.code);
        const std::string out = Convert(f.code, source, dir + "/" + std::to_string(f.code));
        ASSERT_FALSE(out.empty());
        const std::string tool = dir + "/tool-" + std::to_string(f.code) + ".mpg";
        std::string log;
        ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y -i " + testmedia::Quote(source) + " -target ntsc-dvd" +
                                     StreamOptions(out) + " " + testmedia::Quote(tool),
                                 &log, true),
                  0)
            << log;
        EXPECT_EQ(PackMuxRate(tool), 10080000);
        EXPECT_EQ(PackMuxRate(out), 10080000);
        EXPECT_NEAR(StartTime(out), StartTime(tool), 0.0015);
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

// The MPEG-1 format, the video CD's kind of stream, starts where the tool starts it with the same
// codecs and the muxer's default preload.
TEST(DiscFormats, MpegOneFormatStartsLikeTheTool) {
    const std::string source = testmedia::Fixture("short.mp4");
    const std::string dir = testmedia::TempDir();
    const TIniStore formatFile(LocateFormatFile(fs::path(testmedia::CliPath()).parent_path().string()));
    for (const TFormatEntry& f : AllFormats()) {
        if (formatFile.ReadString(FormatSection(f.code), "Format", "") != "mpeg") continue;
        SCOPED_TRACE(f.code);
        const std::string out = Convert(f.code, source, dir + "/" + std::to_string(f.code));
        ASSERT_FALSE(out.empty());
        const std::string tool = dir + "/tool-" + std::to_string(f.code) + ".mpg";
        std::string log;
        ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y -i " + testmedia::Quote(source) +
                                     " -c:v mpeg1video -f mpeg" + StreamOptions(out) + " " + testmedia::Quote(tool),
                                 &log, true),
                  0)
            << log;
        EXPECT_GT(PackMuxRate(out), 0);
        EXPECT_NEAR(StartTime(out), StartTime(tool), 0.0015);
    }
}
