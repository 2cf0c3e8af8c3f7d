// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestMedia.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

namespace fs = std::filesystem;

namespace testmedia {
namespace {

// These are the shared 2 s sources of the av.* recipes: a 320x240 test picture at 25 fps, and a
// 440 Hz sine forced to two channels by -ac 2.
const char* const kVideo = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2";
const char* const kAudio = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2";

// A 1 s sine with no channel option, passed as the `sound` argument of SmallVideo.
const char* const kSound1 = "sine=frequency=440:sample_rate=44100:duration=1";

// A 1 s test picture (160x120 unless `picture` names a size) with its video options, and a sound
// source with its options when `sound` is not empty.
std::string SmallVideo(const std::string& picture, const std::string& videoOptions, const std::string& sound,
                       const std::string& soundOptions) {
    // A picture spec that already names a size keeps it; otherwise 160x120 goes first. For
    // example, "rate=15" gives "testsrc2=size=160x120:rate=15:duration=1", and
    // "size=320x240:rate=25" gives "testsrc2=size=320x240:rate=25:duration=1".
    const std::string size = picture.find("size=") == std::string::npos ? "size=160x120:" : "";
    std::string args = "-f lavfi -i testsrc2=" + size + picture + ":duration=1";
    if (!sound.empty()) args += " -f lavfi -i " + sound;
    // Codec options come after all inputs, and soundOptions are used only when sound is given.
    return args + " " + videoOptions + (sound.empty() ? "" : " " + soundOptions);
}

// name -> ffmpeg arguments between the tool and the output path.
const std::map<std::string, std::string>& Recipes() {
    // Built on the first call as a function-local static. Each key is a file name whose extension
    // also picks the muxer in Fixture, so it must be one Fixture maps or one ffmpeg accepts as a
    // format name.
    static const std::map<std::string, std::string> r = {
        {"av.mp4", std::string(kVideo) + " " + kAudio + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
        {"av.mkv", std::string(kVideo) + " " + kAudio + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a libvorbis"},
        {"av.avi", std::string(kVideo) + " " + kAudio + " -c:v mpeg4 -c:a libmp3lame"},
        {"av.mov", std::string(kVideo) + " " + kAudio + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
        {"av.ts", std::string(kVideo) + " " + kAudio + " -c:v mpeg2video -c:a mp2"},
        {"av.flv", std::string(kVideo) + " " + kAudio + " -c:v flv1 -c:a libmp3lame -ar 44100"},
        {"av.ogg", std::string(kVideo) + " " + kAudio + " -c:v libtheora -c:a libvorbis"},
        {"av.webm", std::string(kVideo) + " " + kAudio + " -c:v libvpx -deadline realtime -cpu-used 8 -c:a libopus"},
        {"audio.wav", std::string(kAudio) + " -c:a pcm_s16le"},
        {"short.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 -f lavfi -i "
                      "sine=frequency=440:sample_rate=44100:duration=1 -ac 2 -c:v libx264 -preset ultrafast "
                      "-pix_fmt yuv420p -c:a aac"},
        {"short.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2 -c:a pcm_s16le"},
        {"audio.mp3", std::string(kAudio) + " -c:a libmp3lame"},
        {"odd.mkv", "-f lavfi -i testsrc2=size=175x97:rate=25:duration=1 -c:v ffv1"},
        {"oddsize.mkv", "-f lavfi -i testsrc=size=175x97:rate=25:duration=1 -c:v ffv1 -pix_fmt yuv444p"},
        {"meta.mkv", std::string(kVideo) + " " + kAudio +
                         " -c:v mpeg4 -c:a libvorbis -metadata title=TestTitle -metadata artist=TestArtist"
                         " -metadata album=TestAlbum -metadata comment=TestComment -metadata:s:a:0 language=eng"},
        {"ntsc.ts", "-f lavfi -i testsrc2=size=160x120:rate=30000/1001:duration=1 -f lavfi -i "
                    "sine=frequency=440:sample_rate=44100:duration=1 -c:v mpeg2video -c:a mp2 -metadata:s:a:0 language=eng"},
        {"keyint.mp4", "-f lavfi -i testsrc2=size=320x240:rate=24:duration=20 -f lavfi -i "
                       "sine=frequency=440:sample_rate=44100:duration=20 -ac 2 -c:v libx264 -preset ultrafast "
                       "-g 200 -keyint_min 200 -sc_threshold 0 -pix_fmt yuv420p -c:a aac"},
        {"6ch.mkv", std::string(kVideo) +
                        " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -ac 6 -c:v mpeg4 -c:a ac3"},
        // Source kinds of the conversion matrix: 1 s each, small pictures unless the size is the point.
        {"rate15.avi", SmallVideo("rate=15", "-c:v mjpeg -r 1000000/66667", "sine=sample_rate=22050:duration=1", "-c:a pcm_s16le")},
        {"film.mp4", SmallVideo("rate=24000/1001", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", kSound1, "-c:a aac")},
        {"vfr.mkv", SmallVideo("rate=30", "-vf \"select='not(between(n,10,19))+not(mod(n,3))'\" -fps_mode vfr -c:v libx264 -preset ultrafast",
                               kSound1, "-c:a libvorbis")},
        {"interlaced.ts", "-f lavfi -i testsrc2=size=352x480:rate=60000/1001:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1 "
                          "-vf tinterlace=interleave_top -flags +ildct+ilme -top 1 -c:v mpeg2video -c:a mp2"},
        // Interlaced MPEG-4 in AVI: the stream does not say its field order, its pictures do.
        {"interlaced.avi", "-f lavfi -i testsrc2=size=352x480:rate=60000/1001:duration=1 "
                           "-vf tinterlace=interleave_top -flags +ildct+ilme -top 1 -c:v mpeg4 -q:v 3"},
        {"silent.mp4", SmallVideo("size=320x240:rate=25", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", "", "")},
        {"sound.m4a", std::string("-f lavfi -i ") + kSound1 + " -ac 2 -c:a aac"},
        {"mono8k.wav", "-f lavfi -i sine=sample_rate=8000:duration=1 -c:a pcm_u8"},
        {"hires.flac", "-f lavfi -i sine=sample_rate=96000:duration=1 -ac 2 -c:a flac"},
        {"odd321.mp4", SmallVideo("size=321x241:rate=25", "-c:v libx264 -preset ultrafast -pix_fmt yuv444p", kSound1, "-c:a aac")},
        {"h264_10bit.mkv", SmallVideo("rate=25", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p10le", kSound1, "-c:a libvorbis")},
        {"h264_422.mkv", SmallVideo("rate=25", "-c:v libx264 -preset ultrafast -pix_fmt yuv422p", kSound1, "-c:a libvorbis")},
        {"pal8.mov", SmallVideo("rate=10", "-c:v png -pix_fmt pal8", "", "")},
        {"qtrle.mov", SmallVideo("rate=25", "-c:v qtrle -pix_fmt rgb24", "", "")},
        {"cinepak.avi", SmallVideo("rate=15", "-c:v cinepak", "", "")},
        {"anamorphic.mp4", SmallVideo("size=352x288:rate=25", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -aspect 16:9",
                                      kSound1, "-c:a aac")},
        {"portrait.mp4", SmallVideo("size=240x320:rate=30", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p",
                                    "sine=sample_rate=48000:duration=1", "-c:a aac")},
        {"cover.mp3", "-f lavfi -i sine=sample_rate=44100:duration=2 -f lavfi -i testsrc2=size=160x120:rate=1:duration=1 "
                      "-map 0 -map 1 -c:a libmp3lame -c:v mjpeg -frames:v 1 -disposition:v attached_pic -id3v2_version 3"},
        {"h720.mp4", SmallVideo("size=1280x720:rate=25", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", kSound1, "-c:a aac")},
        {"long.mp4", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=8 -c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
        {"h1080.mp4", "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=0.5 -f lavfi -i sine=sample_rate=48000:duration=0.5 "
                      "-ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
        // Black bars: a 4:3 picture inside a 16:9 frame (80 pixels each side), and a wide picture
        // inside a 4:3 frame (60 above and below) that fades in from black over its first second.
        {"pillarbox.mp4", "-f lavfi -i testsrc2=size=480x360:rate=25:duration=2 -vf pad=640:360:80:0:black "
                          "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
        {"letterbox.mp4", "-f lavfi -i testsrc2=size=640x360:rate=25:duration=3 -vf fade=in:0:25,pad=640:480:0:60:black "
                          "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
    };
    return r;
}

// Recursive: a derived fixture (truncated.mp4) makes its source fixture first.
std::recursive_mutex& FixtureMutex() {
    // Fixture holds this lock while it calls itself for a source file, and a non-recursive mutex
    // would deadlock on that second lock in the same thread. It orders only the threads of one
    // process; separate processes rely on the temporary-name rename.
    static std::recursive_mutex m;
    return m;
}

// Copies the first third of the source's bytes, using integer division, so a 3001-byte file gives
// 1000 bytes. It returns false for an unreadable or empty source, and otherwise reports whether
// the output stream is still good.
bool MakeTruncated(const std::string& source, const std::string& path) {
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 3));
    return static_cast<bool>(out);
}

bool MakeRandom(const std::string& path) {
    // The fixed seed, with mt19937's output fixed by the C++ standard, gives random.bin the same
    // 65536 bytes on every run and machine; only the low 8 bits of each 32-bit draw are kept.
    std::mt19937 gen(12345);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 64 * 1024; ++i) out.put(static_cast<char>(gen() & 0xFF));
    return static_cast<bool>(out);
}

}  // namespace

// QUILLMAR_FIXTURE_DIR, QUILLMAR_CLI_PATH and QUILLMAR_SOURCE_DIR are macros that must be defined
// when this file is compiled.
std::string FixtureDir() { return QUILLMAR_FIXTURE_DIR; }

std::string CliPath() { return QUILLMAR_CLI_PATH; }

// The name alone is the cache key, so an existing file is returned even if args differ from those
// that made it. No lock is taken here; the per-process temporary name and rename keep concurrent
// writers apart.
std::string GeneratedOnce(const std::string& name, const std::string& args) {
    const fs::path path = fs::path(FixtureDir()) / name;
    if (fs::exists(path)) return path.string();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Each process writes its own temporary file; the rename puts a whole file in place.
    const fs::path tmp = path.parent_path() / (".tmp-" + std::to_string(getpid()) + "-" + name);
    // A failing ffmpeg marks the test failed but does not return early, and the path is returned
    // either way.
    EXPECT_EQ(Run("ffmpeg -nostdin -v error -y " + args + " " + Quote(tmp.string())), 0) << name;
    // The error_code overload lets a failed rename be reported through EXPECT_FALSE instead of
    // throwing.
    fs::rename(tmp, path, ec);
    EXPECT_FALSE(ec) << name << ": " << ec.message();
    return path.string();
}

std::string SourceDataFile(const std::string& name) { return std::string(QUILLMAR_SOURCE_DIR) + "/data/" + name; }

// ffprobe prints only the rotation value of the first video stream's side data, and prints nothing
// when there is no display matrix. Its stderr is not captured and its exit status is ignored, so
// an unreadable file also gives "". Trailing newlines and spaces are stripped so "90\n" compares
// equal to "90".
std::string RotationOf(const std::string& path) {
    std::string rotation;
    Run("ffprobe -v error -select_streams v:0 -show_entries stream_side_data=rotation -of csv=p=0 " + Quote(path),
        &rotation);
    while (!rotation.empty() && (rotation.back() == '\n' || rotation.back() == ' ')) rotation.pop_back();
    return rotation;
}

// An unreadable path yields an empty string with no error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates any existing file, and a failure to open or write is not reported.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// directory_iterator throws filesystem_error when dir does not exist. The sort gives a stable
// order, since the iterator's order is unspecified.
std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Inside single quotes the POSIX shell expands nothing, so only a quote itself needs care: it
// becomes '\'' (close, escaped quote, reopen). For example, it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

pid_t Spawn(const std::string& command) {
    // With exec, the shell replaces itself with the command, so the returned pid is the program's
    // own and signals sent to it reach that program rather than an intermediate sh.
    const std::string line = "exec " + command;
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    pid_t pid = -1;
    // The child inherits this process's environment, including variables set earlier with setenv.
    // A nonexistent command still starts sh, which then exits nonzero, so -1 means only that
    // posix_spawn itself failed.
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    return pid;
}

int WaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A waitpid error, such as a pid that is not our child, gives -1. A child killed by signal 9
    // gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Run(const std::string& command, std::string* out, bool mergeStderr) {
    // Only stdout goes through the pipe unless 2>&1 is appended to the command text.
    const std::string cmd = command + (mergeStderr ? " 2>&1" : "");
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    // Reading to end of file before pclose keeps the child from blocking on a full pipe, and when
    // out is null the output is still read and dropped for that reason.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        if (out) out->append(buf, n);
    const int status = pclose(p);
    // Unlike WaitExit, an end by signal and a failed pclose both give -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double DurationSeconds(const std::string& path) {
    std::string text;
    // A nonzero ffprobe exit gives -1, and stderr is discarded inside the shell command.
    if (Run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quote(path) + " 2>/dev/null", &text) != 0)
        return -1;
    try {
        // stod parses the leading number and ignores the trailing newline. Empty output or text
        // such as "N/A" throws, which becomes -1.
        return std::stod(text);
    } catch (const std::exception&) {
        return -1;
    }
}

namespace {

// These are the subtitle sources of MultiTrackSource: one SRT cue and one ASS dialogue line, both
// shown from 1 s to 2 s.
const char* const kSrt = "1\n00:00:01,000 --> 00:00:02,000\nHello there\n\n";
const char* const kAss =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,DejaVu Sans,28,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Bonjour\n";

}  // namespace

// The subtitle files are written to a fresh TempDir on every call, even when tracks.mkv is already
// cached and they go unread. "-map 0" to "-map 4" keep all five inputs as separate streams in
// input order, which gives the stream numbers listed in the header.
std::string MultiTrackSource() {
    const std::string dir = TempDir();
    WriteFile(dir + "/en.srt", kSrt);
    WriteFile(dir + "/fr.ass", kAss);
    return GeneratedOnce(
        "tracks.mkv",
        "-f lavfi -i color=c=blue:s=320x240:r=25:d=3 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 "
        "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=3 -i " + Quote(dir + "/en.srt") + " -i " +
            Quote(dir + "/fr.ass") +
            " -map 0 -map 1 -map 2 -map 3 -map 4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -c:s:0 srt "
            "-c:s:1 ass -metadata:s:a:0 language=eng -metadata:s:a:1 language=ger -metadata:s:s:0 language=eng "
            "-metadata:s:s:1 language=fre -disposition:a:0 0 -disposition:a:1 default -disposition:s:0 0 "
            "-disposition:s:1 0");
}


// Names are checked in a fixed order: the truncated pair, the three rotated files, random.bin,
// then the recipe table. An unknown name fails the test and returns "".
std::string Fixture(const std::string& name) {
    std::lock_guard lock(FixtureMutex());
    const fs::path dir = FixtureDir();
    const fs::path path = dir / name;
    // An existing file is returned as it is, because every writer renames into place only after
    // success.
    if (fs::exists(path)) return path.string();
    fs::create_directories(dir);
    // Made under a temporary name and renamed, so parallel test programs never see half a file.
    const fs::path tmp = dir / (".tmp-" + std::to_string(getpid()) + "-" + name);
    bool ok = false;
    if (name == "truncated.mp4" || name == "truncated.ts") {
        // This nested call takes the recursive lock again and may build av.mp4 or av.ts first; if
        // that yields "", this fixture is not made either.
        const std::string src = Fixture(name == "truncated.mp4" ? "av.mp4" : "av.ts");
        ok = !src.empty() && MakeTruncated(src, tmp.string());
    } else if (name == "rotated.mp4" || name == "rotated180.mp4" || name == "rotated270.mp4") {
        // The tool writes a display matrix only when it copies a stream.
        const std::string src = Fixture("portrait.mp4");
        // Only these three names reach this branch, so any name that is not 90 or 180 means 270.
        const std::string turn = name == "rotated.mp4" ? "90" : name == "rotated180.mp4" ? "180" : "270";
        std::string log;
        // -c copy keeps the encoded pictures of portrait.mp4 unchanged and adds only the rotate
        // tag to its first video stream.
        ok = !src.empty() && Run("ffmpeg -nostdin -loglevel error -y -i " + Quote(src) + " -c copy -metadata:s:v:0 rotate=" +
                                     turn + " -f mp4 " + Quote(tmp.string()),
                                 &log, true) == 0;
        if (!ok) ADD_FAILURE() << "ffmpeg could not make " << name << ": " << log;
    } else if (name == "random.bin") {
        ok = MakeRandom(tmp.string());
    } else {
        auto it = Recipes().find(name);
        if (it == Recipes().end()) {
            ADD_FAILURE() << "no fixture recipe named " << name;
            return "";
        }
        const std::string ext = path.extension().string();
        // The muxer comes from the extension: .mkv gives matroska, .ts gives mpegts and .m4a gives
        // ipod, and any other extension (mp4, avi, wav, flac, …) is used as its own format name.
        std::string format = ext == ".mkv" ? "matroska" : ext.substr(1);
        if (format == "ts") format = "mpegts";
        if (format == "ogg") format = "ogg";
        if (format == "m4a") format = "ipod";
        std::string log;
        const int rc = Run("ffmpeg -nostdin -loglevel error -y " + it->second + " -f " + format + " " +
                               Quote(tmp.string()),
                           &log, true);
        ok = rc == 0;
        if (!ok) ADD_FAILURE() << "ffmpeg could not make " << name << ": " << log;
    }
    // On failure the partial temporary file is removed (a missing one is no error) and "" is
    // returned, so a later call tries again.
    if (!ok) {
        fs::remove(tmp);
        return "";
    }
    // rename replaces the file in one step on the same filesystem, so readers see either no file
    // or the whole file. If two processes make the same fixture, each writes its own temporary
    // file and the later rename wins.
    fs::rename(tmp, path);
    return path.string();
}

std::string TempDir() {
    // The root is made once per process and named after its pid, so parallel test programs never
    // share it. atexit needs a plain function pointer, so the capture-free handler recomputes the
    // path from getpid; its error_code keeps cleanup from throwing at a normal exit.
    static const fs::path root = [] {
        fs::path p = fs::temp_directory_path() / ("quillmar-test-" + std::to_string(getpid()));
        fs::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("quillmar-test-" + std::to_string(getpid())), ec);
        });
        return p;
    }();
    // The counter is bumped under the mutex, so each call gets a new numbered subfolder (1, 2, 3,
    // …) even from several threads, and initialising root as a static is itself thread-safe.
    static int counter = 0;
    static std::mutex m;
    std::lock_guard lock(m);
    fs::path d = root / std::to_string(++counter);
    fs::create_directories(d);
    return d.string();
}

}  // namespace testmedia
