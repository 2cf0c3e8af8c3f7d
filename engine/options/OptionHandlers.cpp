// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/options/OptionHandlers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/task/CustomFFmpeg.h"
#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/options/Presets.h"

extern "C" {
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

namespace {
// The number at the start of `p` (0 when there is none), whatever the process's locale.
double LeadingDouble(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    // std::from_chars rejects a leading '+', so it is stepped over here, after the blanks.
    if (*p == '+') ++p;
    double v = 0.0;
    // from_chars always parses in the "C" form, whatever the locale. When no number is found it
    // leaves v untouched, which is why the result is then 0.0.
    std::from_chars(p, p + std::strlen(p), v);
    return v;
}

// Every handler failure in this file goes through this call, so DispatchOption's callers see an
// FFmpegException carrying the message.
[[noreturn]] void Fail(const std::string& message) { throw FFmpegException(message); }

// Informational command-line switches are accepted and only logged, so a stored option list that
// contains them still applies.
void DoNothing(TCustomFFmpeg& task, const std::string& name, const std::string&) {
    TFFLogger::Instance().Log(&task, llInfo, "Do nothing: option - " + name);
}

// The option is known to the table, but using it always fails with this message.
void Todo(TCustomFFmpeg&, const std::string& name, const std::string&) { Fail("TODO: option - " + name); }

void PadRemoved(TCustomFFmpeg&, const std::string&, const std::string&) { Fail("Please use vfilters=pad"); }

// A level name matches case-insensitively and is passed through unchanged. Any other text must
// parse as an integer, otherwise ParseIntValue throws, and the trimmed text is then passed on.
void LogLevel(TCustomFFmpeg&, const std::string&, const std::string& value) {
    static const char* const kNames[] = {"quiet", "panic", "fatal", "error", "warning", "info", "verbose", "debug"};
    for (const char* n : kNames)
        if (strcasecmp(value.c_str(), n) == 0) return TFFLogger::Instance().SetLogLevelByName(value);
    ParseIntValue(value);  // a level that is not a name must be a number
    TFFLogger::Instance().SetLogLevelByName(TrimBlanks(value));
}

void TimeLimit(TCustomFFmpeg& task, const std::string&, const std::string&) {
    TFFLogger::Instance().Log(&task, llWarning, "Warning: -timelimit not implemented on Windows");
}

// strtol with base detection, then one separator character skipped when present.
long NextNumber(const char*& p) {
    // Base 0 detects the prefix: "0x10" is read as 16 and "010" as 8. Afterwards exactly one
    // character, whatever it is (normally ':' or ','), is skipped so the next call starts at the
    // next field; at the terminating NUL p stays put. For "0:1" the first call returns 0 and the
    // second returns 1.
    char* end = nullptr;
    const long v = std::strtol(p, &end, 0);
    p = end;
    if (*p) ++p;
    return v;
}
}  // namespace

// A row's field: one of the task's records, then the field in it.
template <auto Record, auto Member>
decltype(auto) Field(TTaskSettings& s) {
    // The parenthesized expression makes decltype(auto) yield an lvalue reference, so Apply
    // assigns straight into the settings field.
    return ((s.*Record).*Member);
}
// A field of the pending output's file part, or of its part for one stream type.
template <auto Member>
decltype(auto) FileField(TTaskSettings& s) {
    // The same reference-returning form, fixed to the pending output's file part.
    return (s.nextOutput.file.*Member);
}
template <auto Kind, auto Member>
decltype(auto) KindField(TTaskSettings& s) {
    // Kind is the output's per-type member (video, audio, subtitle), and Member is the field
    // inside it.
    return ((s.nextOutput.*Kind).*Member);
}

// Handlers that write the task's settings directly (TCustomFFmpeg grants this struct access).
struct TOptionHandlers {
    // These accessors reach the settings that the next input, the next output and the whole run
    // will use; handlers only change these pending records.
    static TTaskSettings& S(TCustomFFmpeg& t) { return t.settings_; }
    static TInputSettings& In(TCustomFFmpeg& t) { return t.settings_.nextInput; }
    static TOutputSettings& Out(TCustomFFmpeg& t) { return t.settings_.nextOutput; }
    static TRunSettings& Run(TCustomFFmpeg& t) { return t.settings_.run; }

    // Apply chooses by the type held in row.target. A function gets the name and value. A bool
    // field on a vkAny row is set to true whatever the value; any other bool is true unless the
    // value is exactly "0", so an empty value also means true. An int64 field is parsed as a
    // duration on vkDuration rows ("itsoffset") and as a plain integer otherwise ("fs"). Remaining
    // fields take the text as it is. Parse errors throw out of here.
    static void Apply(TCustomFFmpeg& task, const TOptionDef& row, const std::string& name, const std::string& value) {
        TTaskSettings& s = S(task);
        std::visit(
            [&](auto target) {
                using T = decltype(target);
                if constexpr (std::is_same_v<T, TOptionFn>) {
                    target(task, name, value);
                } else if constexpr (std::is_same_v<T, TSettingField<bool>>) {
                    target(s) = row.kind == TValueKind::vkAny || value != "0";
                } else if constexpr (std::is_same_v<T, TSettingField<int>>) {
                    target(s) = ParseIntValue(value);
                } else if constexpr (std::is_same_v<T, TSettingField<int64_t>>) {
                    target(s) = row.kind == TValueKind::vkDuration ? ParseDurationValue(name, value) : ParseInt64Value(value);
                } else if constexpr (std::is_same_v<T, TSettingField<double>>) {
                    target(s) = ParseFloatValue(value);
                } else {
                    target(s) = value;
                }
            },
            row.target);
    }

    // Options that a next input and a next output both read: each record gets the value.
    static void FormatName(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // "pgmyuv" is stored as "image2" for both records, and the input is marked as pgmyuv; this
        // handler sets that mark but does not clear it for other formats.
        if (value == "pgmyuv") {
            TFFLogger::Instance().Log(&task, llInfo, "pgmyuv format is deprecated, use image2");
            In(task).formatName = Out(task).file.formatName = "image2";
            In(task).pgmyuvInput = true;
        } else {
            In(task).formatName = Out(task).file.formatName = value;
        }
    }

    static void StartTime(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        S(task).SetStartTime(ParseDurationValue(name, value));
    }

    template <AVMediaType type>
    static void Disable(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // Any value other than "0" disables the type. The same flag goes to the input's field for
        // that type and to the output's settings for that type.
        const bool off = value != "0";
        TInputSettings& in = In(task);
        (type == AVMEDIA_TYPE_VIDEO ? in.videoDisable : type == AVMEDIA_TYPE_AUDIO ? in.audioDisable : in.subtitleDisable) = off;
        Out(task).Kind(type).disable = off;
    }

    static void SameQuality(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // The flag is kept both on the output and in the run settings.
        Out(task).sameq = Run(task).sameq = value != "0";
    }

    static void ForceFps(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // The flag is kept both on the output and in the run settings.
        Out(task).forceFps = Run(task).forceFps = value != "0";
    }

    static void MeThreshold(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        Out(task).meThreshold = ParseIntValue(value);
        // A non-zero threshold also switches on keepPictureType for the run; setting 0 switches it
        // off again.
        Run(task).keepPictureType = Out(task).meThreshold != 0;
    }

    static void Map(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        auto& maps = Run(task).streamMaps;
        // The count is checked before parsing, so kMaxStreamMaps maps may be added and the next
        // one fails.
        if (static_cast<int>(maps.size()) >= kMaxStreamMaps) Fail(Format("Too many stream maps (at most %d)", kMaxStreamMaps));
        const char* p = value.c_str();
        TStreamMap m;
        // The value has the form "file:stream[:syncfile:syncstream]". "0:1" maps file 0 stream 1
        // with itself as the sync source, and "0:1:1:0" syncs it to file 1 stream 0. Any single
        // character works as the separator.
        m.fileIndex = static_cast<int>(NextNumber(p));
        m.streamIndex = static_cast<int>(NextNumber(p));
        // Text left over after the first two numbers means a sync pair follows; a missing fourth
        // number reads as 0.
        if (*p) {
            m.syncFileIndex = static_cast<int>(NextNumber(p));
            m.syncStreamIndex = static_cast<int>(NextNumber(p));
        } else {
            m.syncFileIndex = m.fileIndex;
            m.syncStreamIndex = m.streamIndex;
        }
        maps.push_back(m);
    }

    static void MapMetaData(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        auto& maps = Run(task).metaDataMaps;
        if (static_cast<int>(maps.size()) >= kMaxMetaDataMaps)
            Fail(Format("Too many metadata maps (at most %d)", kMaxMetaDataMaps));
        const char* p = value.c_str();
        TMetaDataMap m;
        // The value has the form "out:in"; "1:0" takes output file 1's metadata from input file 0.
        m.outFileIndex = static_cast<int>(NextNumber(p));
        m.inFileIndex = static_cast<int>(NextNumber(p));
        maps.push_back(m);
    }

    static void RecordingTime(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        const int64_t us = ParseDurationValue(name, value);
        // The same duration is also stored as the task's total duration.
        Run(task).recordingTimeUs = us;
        task.totalDurationUs_ = us;
    }

    static void InputTsScale(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const char* p = value.c_str();
        // The value has the form "stream:scale"; "1:0.5" sets tsScale[1] = 0.5, and a missing
        // scale stores 0.0.
        const long stream = NextNumber(p);
        // A negative index would address outside the table just as a large one would.
        if (stream < 0 || stream >= MAX_STREAMS) Fail(Format("stream index over MAX_STREAMS(%d)", MAX_STREAMS));
        In(task).tsScale[stream] = LeadingDouble(p);
    }

    static void Timestamp(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        // The parsed date is divided by 1000000 and rounded to the nearest second, with halves
        // rounded away from zero, so 1500000 becomes 2.
        Out(task).file.timestampSeconds = std::llround(static_cast<double>(ParseDateValue(name, value)) / 1000000.0);
    }

    static void Metadata(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // The text is split at the first '=' only, so "title=a=b" stores key "title" with value
        // "a=b".
        const size_t eq = value.find('=');
        if (eq == std::string::npos) Fail("Missing =");
        Out(task).file.metadata.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    }

    template <int index>
    static void MaxFrames(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // The template index picks the data, video or audio slot of maxFrames.
        Run(task).maxFrames[index] = ParseIntValue(value);
    }

    static void Target(TCustomFFmpeg& task, const std::string&, const std::string& value) { ApplyTargetOption(task, value); }

    static void BitRate(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        // The value is stored in the task's option store under the name as given ("b", "vb" or
        // "ab"). When there is no store, or Set rejects the value, the handler returns quietly.
        TOptionStore* store = task.OptionStore();
        if (!store || !store->Set(name, value)) return;
        // The store's "b" entry is read back for audio (names starting with 'a') or for video. A
        // result below 1000 usually means kbit/s was meant, so a warning is logged, but the value
        // stays.
        const int64_t rate = store->GetInt(name[0] == 'a' ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO, "b");
        if (rate < 1000)
            TFFLogger::Instance().Log(&task, llWarning,
                                      "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s");
    }

    static void FrameRate(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // An empty value leaves both records as they were; otherwise the input and the output get
        // the same rate.
        if (value.empty()) return;
        AVRational rate;
        if (av_parse_video_rate(&rate, value.c_str()) < 0) Fail("Incorrect frame rate");
        In(task).frameRate = Out(task).frameRate = rate;
    }

    static void FrameSize(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // av_parse_video_size accepts "WIDTHxHEIGHT" or a size abbreviation. Both records get the
        // same width and height.
        if (value.empty()) return;
        int w = 0, h = 0;
        if (av_parse_video_size(&w, &h, value.c_str()) < 0) Fail("Incorrect frame size");
        In(task).frameWidth = Out(task).frameWidth = w;
        In(task).frameHeight = Out(task).frameHeight = h;
    }

    static void Aspect(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (value.empty()) return;
        // Parse errors in either part are turned into 0 here, so every bad input ends at the
        // single failure below.
        auto intOr0 = [](const std::string& t) {
            try {
                return ParseIntValue(t);
            } catch (const FFmpegException&) {
                return 0;
            }
        };
        double aspect = 0.0;
        const size_t colon = value.find(':');
        // "16:9" gives 1.777..., while "4:0" leaves aspect at 0 and fails. Text without a colon is
        // read as a float, such as "1.333".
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
        Out(task).frameAspectRatio = aspect;
    }

    static void PixelFormat(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // "list" logs one line per pixel format and changes no settings. Index -1 makes
        // av_get_pix_fmt_string write the column header, and ids without a descriptor are skipped.
        if (value == "list") {
            char buf[128];
            for (int i = -1; i < AV_PIX_FMT_NB; ++i) {
                if (i >= 0 && !av_pix_fmt_desc_get(static_cast<AVPixelFormat>(i))) continue;
                TFFLogger::Instance().Log(&task, llInfo,
                                          TrimBlanks(av_get_pix_fmt_string(buf, sizeof buf, static_cast<AVPixelFormat>(i))));
            }
            return;
        }
        const AVPixelFormat f = av_get_pix_fmt(value.c_str());
        if (f == AV_PIX_FMT_NONE) Fail(Format("Unknown pixel format requested: %s", value.c_str()));
        In(task).pixelFormat = Out(task).pixelFormat = f;
    }

    static void SampleFormat(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        if (value == "list") {
            char buf[128];
            // As with pixel formats, index -1 makes av_get_sample_fmt_string write the header row,
            // and "list" changes no settings.
            for (int i = -1; i < AV_SAMPLE_FMT_NB; ++i)
                TFFLogger::Instance().Log(&task, llInfo,
                                          TrimBlanks(av_get_sample_fmt_string(buf, sizeof buf, static_cast<AVSampleFormat>(i))));
            return;
        }
        Out(task).sampleFormat = av_get_sample_fmt(value.c_str());
    }

    static void Crop(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        // A band of zero or less does nothing. A positive band must be smaller than the output's
        // current width or height, so "s" has to be set before any crop.
        const int band = ParseIntValue(value);
        if (band <= 0) return;
        // The band comes off the next output's picture; the run cuts it from the decoded pictures.
        TRunSettings& s = Run(task);
        const bool vertical = name == "croptop" || name == "cropbottom";
        int& extent = vertical ? Out(task).frameHeight : Out(task).frameWidth;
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
        // The band is taken off the output's extent, so crops add up: a height of 480 becomes 460
        // after croptop 20, and a following cropbottom 460 then fails.
        extent -= band;
    }

    static void QScale(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const double q = ParseFloatValue(value);
        // The negated test also rejects NaN; the accepted range is (0, 255].
        if (!(q > 0.0 && q <= 255.0)) Fail("qscale must be > 0.0 and <= 255");
        Out(task).qscale = q;
    }

    static void RcOverride(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        Out(task).rcOverride = value;
    }

    static void CodecName(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        // The first letter picks the type: 'v' is video, 'a' is audio, anything else ("scodec") is
        // subtitle. An empty value keeps both the previous decoder and the previous encoder.
        if (value.empty()) return;
        // The next input's decoder, the next output stream's encoder: whichever comes first.
        TInputSettings& in = In(task);
        const char kind = name[0];
        std::string& decoder = kind == 'v' ? in.videoDecoder : kind == 'a' ? in.audioDecoder : in.subtitleDecoder;
        TStreamKindSettings& out = Out(task).Kind(kind == 'v' ? AVMEDIA_TYPE_VIDEO : kind == 'a' ? AVMEDIA_TYPE_AUDIO
                                                                                        : AVMEDIA_TYPE_SUBTITLE);
        // Both names are cleared first. "copy" then sets streamCopy and leaves both names empty,
        // while any other value becomes both the decoder and the encoder.
        decoder.clear();
        out.codecName.clear();
        if (value == "copy") {
            out.streamCopy = true;
        } else {
            decoder = value;
            out.codecName = value;
        }
    }

    static void Pass(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        const int pass = ParseIntValue(value);
        if (pass != 1 && pass != 2) Fail("pass number can be only 1 or 2");
        Out(task).pass = pass;
    }

    static void VStats(TCustomFFmpeg& task, const std::string&, const std::string&) {
        // The file name carries the local time as HHMMSS: at 14:03:09 it is VStatsFolder()
        // followed by "vstats_140309.log".
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char hms[16];
        std::strftime(hms, sizeof hms, "%H%M%S", &local);
        Run(task).vstatsFile = Format("%svstats_%s.log", VStatsFolder().c_str(), hms);
    }

    static void VStatsFile(TCustomFFmpeg& task, const std::string&, const std::string& value) { Run(task).vstatsFile = value; }

    static void VideoHook(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // If the value contains '|' anywhere, only '|' separates tokens, so "a b|c" yields "a b"
        // and "c". Otherwise spaces separate them. Runs of separators count as one, and at most
        // 254 tokens are collected.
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
        // A value made only of separators yields no tokens and fails, as does a non-zero result
        // from AddVideoHook.
        if (tokens.empty() || task.AddVideoHook(tokens) != 0) Fail("Failed to add video hook function: " + value);
        Run(task).usingVideoHooks = true;
    }

    static void VideoFilters(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // "vf" and "vfilters" share this field, and an empty value keeps the filters set before.
        if (!value.empty()) Run(task).videoFilters = value;
    }

    // "X:Y:WIDTH:HEIGHT".
    static void BurnArea(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // Exactly four integers are read, and the test requires a colon after each of the first
        // three and none after the fourth. "10:20:320:240" is accepted, while "10:20:320" fails at
        // the third field and "1:2:3:4:5" fails at the fourth.
        std::array<int, 4> area{};
        size_t at = 0;
        for (size_t i = 0; i < area.size(); ++i) {
            const size_t colon = value.find(':', at);
            if ((colon == std::string::npos) != (i + 1 == area.size())) Fail("Incorrect burn area: " + value);
            area[i] = ParseIntValue(value.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
            at = colon + 1;
        }
        if (area[0] < 0 || area[1] < 0 || area[2] < 0 || area[3] < 0) Fail("Incorrect burn area: " + value);
        Run(task).burnArea = area;
    }

    static void Matrix(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        // The option name picks the intra or the inter matrix. emplace replaces any earlier
        // matrix, and the fill zeroes all 64 entries before parsing.
        std::optional<TQuantMatrix>& m = name == "intra_matrix" ? Out(task).intraMatrix : Out(task).interMatrix;
        m.emplace();
        m->fill(0);
        const char* p = value.c_str();
        // Comma-separated coefficients are read with atoi, which stops at each comma, and each is
        // cut to 16 bits. "1,2" fails "at coeff 1". Text after the 64th coefficient is ignored.
        for (int i = 0; i < 64; ++i) {
            (*m)[i] = static_cast<uint16_t>(std::atoi(p));
            p = std::strchr(p, ',');
            if (!p) {
                if (i < 63) Fail(Format("Syntax error in matrix \"%s\" at coeff %d", value.c_str(), i));
                break;
            }
            ++p;
        }
    }

    static void Tag(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        if (value.empty()) return;
        const char kind = name[0];
        // The value must be exactly 4 bytes; an empty value keeps the previous tag.
        if (value.size() != 4)
            Fail(kind == 'v'   ? "video tag parameter must be 4 chars"
                 : kind == 'a' ? "audio tag parameter must be 4 chars"
                               : "subtitle tag parameter must be 4 chars");
        const auto* c = reinterpret_cast<const unsigned char*>(value.data());
        // The tag is packed with the first character in the lowest byte. c[3] is widened before
        // the 24-bit shift so the top bit does not land in a signed int.
        const uint32_t tag = c[0] | (c[1] << 8) | (c[2] << 16) | (static_cast<uint32_t>(c[3]) << 24);
        (kind == 'v' ? Out(task).video : kind == 'a' ? Out(task).audio : Out(task).subtitle).tag = tag;
    }

    static void NewStream(TCustomFFmpeg& task, const std::string& name, const std::string&) {
        // The new stream always goes into the output file added last, so at least one output must
        // exist; the option name gives the type.
        if (task.OutputFileCount() == 0) Fail("At least one output file must be specified");
        task.NewStreamInLastOutput(name == "newvideo"   ? AVMEDIA_TYPE_VIDEO
                                   : name == "newaudio" ? AVMEDIA_TYPE_AUDIO
                                                        : AVMEDIA_TYPE_SUBTITLE);
    }

    static void StreamId(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        const size_t colon = value.find(':');
        // Both sides of the colon must be non-empty: "0:33" sets streamIds[0] = 33.
        if (colon == std::string::npos || colon == 0 || colon + 1 == value.size())
            Fail(Format("Invalid value \"%s\" for option \"%s\", required syntax is \"index:value\"", value.c_str(),
                        name.c_str()));
        const int index = ParseIntValue(value.substr(0, colon));
        const int id = ParseIntValue(value.substr(colon + 1));
        // The map has one entry per stream of a file.
        if (index < 0 || index >= MAX_STREAMS) Fail(Format("stream index over MAX_STREAMS(%d)", MAX_STREAMS));
        Out(task).file.streamIds[index] = id;
    }

    template <bool audio>
    static void PositiveRateOrChannels(TCustomFFmpeg& task, const std::string&, const std::string& value) {
        // Values of zero or less are ignored. true selects the sample rate and false the channel
        // count, and the input and the output get the same value.
        const int v = ParseIntValue(value);
        if (v <= 0) return;
        (audio ? In(task).sampleRate : In(task).channels) = v;
        (audio ? Out(task).audioSampleRate : Out(task).audioChannels) = v;
    }

    static void TvStandard(TCustomFFmpeg& task, const std::string&, const std::string& value) { In(task).tvStandard = value; }

    static void BitstreamFilter(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        // The value has the form "name[=args]". An empty value, or one that starts with '=', is
        // skipped without an error.
        if (value.empty() || value[0] == '=') return;
        const size_t eq = value.find('=');
        TBitstreamFilterSpec entry;
        entry.name = eq != std::string::npos ? value.substr(0, eq) : value;
        if (eq != std::string::npos) entry.args = value.substr(eq + 1);
        entry.filter = av_bsf_get_by_name(entry.name.c_str());
        // The filter is looked up with av_bsf_get_by_name. Entries are appended, so repeated
        // options build a chain in option order; "vbsf" goes to video, "absf" to audio and "sbsf"
        // to subtitle.
        if (!entry.filter) Fail(Format("Unknown bitstream filter %s", TrimBlanks(value).c_str()));
        (name == "vbsf" ? Out(task).video : name == "absf" ? Out(task).audio : Out(task).subtitle)
            .bitstreamFilters.push_back(std::move(entry));
    }

    static void Preset(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
        ApplyPresetOption(task, name, value);
    }

    static std::vector<TOptionDef> MakeTable();
    static std::vector<TOptionDef> PictureRows();
    static std::vector<TOptionDef> SoundRows();
};

namespace {
using K = TValueKind;
using S = TTaskSettings;
using R = TRunSettings;
using I = TInputSettings;
using O = TOutputSettings;
using F = TOutputFileSettings;
using T = TStreamKindSettings;
}  // namespace

// The rows in dispatch order: general, files and timing first, then picture, sound and the rest.
std::vector<TOptionDef> TOptionHandlers::MakeTable() {
    // DispatchOption uses the first row whose name matches, so the position of a row decides which
    // handler serves its name.
    std::vector<TOptionDef> rows = {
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
        {"fs", K::vkInt64, &Field<&S::run, &R::limitFileSizeBytes>},
        {"ss", K::vkDuration, &StartTime},
        {"itsoffset", K::vkDuration, &Field<&S::nextInput, &I::tsOffsetUs>},
        {"itsscale", K::vkCustom, &InputTsScale},
        {"timestamp", K::vkCustom, &Timestamp},
        {"metadata", K::vkCustom, &Metadata},
        {"dframes", K::vkInt, &MaxFrames<mfData>},
        {"benchmark", K::vkAny, &DoNothing},
        {"timelimit", K::vkAny, &TimeLimit},
        {"dump", K::vkBool, &Field<&S::run, &R::dumpPackets>},
        {"hex", K::vkBool, &Field<&S::run, &R::dumpHex>},
        {"re", K::vkBool, &Field<&S::run, &R::rateEmulation>},
        {"loop_input", K::vkBool, &Field<&S::nextInput, &I::loop>},
        {"loop_output", K::vkInt, &FileField<&F::loopOutput>},
        {"v", K::vkInt, &Field<&S::run, &R::verbose>},
        {"target", K::vkCustom, &Target},
        {"threads", K::vkAny, &Todo},
        {"vsync", K::vkInt, &Field<&S::run, &R::videoSyncMethod>},
        {"async", K::vkInt, &Field<&S::run, &R::audioSyncMethod>},
        {"adrift_threshold", K::vkFloat, &Field<&S::run, &R::audioDriftThresholdSeconds>},
        {"vglobal", K::vkInt, &Field<&S::nextOutput, &O::videoGlobalHeader>},
        {"copyts", K::vkAny, &Field<&S::run, &R::copyTimestamps>},
        {"shortest", K::vkBool, &Field<&S::run, &R::shortest>},
        {"dts_delta_threshold", K::vkFloat, &Field<&S::run, &R::dtsDeltaThresholdSeconds>},
        {"programid", K::vkInt, &Field<&S::nextInput, &I::programId>},
        {"xerror", K::vkAny, &Field<&S::run, &R::exitOnError>},
        {"copyinkf", K::vkInt, &Field<&S::run, &R::copyInitialNonKeyframes>},
    };
    // The picture rows are appended first and the sound rows after them.
    for (auto part : {&PictureRows, &SoundRows}) {
        std::vector<TOptionDef> more = part();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

std::vector<TOptionDef> TOptionHandlers::PictureRows() {
    return {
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
        {"intra", K::vkBool, &Field<&S::nextOutput, &O::intraOnly>},
        {"vn", K::vkBool, &Disable<AVMEDIA_TYPE_VIDEO>},
        {"vdt", K::vkInt, &Field<&S::nextInput, &I::videoDiscard>},
        {"qscale", K::vkFloat, &QScale},
        {"rc_override", K::vkText, &RcOverride},
        {"vcodec", K::vkCustom, &CodecName},
        {"me_threshold", K::vkInt, &MeThreshold},
        {"sameq", K::vkBool, &SameQuality},
        {"pass", K::vkInt, &Pass},
        {"passlogfile", K::vkText, &Field<&S::run, &R::passLogFile>},
        {"deinterlace", K::vkBool, &Field<&S::run, &R::deinterlace>},
        {"psnr", K::vkBool, &Field<&S::nextOutput, &O::psnr>},
        {"vstats", K::vkAny, &VStats},
        {"vstats_file", K::vkText, &VStatsFile},
        {"vhook", K::vkCustom, &VideoHook},
        {"vfilters", K::vkText, &VideoFilters},
        {"vf", K::vkText, &VideoFilters},
        {"burnvf", K::vkText, &Field<&S::run, &R::burnFilters>},
        {"burnsub", K::vkInt, &Field<&S::run, &R::burnStream>},
        {"burnarea", K::vkCustom, &BurnArea},
        {"intra_matrix", K::vkCustom, &Matrix},
        {"inter_matrix", K::vkCustom, &Matrix},
        {"top", K::vkInt, &Field<&S::run, &R::topFieldFirst>},
        {"dc", K::vkInt, &Field<&S::nextOutput, &O::intraDcPrecision>},
        {"vtag", K::vkCustom, &Tag},
        {"newvideo", K::vkAny, &NewStream},
        {"vlang", K::vkText, &KindField<&O::video, &T::language>},
        {"qphist", K::vkBool, &Field<&S::run, &R::qpHistogram>},
        {"force_fps", K::vkBool, &ForceFps},
        {"streamid", K::vkCustom, &StreamId},
    };
}

std::vector<TOptionDef> TOptionHandlers::SoundRows() {
    return {
        {"ab", K::vkCustom, &BitRate},
        {"aframes", K::vkInt, &MaxFrames<mfAudio>},
        {"aq", K::vkFloat, &Field<&S::nextOutput, &O::audioQuality>},
        {"ar", K::vkInt, &PositiveRateOrChannels<true>},
        {"ac", K::vkInt, &PositiveRateOrChannels<false>},
        {"an", K::vkBool, &Disable<AVMEDIA_TYPE_AUDIO>},
        {"acodec", K::vkCustom, &CodecName},
        {"atag", K::vkCustom, &Tag},
        {"vol", K::vkInt, &Field<&S::run, &R::audioVolume>},
        {"newaudio", K::vkAny, &NewStream},
        {"alang", K::vkText, &KindField<&O::audio, &T::language>},
        {"sample_fmt", K::vkCustom, &SampleFormat},
        {"sn", K::vkBool, &Disable<AVMEDIA_TYPE_SUBTITLE>},
        {"scodec", K::vkCustom, &CodecName},
        {"newsubtitle", K::vkAny, &NewStream},
        {"slang", K::vkText, &KindField<&O::subtitle, &T::language>},
        {"stag", K::vkCustom, &Tag},
        {"vc", K::vkInt, &Field<&S::nextInput, &I::videoChannel>},
        {"tvstd", K::vkText, &TvStandard},
        {"isync", K::vkBool, &Field<&S::run, &R::inputSync>},
        {"muxdelay", K::vkFloat, &FileField<&F::muxMaxDelaySeconds>},
        {"muxpreload", K::vkFloat, &FileField<&F::muxPreloadSeconds>},
        {"absf", K::vkCustom, &BitstreamFilter},
        {"vbsf", K::vkCustom, &BitstreamFilter},
        {"sbsf", K::vkCustom, &BitstreamFilter},
        {"apre", K::vkCustom, &Preset},
        {"vpre", K::vkCustom, &Preset},
        {"spre", K::vkCustom, &Preset},
        {"fpre", K::vkCustom, &Preset},
    };
}

const std::vector<TOptionDef>& OptionTable() {
    // The table is built on first use and shared by every later dispatch.
    static const std::vector<TOptionDef> table = TOptionHandlers::MakeTable();
    return table;
}

bool DispatchOption(TCustomFFmpeg& task, const std::string& name, const std::string& value) {
    // The name is compared exactly and case-sensitively. An unknown name returns false so the
    // caller can handle it, and exceptions from a handler pass through.
    for (const TOptionDef& row : OptionTable()) {
        if (name != row.name) continue;
        TOptionHandlers::Apply(task, row, name, value);
        return true;
    }
    return false;
}
