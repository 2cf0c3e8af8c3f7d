// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small media files made with the ffmpeg tool at test time, cached in the build tree.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testmedia {

// Path of the named fixture, made on first use. Names (see TestMedia.cpp for the recipes):
//   av.mp4 av.mkv av.avi av.mov av.ts av.flv av.ogg av.webm   2 s video 320x240@25 + stereo audio
//   audio.wav audio.mp3                                          2 s stereo sine, 44.1 kHz
//   short.mp4    1 s video 320x240@25 + stereo audio; short.wav  1 s stereo sine, 44.1 kHz
//   odd.mkv                                                      175x97 video (stored 174x96), 1 s, no audio
//   oddsize.mkv                                                  175x97 video kept odd (4:4:4), 1 s, no audio
//   meta.mkv     title/artist/album/comment tags, audio language "eng"
//   ntsc.ts      160x120 video at 30000/1001 + audio with language "eng" only, 1 s
//   6ch.mkv      video + 6-channel audio
//   keyint.mp4   20 s video 320x240@24 with a key frame every 200 pictures (8.33 s) + stereo audio
//   cover.mp3    2 s mono sine with a 160x120 cover picture (an attached picture)
//   truncated.mp4 truncated.ts                                   cut to a third
//   random.bin                                                   64 KiB of random bytes
// Source kinds of the conversion matrix, 1 s each:
//   rate15.avi (1000000/66667 fps) film.mp4 (24000/1001) vfr.mkv interlaced.ts (29.97, fields)
//   silent.mp4 (no sound) sound.m4a mono8k.wav (8-bit) hires.flac (96 kHz) odd321.mp4 (321x241)
//   h264_10bit.mkv h264_422.mkv pal8.mov qtrle.mov cinepak.avi (no sound) anamorphic.mp4
//   rotated.mp4 h720.mp4 (1280x720); long.mp4: 8 s of 25 fps pictures, no sound
// interlaced.avi: interlaced MPEG-4 pictures whose stream does not say its field order, 1 s.
// h1080.mp4: 0.5 s of 1920x1080@30 with stereo sound. Black bars: pillarbox.mp4 (480x360 picture
// in 640x360, 80 pixels left and right, 2 s), letterbox.mp4 (640x360 in 640x480, 60 pixels above
// and below, fading in from black over its first of 3 s)
// Stored turned: portrait.mp4 holds 240x320 pictures with sound, 1 s; rotated.mp4, rotated180.mp4
// and rotated270.mp4 are its copies whose display matrix turns them by 90, 180 and 270 degrees
// clockwise (shown 320x240, 240x320 and 320x240).
// Fails the current test (and returns "") when the tool cannot make it.
std::string Fixture(const std::string& name);

// Folder of the cached fixtures.
std::string FixtureDir();

// tracks.mkv: 3 s of a blue 320x240 picture; sound 440 Hz in English (stream 1) and 1000 Hz in
// German (stream 2, marked default); an English SRT track (stream 3, "Hello there") and a French
// ASS track (stream 4, "Bonjour"), both showing from 1 s to 2 s.
std::string MultiTrackSource();

// FixtureDir()/name made once with "ffmpeg -v error -y ARGS OUTPUT" (ARGS: inputs and codecs); safe
// when several test processes ask at once. Fails the current test when the tool fails.
std::string GeneratedOnce(const std::string& name, const std::string& args);

// A fresh empty folder for a test's outputs, removed at exit of the test program.
std::string TempDir();

// Runs a command through the shell; returns its exit status and fills out with stdout (+stderr when mergeStderr).
int Run(const std::string& command, std::string* out = nullptr, bool mergeStderr = false);

// Starts a shell command as a child that becomes the program it names (exec); its process id,
// or -1. For tests that act on the child while it runs.
pid_t Spawn(const std::string& command);
// Waits for a child started by Spawn: its exit status, or 128 + the signal that ended it.
int WaitExit(pid_t pid);

// Path of the built quillmar-cli.
std::string CliPath();

// A committed data file (data/NAME in the source tree): the shipped format file or settings.
std::string SourceDataFile(const std::string& name);

// Whole-file helpers for tests that check bytes on disk.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& dir);

// A media file's duration in seconds as ffprobe reads it from the container; -1 when unreadable.
double DurationSeconds(const std::string& path);

// The turn of a file's first video stream as ffprobe reads its display matrix ("90", "-90", ...),
// "" when it has none.
std::string RotationOf(const std::string& path);

// Quotes a path for the shell.
std::string Quote(const std::string& s);

}  // namespace testmedia
