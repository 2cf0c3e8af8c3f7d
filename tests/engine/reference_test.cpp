// SPDX-License-Identifier: GPL-3.0-or-later
// Reference conversions: every path of the transcoder run over small sources with bit-exact flags,
// and the decoded frames and samples of each output (the ffmpeg tool's framemd5) compared with a
// stored file, tests/engine/reference/NAME.framemd5. Any change of what the engine writes shows up
// here; QUILLMAR_UPDATE_REFERENCES=1 in the environment writes the references instead of comparing.
//
// The outputs must not depend on the machine: encoders run with one thread (their slices and frame
// threads change the stream with the core count), and the FFmpeg libraries, in this process and in
// the tool that decodes, keep to the x86-64 base instruction set (their resamplers and float DSP
// round differently with wider vectors and FMA). x264 runs its fastest preset, or a built-in one
// without B-pictures: with its defaults (B-pictures placed by its look-ahead) two runs of the same
// conversion in one process were seen to differ when the engine encoded on its encode stage thread,
// with the same pictures going into the encoder (never in the engine's one-thread mode).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "transcode_support.h"

extern "C" {
#include <libavutil/cpu.h>
}

namespace fs = std::filesystem;
using namespace transcodetest;

namespace {

#if defined(__x86_64__)
const char* const kCpuFlags = "mmx+mmxext+sse+sse2";
#endif

// Options of the sources made with the tool: one thread, no version texts, the base instruction set.
std::string Exact() {
#if defined(__x86_64__)
    return std::string("-cpuflags ") + kCpuFlags + " -threads 1 -fflags +bitexact -flags +bitexact ";
#else
    return "-threads 1 -fflags +bitexact -flags +bitexact ";
#endif
}

void KeepToBaseInstructionSet() {
#if defined(__x86_64__)
    unsigned flags = 0;
    ASSERT_GE(av_parse_cpu_caps(&flags, kCpuFlags), 0);
    av_force_cpu_flags(static_cast<int>(flags));
#endif
}

// 1 s sources, 160x120 at 25 pictures per second, stereo 44.1 kHz sound stored losslessly.
const char* const kPicture = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 ";
const char* const kSound = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2 ";
const char* const kX264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p ";

std::string Source(const std::string& name) {
    if (name == "av.mkv") return testmedia::GeneratedOnce("ref_av.mkv", Exact() + kPicture + kSound + kX264 + "-c:a pcm_s16le");
    if (name == "av2.mkv")  // another picture and tone, for joining
        return testmedia::GeneratedOnce("ref_av2.mkv", Exact() +
                                                           "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
                                                           "-f lavfi -i sine=frequency=880:sample_rate=44100:duration=1 "
                                                           "-ac 2 " + kX264 + "-c:a pcm_s16le");
    if (name == "silent.mp4") return testmedia::GeneratedOnce("ref_silent.mp4", Exact() + kPicture + kX264);
    if (name == "rotated.mp4") {
        // Stored 96x128 with a display matrix that turns it 90 degrees clockwise.
        const std::string portrait = testmedia::GeneratedOnce(
            "ref_portrait.mp4", Exact() + "-f lavfi -i testsrc2=size=96x128:rate=25:duration=1 "
                                          "-f lavfi -i sine=sample_rate=48000:duration=1 " + kX264 + "-c:a alac");
        return testmedia::GeneratedOnce("ref_rotated.mp4", "-fflags +bitexact -i " + testmedia::Quote(portrait) +
                                                               " -c copy -metadata:s:v:0 rotate=90");
    }
    ADD_FAILURE() << "no reference source " << name;
    return "";
}

enum class THook { none, custom };

struct TReferenceCase {
    const char* name;
    // Words of the command line: {av.mkv} and the other sources, {dir} (the case's folder),
    // {plugin} (the test frame hook). `firstRun`, when set, runs before into pass1.avi (the first of
    // two passes).
    const char* args;
    const char* output;  // file name in the case's folder
    THook hook = THook::none;
    const char* firstRun = nullptr;
};

void PrintTo(const TReferenceCase& c, std::ostream* os) { *os << c.name; }

// Bit-exact flags and one thread for every encoder (a preset file: the engine's own "threads" option
// is not supported).
const char* const kExactOutput = " -fflags +bitexact -flags +bitexact -fpre {dir}/one_thread.ffpreset ";

const TReferenceCase kCases[] = {
    {"mpeg4_aac_scaled", "-i {av.mkv} -s 128x96 -vcodec mpeg4 -b 200k -acodec aac -ab 96k", "out.mp4"},
    {"x264_mp3", "-i {av.mkv} -vcodec libx264 -vpre ultrafast -b 150k -acodec libmp3lame -ab 96k", "out.mkv"},
    {"mp3_audio_only", "-i {av.mkv} -vn -acodec libmp3lame -ab 128k", "out.mp3"},
    {"aac_mono_22k", "-i {av.mkv} -vn -acodec aac -ab 64k -ar 22050 -ac 1", "out.m4a"},
    {"mpeg4_ac3", "-i {av.mkv} -vcodec mpeg4 -qscale 4 -acodec ac3 -ab 192k", "out.mkv"},
    {"vorbis_audio_only", "-i {av.mkv} -vn -acodec libvorbis -ab 96k", "out.ogg"},
    {"dv_target", "-i {av.mkv} -target pal-dv", "out.dv"},
    {"vcd_target", "-i {av.mkv} -target pal-vcd", "out.mpg"},
    {"dvd_target", "-i {av.mkv} -target pal-dvd", "out.vob"},
    {"stream_copy", "-i {av.mkv} -vcodec copy -acodec copy", "out.mov"},
    {"join", "-i {av.mkv} -i {av2.mkv} -vcodec mpeg4 -acodec mp2 -join", "out.mkv"},
    {"output_ss_t", "-i {av.mkv} -ss 0.32 -t 0.4 -vcodec mpeg4 -acodec aac", "out.mp4"},
    {"input_ss", "-ss 0.4 -i {av.mkv} -vcodec mpeg4 -acodec mp2", "out.avi"},
    {"two_pass", "-i {av.mkv} -vcodec mpeg4 -b 100k -pass 2 -passlogfile {dir}/pass -an", "out.avi", THook::none,
     "-i {av.mkv} -vcodec mpeg4 -b 100k -pass 1 -passlogfile {dir}/pass -an"},
    {"vf_filters", "-i {av.mkv} -vf hflip,crop=96:64:8:8 -vcodec mpeg4 -an", "out.mkv"},
    {"vhook_plugin", "-i {av.mkv} -vhook {plugin} -vcodec mpeg4 -an", "out.mkv"},
    {"custom_hook", "-i {av.mkv} -vcodec mpeg4 -acodec mp2", "out.mkv", THook::custom},
    {"x264_builtin_preset", "-i {av.mkv} -vcodec libx264 -vpre ipod320 -b 200k -acodec aac", "out.mp4"},
    {"rotated_upright", "-i {rotated.mp4} -vcodec mpeg4 -acodec aac", "out.mp4"},
    {"silent_source", "-i {silent.mp4} -vcodec libx264 -vpre ultrafast -acodec aac", "out.mp4"},
    {"crop_rate_volume",
     "-i {av.mkv} -croptop 8 -cropbottom 8 -cropleft 16 -r 15 -vol 300 -ar 22050 -vcodec mpeg4 -acodec mp2",
     "out.avi"},
};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The words of a command line with every placeholder filled; output options go before the last word.
std::vector<std::string> CommandLine(const std::string& args, const std::string& dir, const std::string& out) {
    std::vector<std::string> words;
    std::istringstream in(args + kExactOutput + out);
    for (std::string w; in >> w;) {
        for (const char* source : {"av.mkv", "av2.mkv", "silent.mp4", "rotated.mp4"})
            if (const std::string name = std::string("{") + source + "}"; w.find(name) != std::string::npos)
                w = ReplaceAll(w, name, Source(source));
        w = ReplaceAll(w, "{dir}", dir);
        w = ReplaceAll(w, "{plugin}", std::string(QUILLMAR_TEST_PLUGIN_DIR) + "/libtest_vhook.so");
        words.push_back(w);
    }
    return words;
}

// A mark that moves and changes colour from picture to picture: the hook's RGB round trip shows.
void DrawMark(const TBitmapView& b, int frameNumber) {
    const int x0 = (frameNumber * 5) % (b.width - 24);
    for (int y = 10; y < 34 && y < b.height; ++y)
        for (int x = x0; x < x0 + 24; ++x) {
            uint8_t* p = b.Row(y) + x * 3;
            p[0] = static_cast<uint8_t>(frameNumber * 9);
            p[1] = 200;
            p[2] = static_cast<uint8_t>(255 - frameNumber * 3);
        }
}

// The decoded frames and samples of every video and audio stream of a file, as framemd5 lines (a
// container's own data streams, such as DVD navigation packets, are left out).
std::string FrameChecksums(const std::string& path) {
    std::string out;
    const std::string cmd = "ffmpeg -nostdin -v error " + Exact() + "-i " + testmedia::Quote(path) +
                            " -map 0:v? -map 0:a? -fflags +bitexact -flags +bitexact -f framemd5 -";
    EXPECT_EQ(testmedia::Run(cmd, &out), 0) << "the ffmpeg tool could not decode " << path;
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Empty when equal; else which line differs first, with both versions.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = Lines(expected), got = Lines(actual);
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(end of file)";
        const std::string g = i < got.size() ? got[i] : "(end of file)";
        if (w != g)
            return "first difference at line " + std::to_string(i + 1) + ":\n  reference: " + w + "\n  this run:  " + g;
    }
    return "";
}

void WriteWhole(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp";
    testmedia::WriteFile(tmp.string(), text);
    fs::rename(tmp, path);
}

bool Updating() {
    const char* v = std::getenv("QUILLMAR_UPDATE_REFERENCES");
    return v && std::string(v) == "1";
}

class ReferenceConversion : public ::testing::TestWithParam<TReferenceCase> {};

TEST_P(ReferenceConversion, DecodesAsTheStoredReference) {
    const TReferenceCase& c = GetParam();
    KeepToBaseInstructionSet();
    const std::string dir = testmedia::TempDir();
    testmedia::WriteFile(dir + "/one_thread.ffpreset", "threads=1\n");
    const std::string out = dir + "/" + c.output;

    if (c.firstRun) {
        const TRunResult first = RunTask(CommandLine(c.firstRun, dir, dir + "/pass1.avi"));
        ASSERT_TRUE(first.finished) << "first pass: " << first.error;
    }
    const TRunResult run = RunTask(CommandLine(c.args, dir, out), [&](TCustomFFmpeg& task) {
        if (c.hook == THook::custom)
            task.VideoPreprocessor().SetCustomHook(
                [](TFFBaseComponent*, const TBitmapView& b, int n, int64_t, bool&, bool&) { DrawMark(b, n); });
    });
    ASSERT_TRUE(run.configured) << run.error;
    ASSERT_TRUE(run.finished) << run.error;

    const std::string actual = FrameChecksums(out);
    ASSERT_NE(actual.find("#tb 0"), std::string::npos) << "no stream decoded from " << out << ":\n" << actual;
    const fs::path reference = fs::path(QUILLMAR_REFERENCE_DIR) / (std::string(c.name) + ".framemd5");
    if (Updating()) {
        WriteWhole(reference, actual);
        std::cout << "wrote " << reference.string() << "\n";
        return;
    }
    // This run's checksums stay in the build tree, to compare with the reference by hand.
    const fs::path kept = fs::path(QUILLMAR_REFERENCE_RUN_DIR) / (std::string(c.name) + ".framemd5");
    WriteWhole(kept, actual);
    ASSERT_TRUE(fs::exists(reference)) << reference.string()
                                       << " is missing; QUILLMAR_UPDATE_REFERENCES=1 in the environment writes it";
    const std::string difference = FirstDifference(testmedia::ReadFile(reference.string()), actual);
    EXPECT_TRUE(difference.empty()) << reference.string() << " differs from this run (" << kept.string() << "), "
                                    << difference
                                    << "\nWhen the change is meant, QUILLMAR_UPDATE_REFERENCES=1 in the environment "
                                       "rewrites the reference.";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceConversion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TReferenceCase>& info) { return std::string(info.param.name); });

}  // namespace
