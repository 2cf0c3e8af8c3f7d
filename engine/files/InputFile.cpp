// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/InputFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "base/UnicodeProtocol.h"
#include "engine/files/CodecLookup.h"
#include "engine/options/OptionStore.h"
#include "probe/AVProbe.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/time.h>
}

namespace {

// Whether the stream information found enough to decode the stream: a picture size and format, or
// a sample rate, channel count and sample format. Empty or damaged files often give a stream
// without them, whose conversion would write an output without that stream and call it done.
bool HasCodecParameters(const AVStream* st) {
    // Decides whether a stream can be decoded. The format checks use >= 0 because AV_PIX_FMT_NONE
    // and AV_SAMPLE_FMT_NONE are -1. Subtitle, data and attachment streams need no parameters and
    // always count as usable.
    const AVCodecParameters* par = st->codecpar;
    switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO: return par->width > 0 && par->height > 0 && par->format >= 0;
        case AVMEDIA_TYPE_AUDIO: return par->sample_rate > 0 && par->ch_layout.nb_channels > 0 && par->format >= 0;
        default: return true;
    }
}

// A sound or picture kind whose every stream lacks parameters fails the input. Streams without
// them beside a usable one of their kind are left out, as stray streams of broadcast captures are.
void CheckCodecParameters(AVFormatContext* ic, const std::string& fileName) {
    // Each kind is judged on its own. For example, with one 48000 Hz stereo stream and one stream
    // with sample rate 0, the kind is usable, nothing throws, and the second stream is discarded.
    // Streams already discarded (by the program choice or the video/audio disable settings) are
    // neither present nor usable, so a disabled kind never fails the input.
    for (const AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        bool present = false;
        bool usable = false;
        for (unsigned i = 0; i < ic->nb_streams; ++i) {
            const AVStream* st = ic->streams[i];
            if (st->codecpar->codec_type != type || st->discard == AVDISCARD_ALL) continue;
            present = true;
            usable = usable || HasCodecParameters(st);
        }
        if (present && !usable) throw FFmpegException(Format("%s: could not find codec parameters", fileName.c_str()));
        for (unsigned i = 0; i < ic->nb_streams; ++i)
            if (ic->streams[i]->codecpar->codec_type == type && !HasCodecParameters(ic->streams[i]))
                ic->streams[i]->discard = AVDISCARD_ALL;
    }
}

// AddStream throws for any type outside these five, such as AVMEDIA_TYPE_UNKNOWN.
bool KnownMediaType(AVMediaType t) {
    return t == AVMEDIA_TYPE_VIDEO || t == AVMEDIA_TYPE_AUDIO || t == AVMEDIA_TYPE_DATA ||
           t == AVMEDIA_TYPE_SUBTITLE || t == AVMEDIA_TYPE_ATTACHMENT;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

TInputFile::TInputFile(TTaskContext& task, TInputSettings settings, const std::string& fileName, int index)
    : settings_(std::move(settings)), fileName_(fileName), index_(index) {
    // The order matters. The program choice discards streams before the stream information is
    // read. The seek needs the start_time that the stream information fills in.
    // CheckCodecParameters runs after AddStream, so the discards that the disable settings set
    // there are already in place.
    const TRunSettings& run = task.run;
    const AVInputFormat* format = FindFormat();
    OpenContext(task, format, RawInputParameters(format));
    AVFormatContext* ic = ctx_.get();
    // The size at open is kept for CutShort. It is -1 when there is no I/O context (device
    // formats) or when avio_size fails.
    openedBytes_ = ic->pb ? avio_size(ic->pb) : -1;
    SelectProgram();
    FindStreamInfo(task);
    const int64_t startTimestamp = SeekToStart(task);
    for (unsigned i = 0; i < ic->nb_streams; ++i) AddStream(task, ic->streams[i]);
    CheckCodecParameters(ic, fileName);

    // What follows the start position is what gets converted.
    if (ic->duration != AV_NOPTS_VALUE) {
        // ic->duration is in microseconds. With a 60,000,000 µs file and a 10 s seek, rest is
        // 50,000,000. The task keeps the largest rest over all its inputs.
        const int64_t rest = std::max<int64_t>(0, ic->duration - TrimStartUs());
        if (rest > task.totalDurationUs) task.totalDurationUs = rest;
    }
    // Without copied timestamps, the start timestamp is subtracted so the first converted packet
    // lands at the given offset. With start_time 1.4 s and a seek of 10 s, the offset becomes
    // -11,400,000 µs, so a packet at 11.4 s maps to 0.
    tsOffsetUs_ = run.copyTimestamps ? settings_.tsOffsetUs : settings_.tsOffsetUs - startTimestamp;
    // The last argument 0 makes av_dump_format describe the context as an input.
    if (run.verbose >= 0) av_dump_format(ic, index, LibraryFileName(fileName).c_str(), 0);
    probe_ = std::make_unique<TAVProbe>();
    probe_->AttachContext(ic);
}

// After the explicit resets, member destruction closes ctx_ last, because it is declared before
// streams_ and probe_.
TInputFile::~TInputFile() {
    // The probe only describes the context: detach it before the context closes.
    if (probe_) probe_->AttachContext(nullptr);
    probe_.reset();
    streams_.clear();  // the decoders before the context
}

// An empty name returns null, and the library then guesses the demuxer while opening. An unknown
// name throws before anything is allocated.
const AVInputFormat* TInputFile::FindFormat() const {
    if (settings_.formatName.empty()) return nullptr;
    const AVInputFormat* format = av_find_input_format(settings_.formatName.c_str());
    if (!format) throw FFmpegException(Format("Unknown input format: \"%s\"", settings_.formatName.c_str()));
    return format;
}

// Parameters for raw and device inputs, which cannot tell them from the data.
av::DictionaryPtr TInputFile::RawInputParameters(const AVInputFormat* format) const {
    // Raw parameters are built only when a format was named. The size and rate are written as text
    // the demuxers parse, for example "640x480" and "30000/1001". Entries a demuxer does not take
    // stay in the dictionary after the open.
    if (!format) return nullptr;
    const TInputSettings& s = settings_;
    AVDictionary* d = nullptr;
    av_dict_set_int(&d, "sample_rate", s.sampleRate, 0);
    av_dict_set_int(&d, "channels", s.channels, 0);
    if (s.frameRate.num > 0 && s.frameRate.den > 0)
        av_dict_set(&d, "framerate", Format("%d/%d", s.frameRate.num, s.frameRate.den).c_str(), 0);
    if (s.frameWidth > 0 && s.frameHeight > 0)
        av_dict_set(&d, "video_size", Format("%dx%d", s.frameWidth, s.frameHeight).c_str(), 0);
    if (s.pixelFormat != AV_PIX_FMT_NONE) av_dict_set(&d, "pixel_format", av_get_pix_fmt_name(s.pixelFormat), 0);
    if (s.videoChannel) av_dict_set_int(&d, "channel", s.videoChannel, 0);
    if (s.tvStandard) av_dict_set(&d, "standard", s.tvStandard->c_str(), 0);
    return av::DictionaryPtr(d);
}

// While `pending` owns the context, an exception from Apply or FindCodec frees it. decoderByName_
// is filled here and read later by AddStream for each stream of that type.
void TInputFile::OpenContext(TTaskContext& task, const AVInputFormat* format, av::DictionaryPtr params) {
    const TInputSettings& s = settings_;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) throw FFmpegException("avformat_alloc_context failed");
    av::FormatContextPtr pending(raw);
    if (task.store) task.store->Apply(raw, AV_OPT_FLAG_DECODING_PARAM);

    auto named = [&](const std::string& name, AVMediaType type) {
        AVCodecContext* c = task.store ? task.store->CodecContext(type) : nullptr;
        const AVCodec* codec = FindCodec(name, type, false, c ? c->strict_std_compliance : 0, task.lastError);
        decoderByName_[type] = codec;
        return codec;
    };
    const AVCodec* video = named(s.videoDecoder, AVMEDIA_TYPE_VIDEO);
    const AVCodec* audio = named(s.audioDecoder, AVMEDIA_TYPE_AUDIO);
    const AVCodec* subtitle = named(s.subtitleDecoder, AVMEDIA_TYPE_SUBTITLE);
    // Forcing the codec ids on the context makes the demuxer report these codecs for its streams.
    if (video) raw->video_codec_id = video->id;
    if (audio) raw->audio_codec_id = audio->id;
    if (subtitle) raw->subtitle_codec_id = subtitle->id;
    // With the non-blocking flag, av_read_frame can return EAGAIN, which Read reports as
    // TRead::Again.
    raw->flags |= AVFMT_FLAG_NONBLOCK;
    // The pgmyuv setting is applied after the named video decoder, so it overrides that decoder's
    // id.
    if (s.pgmyuvInput) raw->video_codec_id = AV_CODEC_ID_PGMYUV;

    // The demuxers' own options ("loop" of a picture sequence) reach the demuxer only through the
    // open call: the context has no private object before the demuxer is known.
    AVDictionary* opts = params.release();
    av::DictionaryPtr own = task.store ? task.store->FormatPrivateOptions() : nullptr;
    av_dict_copy(&opts, own.get(), 0);
    // "loop" defaults to 1 only when no option already sets it.
    if (s.loop && !av_dict_get(opts, "loop", nullptr, 0)) av_dict_set(&opts, "loop", "1", 0);
    // Ownership is released before the call because a failed open frees the context. Keeping it in
    // `pending` would free it twice.
    AVFormatContext* opened = pending.release();
    const int rc = ::OpenInputFile(&opened, LibraryFileName(fileName_), format, &opts);
    // After a successful open, `opts` holds only the entries the demuxer did not consume. These
    // are handed to the store, and the dictionary is freed in either case.
    if (rc >= 0 && task.store) task.store->NoteFormatOptionsLeft(opts);
    av_dict_free(&opts);
    if (rc < 0) throw FFmpegException(LibraryErrorText(fileName_, rc));  // the library freed the context
    ctx_.reset(opened);
}

// A program id of 0 keeps every stream. Otherwise every stream is discarded first, then the
// streams of the matching program are enabled again. A stream listed in several programs stays
// enabled if any of them matches.
void TInputFile::SelectProgram() {
    if (settings_.programId == 0) return;
    AVFormatContext* ic = ctx_.get();
    for (unsigned i = 0; i < ic->nb_streams; ++i) ic->streams[i]->discard = AVDISCARD_ALL;
    bool found = false;
    for (unsigned p = 0; p < ic->nb_programs; ++p) {
        AVProgram* program = ic->programs[p];
        if (program->id == settings_.programId) {
            found = true;
            program->discard = AVDISCARD_NONE;
            for (unsigned k = 0; k < program->nb_stream_indexes; ++k)
                ic->streams[program->stream_index[k]]->discard = AVDISCARD_NONE;
        } else {
            program->discard = AVDISCARD_ALL;
        }
    }
    if (!found) throw FFmpegException("Specified program id not found");
}

// The stream count is checked only after the stream information is read, because that call can add
// streams.
void TInputFile::FindStreamInfo(TTaskContext& task) {
    AVFormatContext* ic = ctx_.get();
    // Without the codec lock, as the probe's (AVProbe.cpp): inputs open side by side.
    const int found = avformat_find_stream_info(ic, nullptr);
    if (found < 0 && task.run.verbose >= 0) {
        const std::string message = Format("%s: could not find codec parameters", fileName_.c_str());
        TFFLogger::Instance().Log(task.sender, llVerbose, message);
        throw FFmpegException(message);
    }
    if (ic->nb_streams > static_cast<unsigned>(MAX_STREAMS))
        throw FFmpegException(Format("%s: more than %d streams", fileName_.c_str(), MAX_STREAMS));
}

// Seeks to the start position given for this input; the file's start timestamp.
int64_t TInputFile::SeekToStart(TTaskContext& task) {
    // The target adds the file's start_time to the seek. A seek of 5 s in a file starting at 2 s
    // targets 7,000,000 µs. The sum is returned even when no seek happens, so the offset in the
    // constructor still removes start_time.
    AVFormatContext* ic = ctx_.get();
    int64_t startTimestamp = settings_.seekUs;
    if (ic->start_time != AV_NOPTS_VALUE) startTimestamp += ic->start_time;
    if (settings_.seekUs != 0) {
        // With stream index -1 the target is in AV_TIME_BASE units. AVSEEK_FLAG_BACKWARD lands on
        // a position at or before it. A failed seek is only logged, and reading starts wherever
        // the demuxer is.
        if (av_seek_frame(ic, -1, startTimestamp, AVSEEK_FLAG_BACKWARD) < 0 && task.run.verbose > 0)
            TFFLogger::Instance().LogFmt(task.sender, llVerbose, "%s: could not seek to position %0.3f",
                                         fileName_.c_str(), static_cast<double>(startTimestamp) / AV_TIME_BASE);
    }
    return startTimestamp;
}

// A stream with its decoder; the stream's properties become the defaults of the outputs after.
void TInputFile::AddStream(TTaskContext& task, AVStream* st) {
    // Streams are added in the order of ic->streams, so a TInputStream's position in streams_
    // equals its stream index. StreamOf relies on this.
    const AVMediaType type = st->codecpar->codec_type;
    if (!KnownMediaType(type)) throw FFmpegException("invalid codec_type");
    auto in = std::make_unique<TInputStream>();
    in->fileIndex = index_;
    in->streamIndex = st->index;
    in->stream = st;
    // Data streams get no decoder, so `dec` is null for them. The switch leaves them alone.
    if (type != AVMEDIA_TYPE_DATA) in->decoder.Allocate(st, decoderByName_[type], task.run.threadCount);
    AVCodecContext* dec = in->decoder.Context();
    switch (type) {
        case AVMEDIA_TYPE_VIDEO: TakeVideoDefaults(task, st, dec); break;
        case AVMEDIA_TYPE_AUDIO: TakeAudioDefaults(task, st, dec); break;
        case AVMEDIA_TYPE_SUBTITLE:
            if (settings_.subtitleDisable) st->discard = AVDISCARD_ALL;
            // The character set of a text subtitle file ("sub_charenc") is given for its input.
            if (task.store)
                task.store->Apply(dec, AVMEDIA_TYPE_SUBTITLE, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_SUBTITLE_PARAM);
            break;
        default: break;
    }
    streams_.push_back(std::move(in));
}

// Every video stream overwrites the shared defaults, so the last video stream's values stand.
// Options are applied before the size is read, so a lowres option already affects the shift below.
void TInputFile::TakeVideoDefaults(TTaskContext& task, AVStream* st, AVCodecContext* dec) {
    TSourceDefaults& d = defaults_;
    if (task.store) task.store->Apply(dec, AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
    d.picture = true;
    d.frameWidth = dec->width;
    d.frameHeight = dec->height;
    if (dec->width && dec->height) {
        // The stream's aspect ratio is preferred over the decoder's. For 720x576 with SAR 16/15
        // the result is 1.0667 * 720 / 576 = 1.333. Without a SAR it is 720 / 576 = 1.25.
        AVRational sar = st->sample_aspect_ratio.num ? st->sample_aspect_ratio : dec->sample_aspect_ratio;
        d.frameAspectRatio =
            sar.num ? av_q2d(sar) * dec->width / dec->height : static_cast<double>(dec->width) / dec->height;
    }
    if (dec->pix_fmt == AV_PIX_FMT_NONE) dec->pix_fmt = AV_PIX_FMT_YUV420P;
    d.pixelFormat = dec->pix_fmt;
    if (dec->lowres) {
        // With lowres 1, a 1920x1080 picture gives a default size of 960x540.
        d.frameWidth = dec->width >> dec->lowres;
        d.frameHeight = dec->height >> dec->lowres;
    }
    // Pictures stored turned are turned upright right after decoding, so everything after works
    // with the size as shown.
    if (const int turn = DisplayRotation(st); (turn == 90 || turn == 270) && dec->width && dec->height) {
        TurnSize(turn, d.frameWidth, d.frameHeight);
        // Turning a picture by a quarter swaps its sides, so the aspect inverts: 1.778 becomes
        // 0.5625.
        d.frameAspectRatio = 1.0 / d.frameAspectRatio;
    }
    // A cover picture's rate is its stream's clock, no picture rate: the default stays.
    const bool cover = st->disposition & AV_DISPOSITION_ATTACHED_PIC;
    if (!cover && st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) {
        // The notice reports a stream whose average rate, for example 24000/1001, differs from its
        // real base rate, for example 25/1. The real base rate is taken either way.
        if (st->avg_frame_rate.num && av_cmp_q(st->avg_frame_rate, st->r_frame_rate) != 0 && task.run.verbose >= 0)
            TFFLogger::Instance().LogFmt(
                task.sender, llInfo,
                "Seems stream %d codec frame rate differs from container frame rate: %2.2f (%d/%d) -> %2.2f (%d/%d)",
                st->index, av_q2d(st->avg_frame_rate), st->avg_frame_rate.num, st->avg_frame_rate.den,
                av_q2d(st->r_frame_rate), st->r_frame_rate.num, st->r_frame_rate.den);
        d.frameRate = st->r_frame_rate;
    }
    // The disable setting wins over the discard level. A nonzero level is taken as an AVDiscard
    // value unchanged.
    if (settings_.videoDisable)
        st->discard = AVDISCARD_ALL;
    else if (settings_.videoDiscard)
        st->discard = static_cast<AVDiscard>(settings_.videoDiscard);
}

// Like video, every audio stream overwrites the shared sound defaults. An unknown channel count or
// rate (0) keeps the value already there.
void TInputFile::TakeAudioDefaults(TTaskContext& task, AVStream* st, AVCodecContext* dec) {
    TSourceDefaults& d = defaults_;
    if (task.store) task.store->Apply(dec, AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
    d.sound = true;
    // A layout mask exists only for native channel order. Any other order gives layout 0 and keeps
    // just the channel count.
    d.channelLayout = dec->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(dec->ch_layout.u.mask) : 0;
    if (dec->ch_layout.nb_channels > 0) d.channels = dec->ch_layout.nb_channels;
    if (dec->sample_rate > 0) d.sampleRate = dec->sample_rate;
    d.sampleFormat = dec->sample_fmt;
    if (settings_.audioDisable) st->discard = AVDISCARD_ALL;
}

// ---------------------------------------------------------------------------------------------
// The run

void TInputStream::StartRun(bool rateEmulation) {
    // Every stream starts a run unchosen and not decoded. Its choice is set again by the outputs
    // that use it.
    discard_ = true;
    decodingNeeded_ = false;
    nextPts_ = kNoTimestamp;
    pts_ = 0;
    isStart_ = true;
    pastRecordingTime_ = false;
    flushed_ = false;
    rotator.reset();
    // Any nonzero rotation, 180 included, gets a rotator, even though only 90 and 270 change the
    // default size.
    if (const int turn = DisplayRotation(stream); turn && Type() == AVMEDIA_TYPE_VIDEO)
        rotator = std::make_unique<TPictureRotator>(turn);
    // The start is wall-clock time in microseconds. It stays 0 when rate emulation is off.
    rateEmulationStartUs_ = rateEmulation ? av_gettime() : 0;
}

void TInputStream::ResetClock() {
    const AVRational rate = stream->avg_frame_rate;
    const int delay = stream->codecpar->video_delay;
    // With a delay of 2 pictures at 25 fps the clock starts at -llround(2 * 1000000 / 25) =
    // -80,000 µs. Without an average rate it starts at 0.
    pts_ = rate.num && rate.den ? -std::llround(delay * 1000000.0 / av_q2d(rate)) : 0;
    nextPts_ = kNoTimestamp;
    isStart_ = true;
}

void TInputStream::WaitForClock() const {
    // `ahead` is the stream clock minus the wall time since StartRun. Without rate emulation the
    // start is 0, so the elapsed time is the whole wall clock and no wait happens.
    const int64_t ahead = pts_ - (av_gettime() - rateEmulationStartUs_);
    // The wait is counted in whole milliseconds: 2,500 µs ahead sleeps 2 ms. Anything up to 1 ms
    // ahead does not wait.
    if (ahead > 1000) std::this_thread::sleep_for(std::chrono::milliseconds(ahead / 1000));
}

void TInputStream::AtPacket(const AVPacket* packet) {
    // The first packet after a clock reset expects the next timestamp where the clock stands, for
    // example -80,000 µs.
    if (nextPts_ == kNoTimestamp) nextPts_ = pts_;
    if (packet && packet->dts != AV_NOPTS_VALUE) nextPts_ = pts_ = ToMicroseconds(packet->dts, stream->time_base);
}

void TInputFile::StartRun(bool rateEmulation) {
    for (auto& in : streams_) in->StartRun(rateEmulation);
    // The file's end and no-packet flags are cleared so a new run reads again.
    eof_ = false;
    noPacket_ = false;
}

// A source that ends early because it was cut while converted says so: the demuxer sees only an
// end of file.
std::string TInputFile::CutShort() const {
    // CutShort returns an empty text when either size is unknown or the file did not shrink. A
    // file opened at 10,000,000 bytes and now 4,000,000 gives the message.
    AVIOContext* pb = ctx_ ? ctx_->pb : nullptr;
    const int64_t now = pb ? avio_size(pb) : -1;
    if (openedBytes_ <= 0 || now < 0 || now >= openedBytes_) return "";
    return Format("%s: the file was cut from %lld to %lld bytes while it was converted", fileName_.c_str(),
                  static_cast<long long>(openedBytes_), static_cast<long long>(now));
}

TInputFile::TRead TInputFile::Read(AVPacket* packet, std::string& sourceError) {
    const int rc = av_read_frame(ctx_.get(), packet);
    // EAGAIN comes from the non-blocking open. The flag stays set until ClearNoPacket.
    if (rc == AVERROR(EAGAIN)) {
        noPacket_ = true;
        return TRead::Again;
    }
    if (rc < 0) {
        // A plain end of file sets no error text unless the file shrank. Both an end of file and a
        // read error mark the end.
        if (rc != AVERROR_EOF) sourceError = LibraryErrorText(fileName_, rc);
        else if (const std::string cut = CutShort(); !cut.empty()) sourceError = cut;
        eof_ = true;
        return TRead::End;
    }
    return TRead::Packet;
}

// A demuxer may add streams after the open (an MPEG program stream does): the run knows only the
// streams seen then, so later streams' packets are dropped.
TInputStream* TInputFile::StreamOf(const AVPacket* packet) {
    // A stream index at or beyond the count at open returns null, so the packet is dropped.
    if (packet->stream_index < 0 || packet->stream_index >= StreamCount()) return nullptr;
    return streams_[packet->stream_index].get();
}

void TInputFile::CorrectTimestamps(AVPacket* pkt, const TInputStream& ist, const TRunSettings& s,
                                   TFFBaseComponent* sender) {
    const AVRational stb = ist.stream->time_base;
    // The microsecond offset is rescaled into stream ticks. -11,400,000 µs with a 1/90000 time
    // base is -1,026,000 ticks.
    const int64_t offset = av_rescale_q(tsOffsetUs_, AV_TIME_BASE_Q, stb);
    // The scale is applied after the offset. A scale of 0 means no scaling, and stream indexes
    // past MAX_STREAMS get none.
    const double scale = ist.streamIndex < MAX_STREAMS ? settings_.tsScale[ist.streamIndex] : 0.0;
    if (pkt->dts != AV_NOPTS_VALUE) {
        pkt->dts += offset;
        if (scale != 0) pkt->dts = std::llround(static_cast<double>(pkt->dts) * scale);
    }
    if (pkt->pts != AV_NOPTS_VALUE) {
        pkt->pts += offset;
        if (scale != 0) pkt->pts = std::llround(static_cast<double>(pkt->pts) * scale);
    }
    // A discontinuity (of formats that have them) moves the file's offset.
    if (pkt->dts == AV_NOPTS_VALUE || ist.NextPts() == kNoTimestamp || !(ctx_->iformat->flags & AVFMT_TS_DISCONT) ||
        s.copyTimestamps)
        return;
    const int64_t dtsUs = ToMicroseconds(pkt->dts, stb);
    const int64_t delta = dtsUs - ist.NextPts();
    // The packet is accepted when its jump from the expected time is within the threshold and it
    // does not fall more than 1 µs before the current clock. With a 10 s threshold, an expected
    // time of 5,000,000 µs and a dts at 40,000,000 µs, delta is 35,000,000, so the offset drops by
    // 35 s.
    if (std::llabs(delta) <= static_cast<int64_t>(s.dtsDeltaThresholdSeconds * 1000000) && dtsUs + 1 >= ist.Pts()) return;
    tsOffsetUs_ -= delta;
    if (s.verbose > 2)
        TFFLogger::Instance().LogFmt(sender, llVerbose, "timestamp discontinuity %d, new offset= %d",
                                     static_cast<int>(delta), static_cast<int>(tsOffsetUs_));
    // The jump is undone on the packet too, in stream ticks, so its dts lands at the expected
    // time. Later packets get the same correction through the new offset.
    const int64_t shift = av_rescale_q(delta, AV_TIME_BASE_Q, stb);
    pkt->dts -= shift;
    if (pkt->pts != AV_NOPTS_VALUE) pkt->pts -= shift;
}
