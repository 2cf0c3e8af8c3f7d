// SPDX-License-Identifier: GPL-3.0-or-later
// From packets to the outputs: decoding, the start and end cuts, the pictures' turn and
// pre-processing, the video and audio paths (through the filter chain when there is one),
// subtitles, stream copies, and the packets' way to the muxers.
#include <algorithm>
#include <cstring>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/files/CodecLookup.h"
#include "engine/transcode/Conversion.h"
#include "engine/video/PreprocessVideo.h"
#include "engine/transcode/TranscodeRun.h"

namespace {

// Where the output starts (a start position, or 0 for an input opened at one) and ends.
struct TWindow {
    int64_t startUs;
    bool trimStart;
    int64_t endUs;
};

TWindow WindowOf(const TRunSettings& s, const TInputFile& input) {
    return {s.startTimeUs, s.startTimeUs != 0 || input.Seeked(),
            s.recordingTimeUs == INT64_MAX ? INT64_MAX : s.recordingTimeUs + s.startTimeUs};
}

// Drops the first `samples` samples of a frame (a reference to the caller's frame data).
bool TrimFrameStart(AVFrame* frame, int samples) {
    if (samples <= 0) return true;
    if (samples >= frame->nb_samples) return false;
    const auto fmt = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const int planes = av_sample_fmt_is_planar(fmt) ? channels : 1;
    if (planes > AV_NUM_DATA_POINTERS || frame->extended_data != frame->data) return true;  // left whole
    const int step = av_get_bytes_per_sample(fmt) * (av_sample_fmt_is_planar(fmt) ? 1 : channels);
    for (int p = 0; p < planes; ++p) frame->data[p] += static_cast<ptrdiff_t>(samples) * step;
    frame->nb_samples -= samples;
    return true;
}

// Notes where a packet the worker hands to the muxer ends (copies and subtitles), as the muxer
// will time it: the input choice of the loop follows these streams by it.
void NoteWrittenEnd(TStreamOut& out, const AVPacket* p) {
    const AVRational tb = out.def->stream->time_base;
    const AVRational source = out.def->SourceTimeBase();
    const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (ts == AV_NOPTS_VALUE) return;
    const int64_t end = av_rescale_q(ts + out.def->DelayTicks(), source, tb) +
                        (p->duration > 0 ? av_rescale_q(p->duration, source, tb) : p->duration);
    out.writtenEnd = std::max(out.writtenEnd, static_cast<double>(end) * av_q2d(tb));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Packets to the muxers

void TTranscodeRun::HandOver(TStreamOut& out, AVPacket* packet) {
    if (packet) NoteWrittenEnd(out, packet);
    encodeStage_->Submit(packet, [this, &out](AVPacket* p) { WriteFrame(out, p); });
}

void TTranscodeRun::WriteFrame(TStreamOut& out, AVPacket* packet) {
    out.file->Write(*out.def, packet, task_.run.exitOnError, task_.sender);
}

TPacketSink TTranscodeRun::SinkFor(TStreamOut& out) {
    return [this, &out](AVPacket* p) {
        if (out.def->type == AVMEDIA_TYPE_VIDEO) {
            videoBytes_ += p->size;
            TEncoder& encoder = out.def->encoder;
            encoder.NotePicture(p);
            if (task_.run.vstatsFile)
                WriteVideoStats(videoStats_, *task_.run.vstatsFile, encoder.Context(), p, encoder.CodedPictures(),
                                videoBytes_);
        } else {
            audioBytes_ += p->size;
            ++out.frameNumber;
        }
        WriteFrame(out, p);
    };
}

// Where an output's sound must reach at the end: a silent track as far as the pictures of its
// file, DV sound one picture further (its muxer drops every picture that finds too little sound).
int64_t TTranscodeRun::SoundEndUs(const TStreamOut& audio) const {
    const bool dv = audio.file->IsFormat("dv");
    if (!audio.def->silent && !dv) return 0;
    int64_t end = 0;
    for (const TOutputStreamState& ost : outputStreams_) {
        const TStreamOut& out = *ost.out;
        if (out.file != audio.file || !out.video) continue;
        const AVCodecContext* enc = out.def->encoder.Context();
        end = std::max(end, av_rescale_q(out.video->syncPts + (dv ? 1 : 0), enc->time_base, AV_TIME_BASE_Q));
    }
    return end;
}

// ---------------------------------------------------------------------------------------------
// Decoding

TDecodeError::TDecodeError(const TInputStream& ist)
    : FFmpegException(Format("Error while decoding stream #%d.%d (%s)", ist.fileIndex, ist.streamIndex,
                             MediaTypeName(ist.Type()))) {}

void TTranscodeRun::DecodeAndOutput(int inputIndex, const AVPacket* packet) {
    TInputStream& ist = *inputStreams_[inputIndex];
    const AVMediaType type = ist.Type();
    ist.AtPacket(packet);
    if (!ist.DecodingNeeded()) return CopyPacket(inputIndex, packet);
    if (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO) return DecodeFrames(inputIndex, packet);
    if (type == AVMEDIA_TYPE_SUBTITLE) return OutputSubtitle(inputIndex, packet);
    throw TDecodeError(ist);
}

void TTranscodeRun::Drain(int inputIndex) {
    try {
        DecodeAndOutput(inputIndex, nullptr);
    } catch (const TDecodeError&) {
        // A decoder that fails at its end has given what it could: its stream ends there.
    }
}

void TTranscodeRun::DecodeFrames(int inputIndex, const AVPacket* packet) {
    TInputStream& ist = *inputStreams_[inputIndex];
    TDecoder& decoder = ist.decoder;
    const bool audio = ist.Type() == AVMEDIA_TYPE_AUDIO;
    if (!decoder.IsOpen()) throw TDecodeError(ist);
    if (!packet && decoder.EndSent()) return;
    int rc = decoder.Send(packet);
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) throw TDecodeError(ist);
    av::FramePtr frame = av::MakeFrame();
    for (;;) {
        rc = decoder.Receive(frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) throw TDecodeError(ist);
        const TFrameUse use = audio ? PrepareAudio(ist, frame.get()) : PrepareVideo(ist, frame.get());
        if (use == TFrameUse::Out) {
            if (task_.run.rateEmulation) ist.WaitForClock();
            OutputFrame(inputIndex, frame.get());
            if (audio) ExtendCovers(ist);
        }
        av_frame_unref(frame.get());
    }
    // End of the stream: the chains give what they held back (a joined output's chain runs on
    // into the next input).
    const bool lastJoined = !task_.joined || ist.fileIndex + 1 >= static_cast<int>(inputs_.size());
    if (!packet && !audio && lastJoined) EndVideo(inputIndex);
}

TTranscodeRun::TFrameUse TTranscodeRun::PrepareAudio(TInputStream& ist, AVFrame* frame) {
    const TRunSettings& s = task_.run;
    const TWindow w = WindowOf(s, *inputs_[ist.fileIndex]);
    const int64_t ts = frame->best_effort_timestamp;
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : 1;
    ist.AtFrame(ts != AV_NOPTS_VALUE ? ToMicroseconds(ts, ist.stream->time_base) : kNoTimestamp,
                av_rescale(frame->nb_samples, AV_TIME_BASE, rate));
    if (w.trimStart && ist.Pts() < w.startUs) {
        const int64_t cut = av_rescale(w.startUs - ist.Pts(), rate, AV_TIME_BASE);
        if (cut >= frame->nb_samples || !TrimFrameStart(frame, static_cast<int>(cut))) return TFrameUse::Drop;
        ist.TrimStartTo(w.startUs);
    }
    if (w.endUs != INT64_MAX && ist.Pts() >= w.endUs) return TFrameUse::Drop;
    if (w.endUs != INT64_MAX && ist.NextPts() > w.endUs)
        frame->nb_samples = static_cast<int>(av_rescale(w.endUs - ist.Pts(), rate, AV_TIME_BASE));
    if (s.audioVolume != 256) {
        if (av_frame_make_writable(frame) < 0) throw TDecodeError(ist);
        ApplyVolume(frame, s.audioVolume);
    }
    return TFrameUse::Out;
}

TTranscodeRun::TFrameUse TTranscodeRun::PrepareVideo(TInputStream& ist, AVFrame* frame) {
    const TRunSettings& s = task_.run;
    const TWindow w = WindowOf(s, *inputs_[ist.fileIndex]);
    const AVRational stb = ist.stream->time_base;
    const int64_t ts = frame->best_effort_timestamp;
    int64_t durationUs = frame->pkt_duration > 0 ? ToMicroseconds(frame->pkt_duration, stb) : 0;
    if (durationUs <= 0) {
        AVRational rate = ist.stream->avg_frame_rate.num ? ist.stream->avg_frame_rate : ist.stream->r_frame_rate;
        durationUs = rate.num && rate.den ? av_rescale(AV_TIME_BASE, rate.den, rate.num) : 40000;
    }
    ist.AtFrame(ts != AV_NOPTS_VALUE ? ToMicroseconds(ts, stb) : kNoTimestamp, durationUs);
    if (w.trimStart && ist.Pts() + durationUs / 2 < w.startUs) return TFrameUse::Drop;
    if (w.endUs != INT64_MAX && ist.Pts() >= w.endUs) return TFrameUse::Drop;
    if (ist.rotator && !ist.rotator->Turn(frame)) throw FFmpegException("Cannot turn the picture upright");
    // Deinterlacing, custom hook or frame-hook plug-ins; only pictures that go out.
    TVideoPreprocessor::TSettings pre;
    pre.deinterlace = s.deinterlace;
    pre.videoHooks = &task_.videoHooks;
    pre.usingVideoHooks = s.usingVideoHooks;
    pre.sender = task_.sender;
    if (ist.fileIndex == 0) pre.burner = burner_.get();
    task_.preprocessor.Process(frame, ist.Pts(), pre);
    frameCounter_ = task_.preprocessor.FrameCounter();
    frame->pts = ist.Pts();  // the filter chains' time base is microseconds
    return TFrameUse::Out;
}

// ---------------------------------------------------------------------------------------------
// Frames to the paths

TVideoSyncSettings TTranscodeRun::VideoSync(const TStreamOut& out) const {
    const TRunSettings& s = task_.run;
    const AVCodecContext* venc = out.def->encoder.Context();
    TVideoSyncSettings vs;
    vs.videoSyncMethod = s.videoSyncMethod;
    vs.variableRateFormat = out.file->Format()->flags & AVFMT_VARIABLE_FPS;
    vs.startTimeUs = s.startTimeUs;
    vs.maxFrames = s.maxFrames[mfVideo];
    vs.verbose = s.verbose;
    vs.exitOnError = s.exitOnError;
    vs.topFieldFirst = s.topFieldFirst;
    vs.interlacedEncoding = venc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME);
    vs.keepPictureType = s.keepPictureType;
    vs.sameQuality = s.sameq;
    vs.quality = venc->flags & AV_CODEC_FLAG_QSCALE ? venc->global_quality : 0;
    vs.stopRequested = &task_.stopRequested;
    vs.sender = task_.sender;
    vs.previews = &task_.previews;
    vs.frameCounter = frameCounter_;
    return vs;
}

// The pictures a chain gives go to the video path.
void TTranscodeRun::FilteredOut(TOutputStreamState& ost, int inputIndex, const TVideoSyncSettings& vs) {
    TStreamOut& out = *ost.out;
    out.filters->PullAll([&](AVFrame* picture) {
        // A chain that retimes pictures moves the stream's clock with them.
        const bool ownClock = ost.syncIndex == inputIndex && picture->pts != AV_NOPTS_VALUE;
        out.video->Process(picture, ownClock ? picture->pts : inputStreams_[ost.syncIndex]->Pts(), vs, videoCounters_,
                           SinkFor(out));
    });
}

void TTranscodeRun::OutputFrame(int inputIndex, AVFrame* frame) {
    const TRunSettings& s = task_.run;
    const TInputStream& ist = *inputStreams_[inputIndex];
    TAudioSyncSettings audioSettings{s.audioSyncMethod, s.audioDriftThresholdSeconds, s.startTimeUs, s.verbose,
                                     task_.sender};
    for (TOutputStreamState& ost : outputStreams_) {
        if (ost.sourceIndex != inputIndex || !ost.encodingNeeded) continue;
        TStreamOut& out = *ost.out;
        TInputStream& sync = *inputStreams_[ost.syncIndex];
        if (out.def->silent) {  // silence as far as the pictures go
            out.audio->PadTo(ist.NextPts() - s.startTimeUs, SinkFor(out));
        } else if (out.audio) {
            if (out.audio->Process(frame, sync.Pts(), sync.AtStart(), audioSettings, SinkFor(out))) sync.LeaveStart();
        } else if (out.video) {
            const TVideoSyncSettings vs = VideoSync(out);
            if (!out.filters) {
                out.video->Process(frame, sync.Pts(), vs, videoCounters_, SinkFor(out));
                continue;
            }
            out.filters->Push(frame);
            FilteredOut(ost, inputIndex, vs);
        } else {
            throw FFmpegException("invalid codec_type");
        }
    }
}

// A cover picture (one picture before the sound) is shown for as long as the sound has played, so
// its copies go out in step with the sound.
void TTranscodeRun::ExtendCovers(const TInputStream& ist) {
    const int64_t endUs = WindowOf(task_.run, *inputs_[ist.fileIndex]).endUs;
    for (TOutputStreamState& ost : outputStreams_) {
        if (!ost.encodingNeeded || !ost.out->video) continue;
        const TInputStream& cover = *inputStreams_[ost.sourceIndex];
        if (cover.fileIndex != ist.fileIndex || !(cover.stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        ost.out->video->Extend(std::min(ist.NextPts(), endUs), VideoSync(*ost.out), videoCounters_, SinkFor(*ost.out));
    }
}

void TTranscodeRun::EndVideo(int inputIndex) {
    const TInputStream& ist = *inputStreams_[inputIndex];
    const int64_t endUs = WindowOf(task_.run, *inputs_[ist.fileIndex]).endUs;
    for (TOutputStreamState& ost : outputStreams_) {
        if (ost.sourceIndex != inputIndex || !ost.encodingNeeded || !ost.out->video) continue;
        TStreamOut& out = *ost.out;
        // The last picture keeps its time: as long as the source's last one lasted.
        int64_t lastEnd = ist.NextPts();
        if (out.filters) {
            out.filters->End(ist.NextPts());
            FilteredOut(ost, inputIndex, VideoSync(out));
            const int64_t last = out.filters->LastPtsUs();
            lastEnd = last == kNoTimestamp ? 0 : last + (ist.NextPts() - ist.Pts());
        }
        out.video->Extend(std::min(lastEnd, endUs), VideoSync(out), videoCounters_, SinkFor(out));
    }
}

void TTranscodeRun::OutputSubtitle(int inputIndex, const AVPacket* packet) {
    const TRunSettings& s = task_.run;
    TInputStream& ist = *inputStreams_[inputIndex];
    if (!packet) return;
    if (!ist.decoder.IsOpen()) throw TDecodeError(ist);
    AVSubtitle sub{};
    int got = 0;
    if (avcodec_decode_subtitle2(ist.Decoder(), &sub, &got, const_cast<AVPacket*>(packet)) < 0) throw TDecodeError(ist);
    if (!got) return;
    struct SubtitleFree {
        AVSubtitle* s;
        ~SubtitleFree() { avsubtitle_free(s); }
    } freeSub{&sub};
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (s.startTimeUs != 0 && ist.Pts() < s.startTimeUs) return;
    for (TOutputStreamState& ost : outputStreams_) {
        if (ost.sourceIndex != inputIndex || !ost.encodingNeeded) continue;
        TStreamOut& out = *ost.out;
        SubtitleOut(out.def->encoder.Context(), sub, pts, ist.stream->time_base, s.startTimeUs, s.exitOnError,
                    task_.sender, [&](AVPacket* p) {
                        ++out.frameNumber;
                        HandOver(out, p);
                    });
    }
}

// Not decoded: the stream's clock advances by the packet, which goes to the copies.
void TTranscodeRun::CopyPacket(int inputIndex, const AVPacket* packet) {
    const TRunSettings& s = task_.run;
    TInputStream& ist = *inputStreams_[inputIndex];
    const AVMediaType type = ist.Type();
    const AVRational stb = ist.stream->time_base;
    if (!packet) return;
    if (type == AVMEDIA_TYPE_AUDIO) {
        const AVCodecParameters* par = ist.stream->codecpar;
        if (par->sample_rate > 0 && par->frame_size > 0)
            ist.Advance(av_rescale(par->frame_size, AV_TIME_BASE, par->sample_rate));
        else if (packet->duration > 0)
            ist.Advance(ToMicroseconds(packet->duration, stb));
    } else if (type == AVMEDIA_TYPE_VIDEO) {
        if (packet->duration > 0) {
            ist.Advance(ToMicroseconds(packet->duration, stb));
        } else {
            const AVRational rate = ist.stream->avg_frame_rate;
            if (rate.num && rate.den) ist.Advance(av_rescale(AV_TIME_BASE, rate.den, rate.num));
        }
    }
    if (s.rateEmulation) ist.WaitForClock();

    if (s.startTimeUs != 0 && ist.Pts() < s.startTimeUs) return;
    const int64_t startOffset = av_rescale_q(s.startTimeUs, AV_TIME_BASE_Q, stb);
    for (TOutputStreamState& ost : outputStreams_) {
        if (ost.sourceIndex != inputIndex || ost.encodingNeeded) continue;
        TStreamOut& out = *ost.out;
        // A copy starts at a key frame unless told to keep what comes before it.
        if (out.frameNumber == 0 && !(packet->flags & AV_PKT_FLAG_KEY) && !s.copyInitialNonKeyframes) continue;
        av::PacketPtr opkt = av::MakePacket();
        if (av_packet_ref(opkt.get(), packet) < 0) throw FFmpegException("av_mallocz fail");
        opkt->pts = packet->pts != AV_NOPTS_VALUE ? packet->pts - startOffset : AV_NOPTS_VALUE;
        opkt->dts = (packet->dts != AV_NOPTS_VALUE ? packet->dts : av_rescale_q(ist.Pts(), AV_TIME_BASE_Q, stb)) - startOffset;
        if (type == AVMEDIA_TYPE_VIDEO) {
            videoBytes_ += packet->size;
            ++out.copySyncPts;
        } else {
            audioBytes_ += packet->size;
        }
        HandOver(out, opkt.get());
        ++out.frameNumber;
    }
}
