// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the transcoder tests: run a task from a command line, read what ffprobe sees.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/task/CustomFFmpeg.h"
#include "base/FFmpegLogger.h"
#include "support/TestMedia.h"

namespace transcodetest {

// Filled in by RunTask: configured stays false when an option, input or output is refused, so an
// error with configured true came from Transcode itself.
struct TRunResult {
    bool configured = false;  // every option, input and output was accepted
    bool finished = false;
    std::string error;        // the failing step's message
    std::vector<std::string> log;
    // Substring match over every captured line, so Logged("rate") is true for any line that
    // contains "rate"; an empty log always gives false.
    bool Logged(const std::string& text) const {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// Collects the logger's lines while alive.
class TLogCapture {
public:
    // Sets up the single logger instance: events are not handed over to the main thread, so the
    // handler can run on the engine's own threads, which is why lines_ is guarded by mutex_.
    TLogCapture() {
        TFFLogger::Instance().SetTriggerEventInMainThread(false);
        TFFLogger::Instance().SetLogLevel(llVerbose);
        TFFLogger::Instance().HookLibraryLog();
        TFFLogger::Instance().SetOnLog([this](TFFBaseComponent*, uint32_t, TLogLevel, const std::string& msg) {
            std::lock_guard lock(mutex_);
            lines_.push_back(msg);
        });
    }
    // Clears the handler so the logger cannot call into a destroyed capture; the level and library
    // hook stay as they were set.
    ~TLogCapture() { TFFLogger::Instance().SetOnLog({}); }
    // Returns a copy taken under the lock, so the caller can read it while the logger may still be
    // appending.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Runs one task from a transcoder command line: "-NAME VALUE" options, "-i FILE", "-join", bare
// output names. `beforeRun` may install callbacks.
inline TRunResult RunTask(const std::vector<std::string>& args,
                          const std::function<void(TCustomFFmpeg&)>& beforeRun = {}) {
    // Options that take no value; any other "-NAME" takes the next word as its value, so a switch
    // missing from this set would swallow the following argument.
    static const std::set<std::string> switches = {"an", "vn", "sn", "copyts", "xerror", "shortest", "re",
                                                   "y",  "dump", "hex", "intra", "psnr", "sameq", "qphist",
                                                   "force_fps", "isync", "newvideo", "newaudio", "newsubtitle"};
    TRunResult result;
    TLogCapture capture;
    TCustomFFmpeg task;
    task.Reset();
    // Set by "-join" and cleared after the next output name, so it applies to that one output
    // only.
    bool join = false;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // A word without a leading '-', and a lone "-", is an output name; a negative result
            // from AddOutput ends the configuration with the task's last error.
            if (a.size() < 2 || a[0] != '-') {
                if (task.AddOutput(a, join) < 0) throw FFmpegException(task.LastError());
                join = false;
                continue;
            }
            const std::string name = a.substr(1);
            if (name == "join") {
                join = true;
            } else if (switches.count(name)) {
                task.SetOption(name, "");
            } else if (name == "i") {
                // args.at throws std::out_of_range, not FFmpegException, when "-i" or a valued
                // option is the last word.
                if (!task.OpenInput(args.at(++i))) throw FFmpegException(task.LastError());
            } else {
                task.SetOption(name, args.at(++i));
            }
        }
        result.configured = true;
        // Callbacks go in after every option is accepted and before Transcode, so they see the
        // configured task.
        if (beforeRun) beforeRun(task);
        task.Transcode();
    } catch (const FFmpegException& e) {
        result.error = e.what();
    }
    // Runs after success and failure alike; Finished is read only after the task has been cleaned
    // up.
    task.CloseCodecs();
    task.Cleanup();
    result.finished = task.Finished();
    result.log = capture.Lines();
    return result;
}

struct TStreamFacts {
    std::string type, codec;
    int width = 0, height = 0, sampleRate = 0, channels = 0;
    double duration = -1, startTime = 0;
    long packets = 0;
};

struct TFileFacts {
    bool readable = false;
    double duration = -1;
    std::vector<TStreamFacts> streams;
    const TStreamFacts* Stream(const std::string& type) const {
        for (const TStreamFacts& s : streams)
            if (s.type == type) return &s;
        return nullptr;
    }
};

// Empty values and ffprobe's "N/A" both map to -1, the same mark the defaults use for an unknown
// duration.
inline double ToDouble(const std::string& v) { return v.empty() || v == "N/A" ? -1 : std::atof(v.c_str()); }

// What ffprobe reads from a file (stream durations from the packets when the container has none).
inline TFileFacts Probe(const std::string& path) {
    std::string out;
    // -count_packets makes ffprobe read the whole file to fill nb_read_packets; the default writer
    // prints one key=value per line between [STREAM]/[/STREAM] and [FORMAT]/[/FORMAT] markers.
    const int rc = testmedia::Run("ffprobe -v error -count_packets -show_entries "
                                  "format=duration:stream=codec_type,codec_name,width,height,sample_rate,channels,"
                                  "duration,start_time,nb_read_packets -of default " +
                                      testmedia::Quote(path),
                                  &out);
    TFileFacts facts;
    facts.readable = rc == 0;
    std::istringstream in(out);
    std::string line;
    // Points at the last stream added; reset at each closing marker so format keys are not written
    // into a stream.
    TStreamFacts* current = nullptr;
    while (std::getline(in, line)) {
        if (line == "[STREAM]") {
            facts.streams.emplace_back();
            current = &facts.streams.back();
            continue;
        }
        if (line == "[/STREAM]") {
            current = nullptr;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Outside a stream section only the format's duration is kept; every other key there is
        // skipped.
        if (!current) {
            if (key == "duration") facts.duration = ToDouble(value);
            continue;
        }
        if (key == "codec_type") current->type = value;
        else if (key == "codec_name") current->codec = value;
        else if (key == "width") current->width = std::atoi(value.c_str());
        else if (key == "height") current->height = std::atoi(value.c_str());
        else if (key == "sample_rate") current->sampleRate = std::atoi(value.c_str());
        else if (key == "channels") current->channels = std::atoi(value.c_str());
        else if (key == "duration") current->duration = ToDouble(value);
        else if (key == "start_time") current->startTime = ToDouble(value);
        else if (key == "nb_read_packets") current->packets = std::atol(value.c_str());
    }
    return facts;
}

// The first audio stream decoded to mono 16-bit samples at its own rate.
inline std::vector<int16_t> DecodeAudio(const std::string& path, int channels = 1) {
    std::string out;
    testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(path) + " -map 0:a:0 -ac " +
                       std::to_string(channels) + " -f s16le -",
                   &out);
    // Two bytes per sample, copied in host byte order from s16le; an odd trailing byte is dropped,
    // and with channels above 1 the samples are interleaved.
    std::vector<int16_t> samples(out.size() / 2);
    std::memcpy(samples.data(), out.data(), samples.size() * 2);
    return samples;
}

// True when the ffmpeg tool decodes the whole file without an error line.
inline bool DecodesCleanly(const std::string& path) {
    std::string out;
    // A zero exit status is not enough: any output line at error level also counts as a failure.
    const int rc = testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(path) + " -f null -", &out, true);
    return rc == 0 && out.empty();
}

// Makes a file with the ffmpeg tool into dir; returns its path ("" and a test failure otherwise).
inline std::string MakeMedia(const std::string& dir, const std::string& name, const std::string& ffmpegArgs) {
    const std::string path = dir + "/" + name;
    std::string log;
    // -y lets the file be made again over one left by an earlier run in the same folder.
    if (testmedia::Run("ffmpeg -nostdin -v error -y " + ffmpegArgs + " " + testmedia::Quote(path), &log, true) != 0) {
        ADD_FAILURE() << "ffmpeg could not make " << name << ": " << log;
        return "";
    }
    return path;
}

// The pack mux rate of an MPEG program stream's first pack header, in bits per second (-1: none).
inline long PackMuxRate(const std::string& path) {
    const std::string b = testmedia::ReadFile(path);
    // Finds the first pack start code; the bound of 13 bytes covers the highest byte read, at +
    // 12.
    const size_t at = b.find(std::string("\0\0\1\xba", 4));
    if (at == std::string::npos || at + 13 > b.size()) return -1;
    auto u = [&](size_t i) { return static_cast<long>(static_cast<uint8_t>(b[at + i])); };
    // The top bits 01 in the byte after the start code mark an MPEG-2 pack, whose 22-bit rate
    // spans bytes 10 to 12; an MPEG-1 pack keeps it in bytes 9 to 11 between marker bits.
    const long units = (u(4) & 0xc0) == 0x40 ? (u(10) << 14) | (u(11) << 6) | (u(12) >> 2)  // MPEG-2 pack
                                              : ((u(9) & 0x7f) << 15) | (u(10) << 7) | (u(11) >> 1);  // MPEG-1 pack
    // The field counts units of 50 bytes per second, 400 bits each: 2520 units give 1,008,000 bits
    // per second.
    return units * 400;
}

// ffprobe's start time of the file.
inline double StartTime(const std::string& path) {
    std::string out;
    testmedia::Run("ffprobe -v error -show_entries format=start_time -of csv=p=0 " + testmedia::Quote(path), &out);
    // atof reads the leading number and ignores the trailing newline; a non-numeric answer such as
    // "N/A" gives 0, not -1.
    return out.empty() ? -1 : std::atof(out.c_str());
}

}  // namespace transcodetest
