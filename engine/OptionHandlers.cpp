// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OptionHandlers.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#include "engine/CustomFFmpeg.h"
#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/Presets.h"

extern "C" {
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

namespace {
// Strips spaces, tabs, CR and LF from both ends: "  5 \n" becomes "5", and a value made only of
// whitespace becomes empty.
std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The number at the start of `p` (0 when there is none), whatever the process's locale.
double LeadingDouble(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    // std::from_chars accepts a leading '-' but not a '+', so one '+' is skipped here first;
    // "+0.5" reads as 0.5.
    if (*p == '+') ++p;
    double v = 0.0;
    // On no digits from_chars leaves v untouched, so the result stays 0.0. Any text after the
    // number is ignored, and the reading does not depend on the C locale's decimal point.
    std::from_chars(p, p + std::strlen(p), v);
    return v;
}

// Being [[noreturn]] lets callers end a branch with it, for example a catch block inside a
// value-returning lambda, without a return statement after it.
[[noreturn]] void Fail(const std::string& message) { throw FFmpegException(message); }

// Accepts an option that needs no work here, and only records its name at info level.
void DoNothing(TCustomFFmpeg& task, const std::string& name, const std::string&) {
    TFFLogger::Instance().Log(&task, llInfo, "Do nothing: option - " + name);
}

// Options listed but not handled: each use aborts the option parse by throwing.
void Todo(TCustomFFmpeg&, const std::string& name, const std::string&) { Fail("TODO: option - " + name); }

// The pad options are refused outright, and the message points to the pad video filter instead.
void PadRemoved(TCustomFFmpeg&, const std::string&, const std::string&) { Fail("Please use vfilters=pad"); }

// A known level name is matched case-insensitively and passed through unchanged. Anything else
// must parse as an integer: ParseIntValue throws otherwise. The trimmed number text is then passed
// on, so "16" goes in as "16".
void LogLevel(TCustomFFmpeg&, const std::string&, const std::string& value) {
    static const char* const kNames[] = {"quiet", "panic", "fatal", "error", "warning", "info", "verbose", "debug"};
    for (const char* n : kNames)
        if (strcasecmp(value.c_str(), n) == 0) return TFFLogger::Instance().SetLogLevelByName(value);
    ParseIntValue(value);  // a level that is not a name must be a number
    TFFLogger::Instance().SetLogLevelByName(Trimmed(value));
}

// Only logs a warning; no time limit is set.
void TimeLimit(TCustomFFmpeg& task, const std::string&, const std::string&) {
    TFFLogger::Instance().Log(&task, llWarning, "Warning: -timelimit not implemented on Windows");
}

// strtol with base detection, then one separator character skipped when present.
long NextNumber(const char*& p) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 0);
    p = end;
    if (*p) ++p;
    return v;
}
}  // namespace

// Handlers that write the task's settings directly (TCustomFFmpeg grants this struct access).
struct TOptionHandlers {
    // The one access path to the task's private settings_ used by every handler below.
    static TTaskSettings& S(TCustomFFmpeg& t) { return t.settings_; }

    // row.target holds either a handler function or a pointer to one settings member, and the
    // visit picks the conversion by the member's type. For a bool member, a vkAny row sets true
    // whatever the value; any other row sets false only for exactly "0", so "00" or "no" give
    // true. An int64 member is read as a duration only for vkDuration rows, for example "ss". All
    // other kinds are ignored here.
    static void Apply(TCustomFFmpeg& task, const TOptionDef& row, const std::string& name, const std::string& value) {
        TTaskSettings& s = S(task);
        std::visit(
            [&](auto target) {
                using T = decltype(target);
                if constexpr (std::is_same_v<T, TOptionFn>) {
                    target(task, name, value);
                } else if constexpr (std::is_same_v<T, bool TTaskSettings::*>) {
                    s.*target = row.kind == TValueKind::vkAny || value != "0";
                } else if constexpr (std::is_same_v<T, int TTaskSettings::*>) {
                    s.*target = ParseIntValue(value);
                } else if constexpr (std::is_same_v<T, int64_t TTaskSettings::*>) {
                    s.*target = row.kind == TValueKind::vkDuration ? ParseDurationValue(name, value) : ParseInt64Value(value);
                } else if constexpr (std::is_same_v<T, double TTaskSettings::*>) {
                    s.*target = ParseFloatValue(value);
                } else {
                    s.*target = value;
                }
            },
            row.target);
    }

    // "pgmyuv" is kept as the image2 format plus the pgmyuvInput switch; any other name is stored
    // as given.
    static void FormatName(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (value == "pgmyuv") {
            TFFLogger::Instance().Log(&task, llInfo, "pgmyuv format is deprecated, use image2");
            S(task).formatName = "image2";
            S(task).pgmyuvInput = true;
        } else {
            S(task).formatName = value;
        }
    }

    // The count is checked before parsing, so the call fails once kMaxStreamMaps entries exist.
    // "0:1" maps file 0 stream 1 and syncs to itself, and "0:1:1:0" syncs to file 1 stream 0.
    static void Map(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        auto& maps = S(task).streamMaps;
        if (static_cast<int>(maps.size()) >= kMaxStreamMaps) Fail(Format("Too many stream maps (at most %d)", kMaxStreamMaps));
        const char* p = value.c_str();
        TStreamMap m;
        m.fileIndex = static_cast<int>(NextNumber(p));
        m.streamIndex = static_cast<int>(NextNumber(p));
        // After two numbers, p is at the end of the text only when no sync pair was given.
        if (*p) {
            m.syncFileIndex = static_cast<int>(NextNumber(p));
            m.syncStreamIndex = static_cast<int>(NextNumber(p));
        } else {
            m.syncFileIndex = m.fileIndex;
            m.syncStreamIndex = m.streamIndex;
        }
        maps.push_back(m);
    }

    // "1:0" copies the metadata of input file 0 to output file 1. The first number is the output
    // file and the second the input file. The entry limit is checked before parsing, as in Map.
    static void MapMetaData(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        auto& maps = S(task).metaDataMaps;
        if (static_cast<int>(maps.size()) >= kMaxMetaDataMaps)
            Fail(Format("Too many metadata maps (at most %d)", kMaxMetaDataMaps));
        const char* p = value.c_str();
        TMetaDataMap m;
        m.outFileIndex = static_cast<int>(NextNumber(p));
        m.inFileIndex = static_cast<int>(NextNumber(p));
        maps.push_back(m);
    }

    // The recording time also becomes the task's total duration, so both hold the same microsecond
    // count. "-t 1:30" gives 90000000 for each.
    static void RecordingTime(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        const int64_t us = ParseDurationValue(name, value);
        S(task).recordingTimeUs = us;
        task.totalDurationUs_ = us;
    }

    // "1:0.5" sets the timestamp scale of stream 1 to 0.5. With nothing after the separator,
    // LeadingDouble yields 0.
    static void InputTsScale(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const char* p = value.c_str();
        const long stream = NextNumber(p);
        // A negative index would address outside the table just as a large one would.
        if (stream < 0 || stream >= MAX_STREAMS) Fail(Format("stream index over MAX_STREAMS(%d)", MAX_STREAMS));
        S(task).inputTsScale[stream] = LeadingDouble(p);
    }

    // ParseDateValue gives microseconds, and rounding to the nearest whole second turns 1500000
    // into 2.
    static void Timestamp(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        S(task).timestampSeconds = std::llround(static_cast<double>(ParseDateValue(name, value)) / 1000000.0);
    }

    // The split is at the first '=': "title=a=b" stores the key "title" with the value "a=b". An
    // empty key, as in "=x", is accepted.
    static void Metadata(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const size_t eq = value.find('=');
        if (eq == std::string::npos) Fail("Missing =");
        S(task).metadata.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    }

    // The template argument picks the frame-limit slot: data, video or audio, per the rows below.
    template <int index>
    static void MaxFrames(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        S(task).maxFrames[index] = ParseIntValue(value);
    }

    static void Target(TCustomFFmpeg& task, const std::string&, const std::string& value) { ApplyTargetOption(task, value); }

    // Nothing is checked when there is no option store or the store refuses the value. "ab" reads
    // back the audio "b" value; "b" and "vb" read the video one. A rate under 1000, such as "64"
    // meant as kbit/s, only logs a warning.
    static void BitRate(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        TOptionStore* store = task.OptionStore();
        if (!store || !store->Set(name, value)) return;
        const int64_t rate = store->GetInt(name[0] == 'a' ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO, "b");
        if (rate < 1000)
            TFFLogger::Instance().Log(&task, llWarning,
                                      "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s");
    }

    // An empty value keeps the previous rate. av_parse_video_rate accepts a number, a fraction
    // such as "30000/1001", or a known abbreviation.
    static void FrameRate(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (value.empty()) return;
        AVRational rate;
        if (av_parse_video_rate(&rate, value.c_str()) < 0) Fail("Incorrect frame rate");
        S(task).frameRate = rate;
    }

    // An empty value keeps the previous size. Text the library cannot read as a size or size
    // abbreviation throws.
    static void FrameSize(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (value.empty()) return;
        int w = 0, h = 0;
        if (av_parse_video_size(&w, &h, value.c_str()) < 0) Fail("Incorrect frame size");
        S(task).frameWidth = w;
        S(task).frameHeight = h;
    }

    // "16:9" gives 16/9 = 1.777…, and "1.333" is read as a float. An unreadable part or a
    // denominator of 0 or less leaves the ratio at 0. So "4:0", "x:9" and "0" all end in the same
    // error.
    static void Aspect(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (value.empty()) return;
        // Turns a parse failure into 0, so every bad input reaches the single zero check below.
        auto intOr0 = [](const std::string& t) {
            try {
                return ParseIntValue(t);
            } catch (const FFmpegException&) {
                return 0;
            }
        };
        double aspect = 0.0;
        const size_t colon = value.find(':');
        if (colon != std::string::npos) {
            const int x = intOr0(value.substr(0, colon)), y = intOr0(value.substr(colon + 1));
            if (y > 0) aspect = static_cast<double>(x) / y;
        } else {
            try {
                aspect = ParseFloatValue(value);
            } catch (const FFmpegException&) {
                aspect = 0.0;
            }
        }
        if (aspect == 0.0) Fail("Incorrect aspect ratio specification.");
        S(task).frameAspectRatio = aspect;
    }

    // "list" logs one line per pixel format instead of setting one. An unknown name throws, so the
    // stored format is never AV_PIX_FMT_NONE.
    static void PixelFormat(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (value == "list") {
            char buf[128];
            // Index -1 makes av_get_pix_fmt_string write the column header. Indices without a
            // descriptor are skipped, since the enum range can have gaps.
            for (int i = -1; i < AV_PIX_FMT_NB; ++i) {
                if (i >= 0 && !av_pix_fmt_desc_get(static_cast<AVPixelFormat>(i))) continue;
                TFFLogger::Instance().Log(&task, llInfo,
                                          Trimmed(av_get_pix_fmt_string(buf, sizeof buf, static_cast<AVPixelFormat>(i))));
            }
            return;
        }
        const AVPixelFormat f = av_get_pix_fmt(value.c_str());
        if (f == AV_PIX_FMT_NONE) Fail(Format("Unknown pixel format requested: %s", value.c_str()));
        S(task).pixelFormat = f;
    }

    static void SampleFormat(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (value == "list") {
            char buf[128];
            // As for pixel formats, index -1 makes the library write the header line before the
            // formats.
            for (int i = -1; i < AV_SAMPLE_FMT_NB; ++i)
                TFFLogger::Instance().Log(&task, llInfo,
                                          Trimmed(av_get_sample_fmt_string(buf, sizeof buf, static_cast<AVSampleFormat>(i))));
            return;
        }
        S(task).sampleFormat = av_get_sample_fmt(value.c_str());
    }

    // A band of 0 or less is ignored. Otherwise it is stored and subtracted from the current frame
    // width or height, so later crops and the encoder see the reduced size. With a width of 720,
    // cropleft 16 leaves 704, then cropright 16 leaves 688.
    static void Crop(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        const int band = ParseIntValue(value);
        if (band <= 0) return;
        TTaskSettings& s = S(task);
        const bool vertical = name == "croptop" || name == "cropbottom";
        int& extent = vertical ? s.frameHeight : s.frameWidth;
        // The band must leave at least one pixel of the size known at this point. Crops are
        // checked against the size set so far, which is why the order of options matters.
        if (band >= extent)
            Fail(vertical ? "Vertical crop dimensions are outside the range of the original image.\n"
                            "Remember to crop first and scale second."
                          : "Horizontal crop dimensions are outside the range of the original image.\n"
                            "Remember to crop first and scale second.");
        const char* which = name == "croptop" ? "Top" : name == "cropbottom" ? "Bottom" : name == "cropleft" ? "Left" : "Right";
        TFFLogger::Instance().LogFmt(&task, llWarning, "Crop%s is deprecated in favor of the crop avfilter", which);
        (name == "croptop"      ? s.cropTop
         : name == "cropbottom" ? s.cropBottom
         : name == "cropleft"   ? s.cropLeft
                                : s.cropRight) = band;
        extent -= band;
    }

    // Accepts only 0 < q <= 255: "0" and "300" throw, "2.5" is stored.
    static void QScale(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const double q = ParseFloatValue(value);
        if (!(q > 0.0 && q <= 255.0)) Fail("qscale must be > 0.0 and <= 255");
        S(task).qscale = q;
    }

    static void RcOverride(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        S(task).rcOverride = value;
    }

    // The first letter of the option name picks the stream type: 'v' video, 'a' audio, anything
    // else subtitle. An empty value changes nothing. "copy" sets the stream-copy switch and leaves
    // the codec name empty.
    static void CodecName(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        if (value.empty()) return;
        TTaskSettings& s = S(task);
        const char kind = name[0];
        std::string& codec = kind == 'v' ? s.videoCodecName : kind == 'a' ? s.audioCodecName : s.subtitleCodecName;
        bool& copy = kind == 'v' ? s.videoStreamCopy : kind == 'a' ? s.audioStreamCopy : s.subtitleStreamCopy;
        codec.clear();
        if (value == "copy")
            copy = true;
        else
            codec = value;
    }

    // Only 1 and 2 are accepted; any other integer throws.
    static void Pass(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const int pass = ParseIntValue(value);
        if (pass != 1 && pass != 2) Fail("pass number can be only 1 or 2");
        S(task).pass = pass;
    }

    // Names the stats file after the local time of day, e.g. 14:03:09 gives "vstats_140309.log" in
    // StatsFolder().
    static void VStats(TCustomFFmpeg& task, const std::string&, const std::string&) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char hms[16];
        std::strftime(hms, sizeof hms, "%H%M%S", &local);
        S(task).vstatsFile = Format("%svstats_%s.log", StatsFolder().c_str(), hms);
    }

    static void VStatsFile(TCustomFFmpeg& task, const std::string&, const std::string& value) { S(task).vstatsFile = value; }

    // Splits on '|' when the value has one, otherwise on spaces. "a.so|x y" gives two tokens,
    // "a.so x y" three. At most 254 tokens are kept, and runs of separators yield no empty tokens.
    static void VideoHook(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const char* separator = value.find('|') != std::string::npos ? "|" : " ";
        std::vector<std::string> tokens;
        size_t i = 0;
        while (i < value.size() && tokens.size() < 254) {
            i = value.find_first_not_of(separator, i);
            if (i == std::string::npos) break;
            const size_t end = value.find_first_of(separator, i);
            tokens.push_back(value.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? value.size() : end;
        }
        // The hooks switch is set only after the hook was added; no tokens or a non-zero result
        // from AddVideoHook throws.
        if (tokens.empty() || task.AddVideoHook(tokens) != 0) Fail("Failed to add video hook function: " + value);
        S(task).usingVideoHooks = true;
    }

    static void VideoFilters(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (!value.empty()) S(task).videoFilters = value;
    }

    // The option name picks the matrix: "intra_matrix" the intra one, anything else the inter one.
    // The matrix is recreated and zeroed, and then 64 comma-separated coefficients are read. atoi
    // gives 0 for text that is not a number.
    static void Matrix(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        std::optional<TQuantMatrix>& m = name == "intra_matrix" ? S(task).intraMatrix : S(task).interMatrix;
        m.emplace();
        m->fill(0);
        const char* p = value.c_str();
        for (int i = 0; i < 64; ++i) {
            (*m)[i] = static_cast<uint16_t>(std::atoi(p));
            p = std::strchr(p, ',');
            // With fewer than 64 values the error names the index of the last value read: "8,16"
            // fails at coeff 1. Text after the 64th value is ignored.
            if (!p) {
                if (i < 63) Fail(Format("Syntax error in matrix \"%s\" at coeff %d", value.c_str(), i));
                break;
            }
            ++p;
        }
    }

    // The four bytes become a tag with the first character in the lowest byte, so "XVID" puts 'X'
    // in bits 0–7 and 'D' in bits 24–31. An empty value changes nothing.
    static void Tag(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        if (value.empty()) return;
        const char kind = name[0];
        if (value.size() != 4)
            Fail(kind == 'v'   ? "video tag parameter must be 4 chars"
                 : kind == 'a' ? "audio tag parameter must be 4 chars"
                               : "subtitle tag parameter must be 4 chars");
        const auto* c = reinterpret_cast<const unsigned char*>(value.data());
        // The last byte is widened to uint32_t before the 24-bit shift, since a byte of 128 or
        // more shifted as int would not fit.
        const uint32_t tag = c[0] | (c[1] << 8) | (c[2] << 16) | (static_cast<uint32_t>(c[3]) << 24);
        (kind == 'v' ? S(task).videoTag : kind == 'a' ? S(task).audioTag : S(task).subtitleTag) = tag;
    }

    // A new stream is added to the most recent output file, so at least one output must already
    // exist.
    static void NewStream(TCustomFFmpeg& task, const std::string& name, const std::string&) {
        if (task.OutputFileCount() == 0) Fail("At least one output file must be specified");
        task.NewStreamInLastOutput(name == "newvideo"   ? AVMEDIA_TYPE_VIDEO
                                   : name == "newaudio" ? AVMEDIA_TYPE_AUDIO
                                                        : AVMEDIA_TYPE_SUBTITLE);
    }

    // "1:256" gives stream 1 the id 256. A missing colon or an empty side is refused before any
    // number is parsed.
    static void StreamId(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        const size_t colon = value.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == value.size())
            Fail(Format("Invalid value \"%s\" for option \"%s\", required syntax is \"index:value\"", value.c_str(),
                        name.c_str()));
        const int index = ParseIntValue(value.substr(0, colon));
        const int id = ParseIntValue(value.substr(colon + 1));
        // The map has one entry per stream of a file.
        if (index < 0 || index >= MAX_STREAMS) Fail(Format("stream index over MAX_STREAMS(%d)", MAX_STREAMS));
        S(task).streamIds[index] = id;
    }

    // The template argument picks the setting: true the sample rate, false the channel count. A
    // value of 0 or less is ignored without error.
    template <bool audio>
    static void PositiveRateOrChannels(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const int v = ParseIntValue(value);
        if (v > 0) (audio ? S(task).audioSampleRate : S(task).audioChannels) = v;
    }

    static void TvStandard(TCustomFFmpeg& task, const std::string&, const std::string& value) { S(task).tvStandard = value; }

    // An empty value, or one with no name before '=', is ignored. "name=args" is split at the
    // first '=', and the name must be a bitstream filter known to libavcodec. "vbsf" adds to the
    // video list, "absf" to the audio list, anything else to the subtitle list.
    static void BitstreamFilter(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        if (value.empty() || value[0] == '=') return;
        const size_t eq = value.find('=');
        TBitstreamFilterSpec entry;
        entry.name = eq != std::string::npos ? value.substr(0, eq) : value;
        if (eq != std::string::npos) entry.args = value.substr(eq + 1);
        entry.filter = av_bsf_get_by_name(entry.name.c_str());
        if (!entry.filter) Fail(Format("Unknown bitstream filter %s", Trimmed(value).c_str()));
        (name == "vbsf"   ? S(task).videoBitstreamFilters
         : name == "absf" ? S(task).audioBitstreamFilters
                          : S(task).subtitleBitstreamFilters)
            .push_back(std::move(entry));
    }

    static void Preset(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        ApplyPresetOption(task, name, value);
    }

    // The folder for "vstats" files: the program's folder, or the current folder when the program's
    // is not writable (an installed program's folder usually is not).
    static std::string StatsFolder() {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::string folder = ec ? std::string() : exe.parent_path().string();
        if (folder.empty() || access(folder.c_str(), W_OK) != 0) folder = std::filesystem::current_path(ec).string();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        return folder;
    }

    static std::vector<TOptionDef> MakeTable();
};

// Each row ties an option name to a value kind and either a handler or a settings member.
// DispatchOption takes the first row whose name matches exactly, so a repeated name would never
// reach its later row.
std::vector<TOptionDef> TOptionHandlers::MakeTable() {
    using K = TValueKind;
    using S = TTaskSettings;
    return {
        {"L", K::vkAny, &DoNothing},
        {"h", K::vkAny, &DoNothing},
        {"version", K::vkAny, &DoNothing},
        {"formats", K::vkAny, &DoNothing},
        {"codecs", K::vkAny, &DoNothing},
        {"bsfs", K::vkAny, &DoNothing},
        {"protocols", K::vkAny, &DoNothing},
        {"filters", K::vkAny, &DoNothing},
        {"loglevel", K::vkCustom, &LogLevel},
        {"f", K::vkCustom, &FormatName},
        {"i", K::vkAny, &DoNothing},
        {"y", K::vkAny, &DoNothing},
        {"map", K::vkCustom, &Map},
        {"map_meta_data", K::vkCustom, &MapMetaData},
        {"t", K::vkDuration, &RecordingTime},
        {"fs", K::vkInt64, &S::limitFileSizeBytes},
        {"ss", K::vkDuration, &S::startTimeUs},
        {"itsoffset", K::vkDuration, &S::inputTsOffsetUs},
        {"itsscale", K::vkCustom, &InputTsScale},
        {"timestamp", K::vkCustom, &Timestamp},
        {"metadata", K::vkCustom, &Metadata},
        {"dframes", K::vkInt, &MaxFrames<mfData>},
        {"benchmark", K::vkAny, &DoNothing},
        {"timelimit", K::vkAny, &TimeLimit},
        {"dump", K::vkBool, &S::dumpPackets},
        {"hex", K::vkBool, &S::dumpHex},
        {"re", K::vkBool, &S::rateEmulation},
        {"loop_input", K::vkBool, &S::loopInput},
        {"loop_output", K::vkInt, &S::loopOutput},
        {"v", K::vkInt, &S::verbose},
        {"target", K::vkCustom, &Target},
        {"threads", K::vkAny, &Todo},
        {"vsync", K::vkInt, &S::videoSyncMethod},
        {"async", K::vkInt, &S::audioSyncMethod},
        {"adrift_threshold", K::vkFloat, &S::audioDriftThresholdSeconds},
        {"vglobal", K::vkInt, &S::videoGlobalHeader},
        {"copyts", K::vkAny, &S::copyTimestamps},
        {"shortest", K::vkBool, &S::shortest},
        {"dts_delta_threshold", K::vkFloat, &S::dtsDeltaThresholdSeconds},
        {"programid", K::vkInt, &S::programId},
        {"xerror", K::vkAny, &S::exitOnError},
        {"copyinkf", K::vkInt, &S::copyInitialNonKeyframes},
        {"b", K::vkCustom, &BitRate},
        {"vb", K::vkCustom, &BitRate},
        {"vframes", K::vkInt, &MaxFrames<mfVideo>},
        {"r", K::vkCustom, &FrameRate},
        {"s", K::vkCustom, &FrameSize},
        {"aspect", K::vkCustom, &Aspect},
        {"pix_fmt", K::vkCustom, &PixelFormat},
        {"croptop", K::vkInt, &Crop},
        {"cropbottom", K::vkInt, &Crop},
        {"cropleft", K::vkInt, &Crop},
        {"cropright", K::vkInt, &Crop},
        {"padtop", K::vkAny, &PadRemoved},
        {"padbottom", K::vkAny, &PadRemoved},
        {"padleft", K::vkAny, &PadRemoved},
        {"padright", K::vkAny, &PadRemoved},
        {"padcolor", K::vkAny, &PadRemoved},
        {"intra", K::vkBool, &S::intraOnly},
        {"vn", K::vkBool, &S::videoDisable},
        {"vdt", K::vkInt, &S::videoDiscard},
        {"qscale", K::vkFloat, &QScale},
        {"rc_override", K::vkText, &RcOverride},
        {"vcodec", K::vkCustom, &CodecName},
        {"me_threshold", K::vkInt, &S::meThreshold},
        {"sameq", K::vkBool, &S::sameq},
        {"pass", K::vkInt, &Pass},
        {"passlogfile", K::vkText, &S::passLogFile},
        {"deinterlace", K::vkBool, &S::deinterlace},
        {"psnr", K::vkBool, &S::psnr},
        {"vstats", K::vkAny, &VStats},
        {"vstats_file", K::vkText, &VStatsFile},
        {"vhook", K::vkCustom, &VideoHook},
        {"vfilters", K::vkText, &VideoFilters},
        {"vf", K::vkText, &VideoFilters},
        {"intra_matrix", K::vkCustom, &Matrix},
        {"inter_matrix", K::vkCustom, &Matrix},
        {"top", K::vkInt, &S::topFieldFirst},
        {"dc", K::vkInt, &S::intraDcPrecision},
        {"vtag", K::vkCustom, &Tag},
        {"newvideo", K::vkAny, &NewStream},
        {"vlang", K::vkText, &S::videoLanguage},
        {"qphist", K::vkBool, &S::qpHistogram},
        {"force_fps", K::vkBool, &S::forceFps},
        {"streamid", K::vkCustom, &StreamId},
        {"ab", K::vkCustom, &BitRate},
        {"aframes", K::vkInt, &MaxFrames<mfAudio>},
        {"aq", K::vkFloat, &S::audioQuality},
        {"ar", K::vkInt, &PositiveRateOrChannels<true>},
        {"ac", K::vkInt, &PositiveRateOrChannels<false>},
        {"an", K::vkBool, &S::audioDisable},
        {"acodec", K::vkCustom, &CodecName},
        {"atag", K::vkCustom, &Tag},
        {"vol", K::vkInt, &S::audioVolume},
        {"newaudio", K::vkAny, &NewStream},
        {"alang", K::vkText, &S::audioLanguage},
        {"sample_fmt", K::vkCustom, &SampleFormat},
        {"sn", K::vkBool, &S::subtitleDisable},
        {"scodec", K::vkCustom, &CodecName},
        {"newsubtitle", K::vkAny, &NewStream},
        {"slang", K::vkText, &S::subtitleLanguage},
        {"stag", K::vkCustom, &Tag},
        {"vc", K::vkInt, &S::videoChannel},
        {"tvstd", K::vkText, &TvStandard},
        {"isync", K::vkBool, &S::inputSync},
        {"muxdelay", K::vkFloat, &S::muxMaxDelaySeconds},
        {"muxpreload", K::vkFloat, &S::muxPreloadSeconds},
        {"absf", K::vkCustom, &BitstreamFilter},
        {"vbsf", K::vkCustom, &BitstreamFilter},
        {"sbsf", K::vkCustom, &BitstreamFilter},
        {"apre", K::vkCustom, &Preset},
        {"vpre", K::vkCustom, &Preset},
        {"spre", K::vkCustom, &Preset},
        {"fpre", K::vkCustom, &Preset},
    };
}

// Built on first use; the function-local static is initialized once even with concurrent first
// calls.
const std::vector<TOptionDef>& OptionTable() {
    static const std::vector<TOptionDef> table = TOptionHandlers::MakeTable();
    return table;
}

// A linear, case-sensitive search by name. It returns false for an unknown option so the caller
// can decide what to do, and a handler's FFmpegException passes through.
bool DispatchOption(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
    for (const TOptionDef& row : OptionTable()) {
        if (name != row.name) continue;
        TOptionHandlers::Apply(task, row, name, value);
        return true;
    }
    return false;
}

// Reads the text as a 64-bit integer, then checks that it fits in int. "3000000000" throws the
// same message as text that is not a number.
int ParseIntValue(const std::string& value) {
    const int64_t v = [&] {
        try {
            return ParseInt64Value(value);
        } catch (const FFmpegException&) {
            Fail(Format("'%s' is not a valid integer value", value.c_str()));
        }
    }();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail(Format("'%s' is not a valid integer value", value.c_str()));
    return static_cast<int>(v);
}

// "+5" and " 42 " are accepted. "42x", "0x10", "+-5" and values beyond the int64 range all throw.
int64_t ParseInt64Value(const std::string& value) {
    const std::string t = Trimmed(value);
    // Decimal digits with an optional sign, nothing after them.
    const char* b = t.c_str() + (!t.empty() && t[0] == '+');
    const char* e = t.c_str() + t.size();
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(b, e, v);
    if (t.empty() || ec != std::errc() || end != e || (b != t.c_str() && *b == '-'))
        Fail(Format("'%s' is not a valid integer value", value.c_str()));
    return v;
}

// "1e3" gives 1000 and "+.5" gives 0.5. "inf", "nan", "0x1p3" and "1,5" throw, because they
// contain characters outside the plain set.
double ParseFloatValue(const std::string& value) {
    const std::string t = Trimmed(value);
    // Plain decimal notation, read the same in every locale; "inf", "nan" and hexadecimal are refused.
    const char* b = t.c_str() + (!t.empty() && t[0] == '+');
    const char* e = t.c_str() + t.size();
    double v = 0.0;
    const auto [end, ec] = std::from_chars(b, e, v, std::chars_format::general);
    const bool plain = t.find_first_not_of("+-.0123456789eE") == std::string::npos;
    if (t.empty() || !plain || ec != std::errc() || end != e || (b != t.c_str() && *b == '-'))
        Fail(Format("'%s' is not a valid floating point value", value.c_str()));
    return v;
}

// av_parse_time in duration mode gives microseconds: "90", "1:30" and "0:01:30" all give 90000000.
int64_t ParseDurationValue(const std::string& name, const std::string& value) {
    int64_t us = 0;
    if (av_parse_time(&us, value.c_str(), 1) < 0)
        Fail(Format("Invalid %s specification for %s: %s", "duration", name.c_str(), value.c_str()));
    return us;
}

// av_parse_time in date mode reads an absolute date or "now" and gives microseconds since the Unix
// epoch.
int64_t ParseDateValue(const std::string& name, const std::string& value) {
    int64_t us = 0;
    if (av_parse_time(&us, value.c_str(), 0) < 0)
        Fail(Format("Invalid %s specification for %s: %s", "date", name.c_str(), value.c_str()));
    return us;
}
