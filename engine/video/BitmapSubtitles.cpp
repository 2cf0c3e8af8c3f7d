// SPDX-License-Identifier: GPL-3.0-or-later
// Picture subtitles burned in: the track's packets are read from the source once at set-up (a
// film's picture subtitles are a few megabytes; the source's own reading may reach a subtitle
// later than the pictures it belongs to), and decoded in order as the pictures reach their times.
#include <deque>
#include <vector>

#include "base/FFUtils.h"
#include "base/Types.h"
#include "base/UnicodeProtocol.h"
#include "engine/video/SubtitleBurn.h"
#include "engine/video/SubtitleOverlay.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace {

// Frees the subtitle's rects, then the struct itself, which Decode allocates with new.
struct SubtitleDeleter {
    void operator()(AVSubtitle* s) const {
        avsubtitle_free(s);
        delete s;
    }
};
using SubtitlePtr = std::unique_ptr<AVSubtitle, SubtitleDeleter>;

// One decoded subtitle and when it shows (run clock, microseconds; endUs INT64_MAX: until the next).
struct TEvent {
    int64_t startUs = 0, endUs = INT64_MAX;
    SubtitlePtr subtitle;
    // The decoder's size when the event was decoded; it is passed with each rect to
    // MakeSubtitleOverlay.
    int canvasWidth = 0, canvasHeight = 0;
    TPictureKind madeFor;  // what the overlays were made for
    std::vector<TSubtitleOverlay> overlays;
};

// Burn expects each picture time to be no earlier than the last. Packets already decoded and
// events already popped are never revisited, so an earlier time would miss its subtitle.
class TBitmapBurner : public TSubtitleBurner {
public:
    TBitmapBurner(const std::string& fileName, int streamIndex, int64_t offsetUs, const TBurnArea& area)
        : fileName_(fileName), streamIndex_(streamIndex), offsetUs_(offsetUs), area_(area) {
        // ReadTrack sets codecId_, parameters_ and timeBase_, which the other two calls use.
        // Validate decodes with a decoder of its own, so decoder_ starts fresh at the first
        // packet.
        ReadTrack();
        Validate();
        decoder_ = OpenDecoder();
    }

    // Decodes every packet due by this picture. For example, with packets at 1 s and 3 s and a
    // picture at 2 s, only the first is decoded. Packets with no timestamp count as INT64_MIN and
    // are decoded at the first picture.
    void Burn(AVFrame* picture, int64_t ptsUs) override {
        while (next_ < packets_.size() && PacketUs(*packets_[next_]) <= ptsUs) Decode(*packets_[next_++]);
        // A subtitle gives way to the next one once that one shows.
        while (events_.size() > 1 && events_[1]->startUs <= ptsUs) events_.pop_front();
        if (events_.empty()) return;
        TEvent& e = *events_.front();
        // Nothing is drawn outside the front event's window (one from 1 s to 3 s skips a picture
        // at exactly 3 s) or when the event has no rects, as with a subtitle that clears the
        // screen.
        if (ptsUs < e.startUs || ptsUs >= e.endUs || e.subtitle->num_rects == 0) return;
        const TPictureKind kind = PictureKindOf(picture);
        if (!CanDrawSubtitlesOn(kind.format))
            throw FFmpegException(Name() + ": subtitles cannot be drawn on " +
                                  av_get_pix_fmt_name(static_cast<AVPixelFormat>(kind.format)) + " pictures");
        // Overlays are built per picture kind and reused until the kind changes. Rects for which
        // MakeSubtitleOverlay returns false are left out.
        if (!(e.madeFor == kind)) {
            e.overlays.clear();
            for (unsigned i = 0; i < e.subtitle->num_rects; ++i) {
                TSubtitleOverlay overlay;
                if (MakeSubtitleOverlay(*e.subtitle->rects[i], e.canvasWidth, e.canvasHeight, kind, area_, overlay))
                    e.overlays.push_back(std::move(overlay));
            }
            e.madeFor = kind;
        }
        for (const TSubtitleOverlay& overlay : e.overlays) DrawSubtitleOverlay(overlay, picture);
    }

private:
    // "FILE", stream N (codec): how messages name the track.
    std::string Name() const {
        return Format("\"%s\", stream %d (%s)", fileName_.c_str(), streamIndex_, avcodec_get_name(codecId_));
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw FFmpegException(Name() + ": the subtitles cannot be burned in: " + what);
    }

    void ReadTrack() {
        AVFormatContext* raw = nullptr;
        // The track is read through a context of its own, apart from the run's reading of the
        // source.
        const int rc = OpenInputFile(&raw, LibraryFileName(fileName_), nullptr, nullptr);
        if (rc < 0) throw FFmpegException(LibraryErrorText(fileName_, rc));
        av::InputContextPtr ctx(raw);
        int found;
        {
            // avformat_find_stream_info, like avcodec_open2 below, runs under CodecLock.
            std::lock_guard lock(CodecLock());
            found = avformat_find_stream_info(raw, nullptr);
        }
        if (found < 0) throw FFmpegException(Format("%s: could not find codec parameters", fileName_.c_str()));
        if (streamIndex_ < 0 || streamIndex_ >= static_cast<int>(raw->nb_streams) ||
            raw->streams[streamIndex_]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            throw FFmpegException(Format("\"%s\": stream %d is not a subtitle track", fileName_.c_str(), streamIndex_));
        const AVStream* st = raw->streams[streamIndex_];
        codecId_ = st->codecpar->codec_id;
        const AVCodecDescriptor* desc = avcodec_descriptor_get(codecId_);
        // Only codecs whose descriptor marks them as bitmap subtitles are accepted; text subtitles
        // fail here.
        if (!desc || !(desc->props & AV_CODEC_PROP_BITMAP_SUB)) Fail("they are not picture subtitles");
        parameters_.reset(avcodec_parameters_alloc());
        if (!parameters_ || avcodec_parameters_copy(parameters_.get(), st->codecpar) < 0) Fail("out of memory");
        timeBase_ = st->time_base;
        // Every other stream is set to discard all, so the demuxer can skip their packets.
        for (unsigned i = 0; i < raw->nb_streams; ++i)
            if (static_cast<int>(i) != streamIndex_) raw->streams[i]->discard = AVDISCARD_ALL;
        av::PacketPtr packet = av::MakePacket();
        if (!packet) Fail("out of memory");
        int read;
        // Each kept packet moves into packets_ and a new one is allocated. Empty packets and other
        // streams' packets are unreferenced, and the same packet is reused.
        while ((read = av_read_frame(raw, packet.get())) >= 0) {
            if (packet->stream_index == streamIndex_ && packet->size > 0) {
                packets_.push_back(std::move(packet));
                packet = av::MakePacket();
                if (!packet) Fail("out of memory");
            } else {
                av_packet_unref(packet.get());
            }
        }
        // Any read failure other than the end of file rejects the whole track rather than burning
        // part of it.
        if (read != AVERROR_EOF) Fail("the source cannot be read to its end: " + LibraryErrorMessage(read));
    }

    av::CodecContextPtr OpenDecoder() const {
        const AVCodec* codec = avcodec_find_decoder(codecId_);
        if (!codec) Fail("no decoder for them");
        av::CodecContextPtr dec(avcodec_alloc_context3(codec));
        if (!dec || avcodec_parameters_to_context(dec.get(), parameters_.get()) < 0) Fail("out of memory");
        dec->pkt_timebase = timeBase_;
        int rc;
        {
            std::lock_guard lock(CodecLock());
            rc = avcodec_open2(dec.get(), codec, nullptr);
        }
        if (rc < 0) Fail("the decoder does not open: " + LibraryErrorMessage(rc));
        return dec;
    }

    // A track whose packets give no picture at all is damaged: better said now than burned empty.
    void Validate() const {
        // An empty track passes validation, and Burn then never draws anything.
        if (packets_.empty()) return;
        av::CodecContextPtr dec = OpenDecoder();
        int pictures = 0, lastError = 0;
        for (const av::PacketPtr& p : packets_) {
            AVSubtitle sub{};
            int got = 0;
            const int rc = avcodec_decode_subtitle2(dec.get(), &sub, &got, p.get());
            // Only the last failure is kept; it is reported just when no packet yields a picture.
            if (rc < 0) lastError = rc;
            if (got) {
                for (unsigned i = 0; i < sub.num_rects; ++i)
                    if (sub.rects[i]->type == SUBTITLE_BITMAP && sub.rects[i]->w > 0 && sub.rects[i]->h > 0) ++pictures;
                avsubtitle_free(&sub);
            }
        }
        if (pictures == 0)
            Fail(lastError < 0 ? "they cannot be decoded: " + LibraryErrorMessage(lastError)
                               : std::string("none of them holds a picture"));
    }

    int64_t PacketUs(const AVPacket& p) const {
        // pts is preferred and dts is the fallback. For example, pts 90000 in a 1/90000 time base
        // with offsetUs_ 500000 gives 1000000 + 500000 = 1500000 µs.
        const int64_t ts = p.pts != AV_NOPTS_VALUE ? p.pts : p.dts;
        return ts == AV_NOPTS_VALUE ? INT64_MIN : av_rescale_q(ts, timeBase_, AV_TIME_BASE_Q) + offsetUs_;
    }

    void Decode(const AVPacket& packet) {
        auto event = std::make_unique<TEvent>();
        event->subtitle.reset(new AVSubtitle{});
        int got = 0;
        // A damaged packet is passed over: the subtitles around it still show.
        if (avcodec_decode_subtitle2(decoder_.get(), event->subtitle.get(), &got, const_cast<AVPacket*>(&packet)) < 0 ||
            !got)
            return;
        const int64_t at = PacketUs(packet);
        const AVSubtitle& s = *event->subtitle;
        // Display times are milliseconds after the packet's time. For example, a packet at
        // 10000000 µs with start_display_time 200 starts at 10200000 µs.
        event->startUs = at + static_cast<int64_t>(s.start_display_time) * 1000;
        // The end display time is used only when it is set, is not UINT32_MAX and lies after the
        // start. Otherwise the packet's duration is used, and failing that the event keeps
        // INT64_MAX, so only the next event's start ends it.
        if (s.end_display_time != 0 && s.end_display_time != UINT32_MAX && s.end_display_time > s.start_display_time)
            event->endUs = at + static_cast<int64_t>(s.end_display_time) * 1000;
        else if (packet.duration > 0)
            event->endUs = at + av_rescale_q(packet.duration, timeBase_, AV_TIME_BASE_Q);
        event->canvasWidth = decoder_->width;
        event->canvasHeight = decoder_->height;
        // Events are queued in packet order. Burn's pop loop looks only at the second event's
        // start to retire the first.
        events_.push_back(std::move(event));
    }

    struct ParametersDeleter {
        void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
    };

    const std::string fileName_;
    const int streamIndex_;
    const int64_t offsetUs_;
    const TBurnArea area_;
    AVCodecID codecId_ = AV_CODEC_ID_NONE;
    std::unique_ptr<AVCodecParameters, ParametersDeleter> parameters_;
    AVRational timeBase_{1, AV_TIME_BASE};
    std::vector<av::PacketPtr> packets_;
    // An index into packets_; everything before it has been decoded.
    size_t next_ = 0;  // the next packet to decode
    av::CodecContextPtr decoder_;
    std::deque<std::unique_ptr<TEvent>> events_;
};

}  // namespace

std::unique_ptr<TSubtitleBurner> MakeBitmapBurner(const std::string& fileName, int streamIndex, int64_t offsetUs,
                                                  const TBurnArea& area) {
    return std::make_unique<TBitmapBurner>(fileName, streamIndex, offsetUs, area);
}
