// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe/AVProbe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/FFUtils.h"
#include "base/FFmpegLoader.h"
#include "base/PictureRotator.h"
#include "base/FFmpegLogger.h"
#include "base/UnicodeProtocol.h"
#include "probe/ProbeText.h"

extern "C" {
#include <libavutil/parseutils.h>
}

namespace {

// Saturates instead of wrapping, so a 64-bit value of 5,000,000,000 becomes INT_MAX and anything
// below INT_MIN becomes INT_MIN.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// A null string gives an empty result; otherwise whitespace is stripped from both ends, and an
// all-blank string ends up empty.
std::string Trimmed(const char* s) {
    if (!s) return {};
    std::string t = s;
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    t.erase(t.begin(), std::find_if(t.begin(), t.end(), notSpace));
    t.erase(std::find_if(t.rbegin(), t.rend(), notSpace).base(), t.end());
    return t;
}

// A missing key and a key with an empty value both give "", so callers cannot tell them apart.
std::string MetaValue(const AVDictionary* dict, const char* key) {
    const AVDictionaryEntry* e = av_dict_get(dict, key, nullptr, 0);
    return e ? e->value : "";
}

// The leading number of a metadata value: "2009-05-01" -> 2009, "3/12" -> 3; 0 when none.
int LeadingNumber(const std::string& s) {
    // Only plain spaces are skipped, so a value starting with a sign, a letter or a tab gives 0;
    // an overlong run of digits is clamped to INT_MAX through ClampToInt.
    const char* p = s.c_str();
    while (*p == ' ') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    return ClampToInt(std::strtoll(p, nullptr, 10));
}

// A time base usable for conversions: a zero denominator becomes the numerator, or 1. The
// stream's own time base is repaired in place so that every later reader agrees.
AVRational UsableTimeBase(AVStream* st) {
    // 1/0 becomes 1/1 and 0/0 becomes 0/1, so av_rescale_q never divides by zero.
    if (st->time_base.den == 0) st->time_base.den = st->time_base.num != 0 ? st->time_base.num : 1;
    return st->time_base;
}

int64_t StreamUnitsToMicroseconds(int64_t v, AVRational tb) {
    // The missing-timestamp marker maps to -1 rather than being rescaled; otherwise 90000 ticks at
    // 1/90000 become 1,000,000 µs.
    if (v == kNoTimestamp) return -1;
    return av_rescale_q(v, tb, AV_TIME_BASE_Q);
}

// Fills the fields the audio and video records share.
template <typename Info>
void FillCommon(Info& info, AVStream* st) {
    // Taken first so the start and duration conversions below use the repaired time base.
    const AVRational tb = UsableTimeBase(st);
    info.Language = MetaValue(st->metadata, "language");
    info.CodecName = TCustomAVProbe::CodecDescription(st->codecpar);
    info.StartPTS = st->start_time;
    info.StartTime = StreamUnitsToMicroseconds(st->start_time, tb);
    info.DurationPTS = st->duration;
    info.Duration = StreamUnitsToMicroseconds(st->duration, tb);
    // A negative bit rate in the parameters is copied as it is, only clamped to the int range.
    info.BitRate = ClampToInt(st->codecpar->bit_rate);
}

// The libraries' own one-line codec summary ("Video: h264 (High), yuv420p, 320x240 ...").
std::string CodecSummary(const AVStream* st) {
    // An empty string when no context can be made or filled; longer summaries are cut to the 255
    // characters the buffer holds.
    av::CodecContextPtr cc(avcodec_alloc_context3(nullptr));
    if (!cc || avcodec_parameters_to_context(cc.get(), st->codecpar) < 0) return {};
    char buf[256] = {};
    avcodec_string(buf, sizeof buf, cc.get(), 0);
    return buf;
}

}  // namespace

TCustomAVProbe::TCustomAVProbe() = default;
TCustomAVProbe::~TCustomAVProbe() = default;

// Every recorded error both replaces LastErrorMessage and goes to the logger with this probe as
// sender.
void TCustomAVProbe::RecordError(TLogLevel level, const std::string& message) {
    lastError_ = message;
    TFFLogger::Instance().Log(this, level, message);
}

bool TCustomAVProbe::LoadFile(const std::string& fileName, const std::string& formatName) {
    struct Required {
        TLibraryIndex index;
        const char* message;
    };
    // The library checks come before Close, so when one throws, an input that was already open
    // stays open.
    static constexpr Required kRequired[] = {
        {liAVCodec, "LibAVCodec not loaded."},
        {liAVFormat, "LibAVFormat not loaded."},
        {liAVUtil, "LibAVUtil not loaded."},
        {liSWScale, "LibSwScale not loaded."},
    };
    for (const Required& r : kRequired)
        if (!TFFmpegLoader::Instance().Loaded(LibrarySet({r.index}))) throw FFmpegException(r.message);
    // Closing first means every failure below leaves the probe closed, with only the error message
    // set.
    Close();

    const AVInputFormat* format = nullptr;
    // An unknown forced format fails without logging, unlike the failures after it.
    if (!formatName.empty()) {
        format = av_find_input_format(formatName.c_str());
        if (!format) {
            lastError_ = Format("Unknown input format: %s", formatName.c_str());
            return false;
        }
    }

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        RecordError(llError, LibraryErrorText(fileName, AVERROR(ENOMEM)));
        return false;
    }
    // Asks the libraries not to block on reads of this input.
    raw->flags |= AVFMT_FLAG_NONBLOCK;
    // On failure the libraries free the context they were given.
    const int ret = OpenInputFile(&raw, LibraryFileName(fileName), format, nullptr);
    // The context was consumed by the failed open, so owned_ has not taken it and Close only
    // resets the state.
    if (ret < 0) {
        RecordError(llError, LibraryErrorText(fileName, ret));
        Close();
        return false;
    }
    // Ownership is taken only after a successful open, so the probe never frees a context the
    // libraries already freed.
    owned_.reset(raw);
    ctx_ = raw;

    // No codec lock: the libraries lock their own codec set-up, and a scan that decodes for a
    // while must not hold up every other open in the process.
    const int found = avformat_find_stream_info(ctx_, nullptr);
    // A failed scan closes the input it opened, so a half-read file is never described.
    if (found < 0) {
        lastError_ = Format("%s: could not find codec parameters", fileName.c_str());
        Close();
        return false;
    }
    // Refresh runs after the scan so the counts include streams the scan found, not only those in
    // the header.
    Refresh();
    // Set last because Close and the failure paths clear it; it stays empty for a detected format.
    forcedFormat_ = formatName;
    return true;
}

void TCustomAVProbe::AttachContext(AVFormatContext* ctx) {
    // Close would reset owned_ and free this very context; re-reading it keeps it owned.
    if (ctx && ctx == owned_.get()) {
        Refresh();  // our own input: closing it first would free what we are asked to describe
        return;
    }
    // Frees the input the probe opened, if any, before describing one it does not own.
    Close();
    ctx_ = ctx;
    Refresh();
}

void TCustomAVProbe::Close() {
    forcedFormat_.clear();
    // ctx_ is cleared before the owned input is freed, so it is never left pointing at a freed
    // context.
    ctx_ = nullptr;
    owned_.reset();
    // With ctx_ null, Refresh sets every derived fact back to -1.
    Refresh();
}

void TCustomAVProbe::Refresh() {
    // All facts go to -1 first, so a closed probe reports -1 throughout.
    fileSize_ = -1;
    streamCount_ = programCount_ = -1;
    audioStreamCount_ = videoStreamCount_ = subtitleStreamCount_ = -1;
    firstAudioStream_ = firstVideoStream_ = firstSubtitleStream_ = -1;
    if (!ctx_) return;

    // When the container reports no positive size, the URL is checked with stat, and only a
    // regular file's size is taken; a failed stat or another kind of file keeps the container's
    // value.
    const int64_t containerSize = ctx_->pb ? avio_size(ctx_->pb) : -1;
    struct stat st {};
    if (containerSize > 0)
        fileSize_ = containerSize;
    else if (ctx_->url && ::stat(WideFileName(ctx_->url).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fileSize_ = st.st_size;
    else
        fileSize_ = containerSize < 0 ? -1 : containerSize;  // an error code is no size

    streamCount_ = static_cast<int>(ctx_->nb_streams);
    programCount_ = static_cast<int>(ctx_->nb_programs);
    // The counts start at 0 only with an input open; the first-stream indices stay -1 for a kind
    // that has no stream.
    audioStreamCount_ = videoStreamCount_ = subtitleStreamCount_ = 0;
    // Post-increment records the index only when a kind's count goes from 0 to 1: with streams
    // video, audio, audio, firstAudioStream_ is 1 and audioStreamCount_ is 2.
    for (int i = 0; i < streamCount_; ++i) {
        switch (ctx_->streams[i]->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                if (videoStreamCount_++ == 0) firstVideoStream_ = i;
                break;
            case AVMEDIA_TYPE_AUDIO:
                if (audioStreamCount_++ == 0) firstAudioStream_ = i;
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                if (subtitleStreamCount_++ == 0) firstSubtitleStream_ = i;
                break;
            default: break;
        }
    }
}

bool TCustomAVProbe::CheckLoaded() {
    // Logged as a warning, while the bad-index and wrong-kind errors are logged as errors.
    if (ctx_) return true;
    RecordError(llWarning, "file not loaded.");
    return false;
}

std::string TCustomAVProbe::CodecDescription(const AVCodecParameters* par) {
    // The fallbacks run in order: the decoder's names, the transport-stream id, the codec
    // descriptor's name, then the raw codec tag.
    if (const AVCodec* dec = avcodec_find_decoder(par->codec_id)) {
        const std::string longName = Trimmed(dec->long_name);
        // A decoder with a long name gives "name(long name)"; one without gives just its short
        // name.
        return longName.empty() ? std::string(dec->name) : Format("%s(%s)", dec->name, longName.c_str());
    }
    if (par->codec_id == AV_CODEC_ID_MPEG2TS) return "mpeg2ts";
    // The codec's registered name stands for the name the old codec context carried.
    if (par->codec_id != AV_CODEC_ID_NONE)
        if (const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id)) {
            const std::string name = Trimmed(d->name);
            if (!name.empty()) return name;
        }
    // The tag is read lowest byte first into four characters.
    const uint32_t tag = par->codec_tag;
    char c[4];
    bool printable = true;
    for (int i = 0; i < 4; ++i) {
        c[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
        printable = printable && c[i] >= 32 && c[i] <= 126;
    }
    // The four characters are shown only when each is printable ASCII, from 32 to 126; otherwise
    // only the hexadecimal tag.
    if (printable) return Format("%c%c%c%c / 0x%04X", c[0], c[1], c[2], c[3], tag);
    return Format("0x%04x", tag);
}

TFileStreamInfo TCustomAVProbe::FileStreamInfo() {
    TFileStreamInfo info;
    if (!CheckLoaded()) return info;
    // The container's start and duration are already in microseconds, so only the missing marker
    // needs mapping to -1.
    info.StartTime = ctx_->start_time == kNoTimestamp ? -1 : ctx_->start_time;
    info.Duration = ctx_->duration == kNoTimestamp ? -1 : ctx_->duration;
    // A negative container bit rate reads as 0, which the record treats as unknown.
    info.BitRate = ClampToInt(std::max<int64_t>(ctx_->bit_rate, 0));
    const AVDictionary* m = ctx_->metadata;
    // Today's containers keep these facts as metadata: the creation time as ISO 8601 text, the
    // year inside "date" where no "year" is given, the track as "n" or "n/total".
    int64_t created = 0;
    const std::string creation = MetaValue(m, "creation_time");
    // av_parse_time yields microseconds, divided here into whole seconds; an absent or unparsable
    // creation time gives 0.
    info.Timestamp = !creation.empty() && av_parse_time(&created, creation.c_str(), 0) == 0 ? created / 1000000 : 0;
    const std::string year = MetaValue(m, "year");
    // With no "year", a "date" of "2009-05-01" gives 2009.
    info.Year = LeadingNumber(year.empty() ? MetaValue(m, "date") : year);
    // A track of "3/12" gives 3.
    info.Track = LeadingNumber(MetaValue(m, "track"));
    info.Title = MetaValue(m, "title");
    info.Author = MetaValue(m, "author");
    // Falls back to "artist" when "author" is empty.
    if (info.Author.empty()) info.Author = MetaValue(m, "artist");
    info.Copyright = MetaValue(m, "copyright");
    info.Comment = MetaValue(m, "comment");
    info.Album = MetaValue(m, "album");
    info.Genre = MetaValue(m, "genre");
    return info;
}

AVStream* TCustomAVProbe::StreamOfKind(int streamIndex, AVMediaType kind) {
    if (!CheckLoaded()) return nullptr;
    const bool audio = kind == AVMEDIA_TYPE_AUDIO;
    // -1 stands for the first stream of the kind; any other negative index falls through to the
    // invalid-index error.
    if (streamIndex == -1) {
        streamIndex = audio ? firstAudioStream_ : firstVideoStream_;
        if (streamIndex < 0) {
            RecordError(llError, audio ? "no audio stream." : "no video stream.");
            return nullptr;
        }
    }
    if (streamIndex < 0 || streamIndex >= streamCount_) {
        RecordError(llError, Format("stream index #%d is invalid.", streamIndex));
        return nullptr;
    }
    AVStream* st = ctx_->streams[streamIndex];
    // Every kind other than audio is described as video in the message.
    if (st->codecpar->codec_type != kind) {
        RecordError(llError, Format(audio ? "stream #%d is not audio stream." : "stream #%d is not video stream.",
                                    streamIndex));
        return nullptr;
    }
    return st;
}

TAudioStreamInfo TCustomAVProbe::AudioStreamInfo(int streamIndex) {
    TAudioStreamInfo info;
    AVStream* st = StreamOfKind(streamIndex, AVMEDIA_TYPE_AUDIO);
    if (!st) return info;
    FillCommon(info, st);
    const AVCodecParameters* par = st->codecpar;
    info.Channels = par->ch_layout.nb_channels;
    info.SampleRate = par->sample_rate;
    info.SampleFormat = par->format;
    return info;
}

TVideoStreamInfo TCustomAVProbe::VideoStreamInfo(int streamIndex) {
    TVideoStreamInfo info;
    AVStream* st = StreamOfKind(streamIndex, AVMEDIA_TYPE_VIDEO);
    if (!st) return info;
    FillCommon(info, st);
    const AVCodecParameters* par = st->codecpar;
    info.Height = par->height;
    info.Width = par->width;
    // The container's ratio wins over the bit stream's, as the libraries' own guess does.
    const AVRational sar = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : par->sample_aspect_ratio;
    // The ratio is the sample aspect ratio times width over height: 720x576 with 16:15 gives
    // 1.333; without a usable ratio or height it stays -1.
    if (sar.num > 0 && sar.den > 0 && par->height > 0)
        info.DisplayAspectRatio = static_cast<float>(av_q2d(sar) * par->width / par->height);
    // Pictures stored turned are converted and shown upright: the size is the size as shown.
    if (const int turn = DisplayRotation(st); turn == 90 || turn == 270) {
        // A 1920x1080 picture turned 90 degrees reports 1080x1920, and a ratio of 1.778 becomes
        // 0.5625.
        TurnSize(turn, info.Width, info.Height);
        if (info.DisplayAspectRatio > 0) info.DisplayAspectRatio = 1.0f / info.DisplayAspectRatio;
    }
    info.PixelFormat = par->format;
    // The real base frame rate is copied as it is, even when it is 0/0.
    info.FrameRateNum = st->r_frame_rate.num;
    info.FrameRateDen = st->r_frame_rate.den;
    info.FieldOrder = par->field_order;
    return info;
}

bool TCustomAVProbe::IsAudioStream(int streamIndex) {
    if (!CheckLoaded()) return false;
    // Unlike the stream-info queries, -1 is not taken as the first stream here; it is an invalid
    // index.
    if (streamIndex < 0 || streamIndex >= streamCount_) {
        RecordError(llError, Format("stream index #%d is invalid.", streamIndex));
        return false;
    }
    return ctx_->streams[streamIndex]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

bool TCustomAVProbe::IsVideoStream(int streamIndex) {
    if (!CheckLoaded()) return false;
    if (streamIndex < 0 || streamIndex >= streamCount_) {
        RecordError(llError, Format("stream index #%d is invalid.", streamIndex));
        return false;
    }
    return ctx_->streams[streamIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

std::string TCustomAVProbe::FileName() {
    if (!CheckLoaded()) return {};
    // An input with no URL gives an empty name without recording an error.
    return ctx_->url ? WideFileName(ctx_->url) : std::string();
}

std::string TCustomAVProbe::FormatName() {
    if (!CheckLoaded()) return {};
    return ctx_->iformat ? ctx_->iformat->name : "";
}

std::string TCustomAVProbe::StreamLine(AVStream* st) {
    const AVCodecParameters* par = st->codecpar;
    std::string line = Format("Stream #%d", st->index);
    // Container stream ids appear only for formats that set AVFMT_SHOW_IDS.
    if (ctx_->iformat && (ctx_->iformat->flags & AVFMT_SHOW_IDS)) line += Format("[0x%x]", st->id);
    const std::string language = MetaValue(st->metadata, "language");
    if (!language.empty()) line += Format("(%s)", language.c_str());
    const AVRational tb = UsableTimeBase(st);
    // The time base is shown reduced, so 2/50 appears as 1/25.
    int64_t g = av_gcd(tb.num, tb.den);
    if (g == 0) g = 1;
    line += Format(", %lld/%lld", static_cast<long long>(tb.num / g), static_cast<long long>(tb.den / g));
    line += ": " + CodecSummary(st);

    const AVRational sar = st->sample_aspect_ratio;
    // PAR and DAR are added only when the container sets a ratio that differs from the codec's:
    // 720x576 at 16:15 gives 11520:8640, reduced to DAR 4:3.
    if (sar.num != 0 && av_cmp_q(sar, par->sample_aspect_ratio) != 0) {
        int darNum = 0, darDen = 0;
        av_reduce(&darNum, &darDen, static_cast<int64_t>(par->width) * sar.num,
                  static_cast<int64_t>(par->height) * sar.den, 1024 * 1024);
        line += Format(", PAR %d:%d DAR %d:%d", sar.num, sar.den, darNum, darDen);
    }
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        const auto rate = [&](AVRational r, const char* unit) {
            // A rate with a zero numerator or denominator is left out rather than printed as 0 or
            // infinity.
            if (r.num != 0 && r.den != 0) line += ProbeRateItem(av_q2d(r), unit);
        };
        rate(st->avg_frame_rate, "fps");
        rate(st->r_frame_rate, "tbr");
        // The inverse of the time base, so a 1/90000 base shows as 90000 tbn.
        rate(AVRational{tb.den, tb.num}, "tbn");
        // The codec time base ("tbc") lives only inside an opened decoder today; not shown.
        // A phone's turned video: the size above is as stored, players show it turned.
        if (const int turn = DisplayRotation(st); turn != 0 && par->width > 0 && par->height > 0) {
            int width = par->width, height = par->height;
            TurnSize(turn, width, height);
            line += Format(", shown %dx%d (turned %d degrees clockwise)", width, height, turn);
        }
    }
    // The start is shown only when known, while the duration is always shown, as N/A when missing.
    if (st->start_time != kNoTimestamp)
        line += ", StartTime: " + ProbeSecondsText(StreamUnitsToMicroseconds(st->start_time, tb));
    const int64_t duration = StreamUnitsToMicroseconds(st->duration, tb);
    line += ", Duration: " + (st->duration == kNoTimestamp ? std::string("N/A") : MediaTimeText(duration));
    return line;
}

std::string TCustomAVProbe::InfoText() {
    if (!CheckLoaded()) return {};
    std::vector<std::string> lines;
    const auto append = [&](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };

    lines.push_back("File Name: " + FileName());
    lines.push_back("Format Name: " + FormatName());
    lines.push_back(std::string("Format Long Name: ") + (ctx_->iformat && ctx_->iformat->long_name ? ctx_->iformat->long_name : ""));
    lines.push_back("File Size: " + ProbeSizeText(fileSize_));
    const int64_t duration = ctx_->duration;
    // A negative container duration is shown as N/A, just like a missing one.
    lines.push_back("Duration: " + (duration == kNoTimestamp || duration < 0 ? std::string("N/A") : MediaTimeText(duration)));
    if (ctx_->start_time != kNoTimestamp && ctx_->start_time >= 0)
        lines.push_back("StartTime: " + ProbeSecondsText(ctx_->start_time));
    lines.push_back(ctx_->bit_rate < 1 ? std::string("Bit Rate: N/A")
                                       : Format("Bit Rate: %lld kb/s", static_cast<long long>(ctx_->bit_rate / 1000)));
    // Reused here only for its parsed creation time, shown when it is after 1970.
    const TFileStreamInfo file = FileStreamInfo();
    if (file.Timestamp > 0) lines.push_back("Time Stamp: " + ProbeLocalTimeText(file.Timestamp));
    append(ProbeMetadataBlock(ctx_->metadata, ""));

    // A stream is listed under each program that names it, and any stream named by no program is
    // listed once afterwards.
    std::vector<bool> shown(ctx_->nb_streams, false);
    for (unsigned p = 0; p < ctx_->nb_programs; ++p) {
        const AVProgram* program = ctx_->programs[p];
        // Today's demuxers name these "service_provider" and "service_name".
        const auto either = [&](const char* key, const char* other) {
            std::string v = MetaValue(program->metadata, key);
            if (v.empty()) v = MetaValue(program->metadata, other);
            return v.empty() ? std::string("N/A") : v;
        };
        lines.push_back(Format("Program %d %s@%s", program->id, either("provider_name", "service_provider").c_str(),
                               either("name", "service_name").c_str()));
        append(ProbeMetadataBlock(program->metadata, "  "));
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
            const unsigned index = program->stream_index[k];
            // A program index outside the streams is skipped rather than read.
            if (index >= ctx_->nb_streams) continue;
            AVStream* st = ctx_->streams[index];
            lines.push_back(StreamLine(st));
            append(ProbeMetadataBlock(st->metadata, "  "));
            shown[index] = true;
        }
    }
    for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
        if (shown[i]) continue;
        AVStream* st = ctx_->streams[i];
        lines.push_back(StreamLine(st));
        append(ProbeMetadataBlock(st->metadata, "  "));
    }

    // Lines are joined with newlines between them, so there is no trailing newline.
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}
