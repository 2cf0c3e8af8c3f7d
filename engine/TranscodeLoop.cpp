// The run: packet loop, decoding and output, stream copy, join mode, progress report, end of run.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/CustomFFmpeg.h"
#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "base/UnicodeProtocol.h"
#include "engine/TranscodeState.h"

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/time.h>
}

namespace {

// The quantiser histogram of the report line, shared by every task of the program.
std::array<std::atomic<int>, 52> gQpHistogram{};

// Rescales a timestamp from its time base to microseconds, with rounding left to the library; for
// example, 90000 ticks at 1/90000 become 1,000,000 us.
int64_t ToMicroseconds(int64_t ts, AVRational tb) { return av_rescale_q(ts, tb, AV_TIME_BASE_Q); }

// Position of an output stream in seconds: what was handed to its encoder, or written for copies.
double OutputTime(const TStreamOut& out) {
    // An encoded video stream's position is the next picture number it will hand to the encoder,
    // in the encoder's time base. For example, syncPts 50 at 1/25 gives 2.0 s.
    if (out.video) return static_cast<double>(out.video->syncPts) * av_q2d(out.def->codec->time_base);
    // Encoded audio counts the end of the sound fed to its encoder. Copies and subtitles fall
    // through to the end noted by NoteWrittenEnd.
    if (out.audio) return static_cast<double>(out.audio->FedEndUs()) / AV_TIME_BASE;
    return out.writtenEnd;
}

// The folder an output is written in, for messages ("." for a bare name).
std::string FolderOf(const std::string& fileName) {
    // parent_path is empty for a bare name such as "out.mp4" and "/tmp" for "/tmp/out.mp4".
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    return folder.empty() ? "." : folder;
}

// A write that failed names the file and its folder: "No space left on device" alone does not
// say where the space ran out.
[[noreturn]] void ThrowWriteError(const TOutputFile& file, int rc) {
    // Throws with the library's text for rc, so a failed write or trailer stops the run with the
    // file and folder named.
    throw FFmpegException(Format("Cannot write the output file \"%s\" in the folder \"%s\": %s.", file.fileName.c_str(),
                                 FolderOf(file.fileName).c_str(), LibraryErrorMessage(rc).c_str()));
}

// An output written through our own context that has lost its name (deleted, or its folder
// removed) would be encoded in full for nobody: the task ends as soon as that shows.
void CheckOutputsStillThere(const TTranscodeState& t) {
    // Only the first deleted output is reported, because the throw ends the scan. Outputs without
    // an open context are skipped.
    for (const TOutputFile& file : t.outputFiles) {
        if (!file.ctx || !OutputFileDeleted(file.ctx->pb)) continue;
        const std::string folder = FolderOf(file.fileName);
        std::error_code ec;
        // The error_code overload keeps a failed check from throwing; any error then counts as a
        // missing folder.
        const bool folderGone = !std::filesystem::is_directory(folder, ec);
        throw FFmpegException(Format("The output file \"%s\" was deleted while it was written%s.", file.fileName.c_str(),
                                     folderGone ? (": the output folder \"" + folder + "\" is gone").c_str() : ""));
    }
}

// A source that ends early because it was cut while converted says so: the demuxer sees only
// an end of file.
std::string SourceCutShort(const TInputFile& input) {
    // avio_size gives the input's size as it is now, to compare with the size recorded when it was
    // opened.
    AVIOContext* pb = input.ctx ? input.ctx->pb : nullptr;
    const int64_t now = pb ? avio_size(pb) : -1;
    // The result is empty when the opening size is unknown (0 or less), the current size cannot be
    // read (negative), or the file has not shrunk. For example, 1,000,000 bytes opened and 600,000
    // now gives a message.
    if (input.openedBytes <= 0 || now < 0 || now >= input.openedBytes) return "";
    return Format("%s: the file was cut from %lld to %lld bytes while it was converted", input.fileName.c_str(),
                  static_cast<long long>(input.openedBytes), static_cast<long long>(now));
}

// Maps a media type to its TMaxFramesIndex slot. Every type other than video, audio and subtitle,
// including attachments, uses the data limit.
int MaxFramesOf(const TTaskSettings& s, AVMediaType type) {
    switch (type) {
        case AVMEDIA_TYPE_VIDEO: return s.maxFrames[mfVideo];
        case AVMEDIA_TYPE_AUDIO: return s.maxFrames[mfAudio];
        case AVMEDIA_TYPE_SUBTITLE: return s.maxFrames[mfSubtitle];
        default: return s.maxFrames[mfData];
    }
}

// Drops the first `samples` samples of a frame (a reference to the caller's frame data).
bool TrimFrameStart(AVFrame* frame, int samples) {
    // Returns false only when the cut would remove every sample; the caller then drops the frame.
    if (samples <= 0) return true;
    if (samples >= frame->nb_samples) return false;
    const auto fmt = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const int planes = av_sample_fmt_is_planar(fmt) ? channels : 1;
    // Frames with more planes than the fixed pointer array, or with a separate extended_data
    // array, are left whole and still count as success.
    if (planes > AV_NUM_DATA_POINTERS || frame->extended_data != frame->data) return true;  // left whole
    // Per-plane byte step for one sample. Packed stereo s16 gives 2*2 = 4 bytes, so trimming 100
    // samples moves the single plane 400 bytes. Planar formats move each channel's plane by 2
    // bytes per sample.
    const int step = av_get_bytes_per_sample(fmt) * (av_sample_fmt_is_planar(fmt) ? 1 : channels);
    // Only the pointers move, not the buffers. Because extended_data points at data here, it sees
    // the same shift.
    for (int p = 0; p < planes; ++p) frame->data[p] += static_cast<ptrdiff_t>(samples) * step;
    frame->nb_samples -= samples;
    return true;
}

// Where an output's sound must reach at the end: a silent track as far as the pictures of its
// file, DV sound one picture further (its muxer drops every picture that finds too little sound).
int64_t SoundEndUs(const TTranscodeState& t, const TStreamOut& audio) {
    const AVFormatContext* oc = t.outputFiles[audio.outputFile].ctx.get();
    // DV is recognised by the output format's short name.
    const bool dv = std::strcmp(oc->oformat->name, "dv") == 0;
    // A 0 end means the audio flush pads nothing.
    if (!audio.def->silent && !dv) return 0;
    int64_t end = 0;
    for (const TOutputStreamState& ost : t.outputStreams) {
        const TStreamOut& out = *ost.out;
        if (out.outputFile != audio.outputFile || !out.video) continue;
        const AVCodecContext* enc = out.def->codec.get();
        // This is the furthest picture end among the file's video outputs. For example, syncPts
        // 250 at 1/25 gives 10,000,000 us, and DV gives 251 pictures, or 10,040,000 us.
        end = std::max(end, av_rescale_q(out.video->syncPts + (dv ? 1 : 0), enc->time_base, AV_TIME_BASE_Q));
    }
    return end;
}

// Bytes written to an output so far (0 when it has no byte stream). What is on disk lags the
// bytes muxed by up to a whole I/O buffer, which is all of a small low-rate file for a while.
int64_t OutputSize(AVFormatContext* oc) {
    if (!oc || !oc->pb) return 0;
    // avio_tell counts bytes still in the I/O buffer, so the larger of the two follows the muxer
    // more closely than the file's size.
    return std::max(avio_size(oc->pb), avio_tell(oc->pb));
}

// Notes where a packet the worker hands to the muxer ends (copies and subtitles), as the muxer
// will time it: the input choice of the loop follows these streams by it.
void NoteWrittenEnd(TStreamOut& out, const AVPacket* p) {
    const AVRational tb = out.def->stream->time_base;
    // Packets with neither pts nor dts leave the noted end unchanged.
    const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (ts == AV_NOPTS_VALUE) return;
    // The packet's start plus the stream's delay is converted to the output stream's time base,
    // and a positive duration is added. For example, pts 900 at 1/90000 with duration 3600 into
    // 1/1000 gives 10 + 40 ms.
    const int64_t end = av_rescale_q(ts + out.delayTicks, out.sourceTimeBase, tb) +
                        (p->duration > 0 ? av_rescale_q(p->duration, out.sourceTimeBase, tb) : p->duration);
    // writtenEnd only grows, so a packet with an earlier timestamp never moves the stream's
    // position back.
    out.writtenEnd = std::max(out.writtenEnd, static_cast<double>(end) * av_q2d(tb));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing packets

void TTranscoder::HandOver(TCustomFFmpeg& task, TStreamOut& out, AVPacket* packet) {
    // The end is noted on the loop's thread before the packet is submitted, so the input choice
    // sees it at once. A null packet, which ends the bitstream filters, notes nothing.
    if (packet) NoteWrittenEnd(out, packet);
    // The stage runs the write later, possibly on its own thread. The lambda holds task and out by
    // reference, so both must outlive the stage; Transcode resets the stage before it returns.
    task.transcode_->encodeStage->Submit(packet, [&task, &out](AVPacket* p) { WriteFrame(task, out, p); });
}

// Writes a packet, or with null drains the stream's bitstream filters. Timestamps arrive in
// sourceTimeBase and are rescaled to the muxer stream's time base just before
// av_interleaved_write_frame.
void TTranscoder::WriteFrame(TCustomFFmpeg& task, TStreamOut& out, AVPacket* packet) {
    TTranscodeState& t = *task.transcode_;
    AVFormatContext* oc = t.outputFiles[out.outputFile].ctx.get();
    AVStream* st = out.def->stream;
    // The delay is added in source ticks, before any rescaling, and missing timestamps stay
    // missing.
    if (packet && out.delayTicks) {
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += out.delayTicks;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += out.delayTicks;
    }

    // The progress report reads output 0's size from here while the stage writes.
    const bool publishSize = out.outputFile == t.outputTable[0] && t.encodeStage && t.encodeStage->Threaded();
    auto write = [&](AVPacket* p, AVRational tb) {
        av_packet_rescale_ts(p, tb, st->time_base);
        p->stream_index = st->index;
        const int rc = av_interleaved_write_frame(oc, p);
        // Any write error throws through ThrowWriteError, which ends the run.
        if (rc < 0) ThrowWriteError(t.outputFiles[out.outputFile], rc);
        if (publishSize) t.muxedSize = OutputSize(oc);
    };

    // Without filters the packet goes straight to the muxer.
    if (out.bitstreamFilters.empty()) {
        write(packet, out.sourceTimeBase);
        return;
    }
    // Through the filters in list order; a filter that fails passes the packet on unchanged.
    std::vector<av::PacketPtr> pending;
    // pending holds one reference to the caller's packet. For a null packet it holds one null
    // entry, which av_bsf_send_packet takes as end of stream, so the filter then gives out what it
    // held back.
    pending.push_back(av::MakePacket());
    if (packet) av_packet_ref(pending.back().get(), packet);
    else pending.back().reset();
    AVRational tb = out.sourceTimeBase;
    for (size_t f = 0; f < out.bitstreamFilters.size(); ++f) {
        AVBSFContext* bsf = out.bitstreamFilters[f].get();
        std::vector<av::PacketPtr> next;
        bool failed = false;
        int rc = 0;
        // Each packet in pending is sent, then the filter is drained until it asks for more. Every
        // output is collected for the next filter in the list.
        for (av::PacketPtr& p : pending) {
            rc = av_bsf_send_packet(bsf, p.get());
            if (rc < 0) {
                failed = true;
                break;
            }
            for (;;) {
                av::PacketPtr o = av::MakePacket();
                rc = av_bsf_receive_packet(bsf, o.get());
                // EAGAIN means the filter needs the next input and EOF means it is fully drained.
                // Neither is an error, so rc is cleared.
                if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                    rc = 0;
                    break;
                }
                if (rc < 0) {
                    failed = true;
                    break;
                }
                next.push_back(std::move(o));
            }
            if (failed) break;
        }
        if (failed) {
            const std::string message =
                Format("%s failed for stream %d, codec %s: %s", bsf->filter->name, st->index,
                       out.def->copy ? "copy" : avcodec_get_name(out.def->codec->codec_id),
                       LibraryErrorText(WideFileName(oc->url), rc).c_str());
            if (task.settings_.exitOnError) throw FFmpegException(message);
            TFFLogger::Instance().Log(&task, llError, message);
            // pending still holds the packets as they entered the failing filter, and tb is that
            // filter's input time base. They are written unfiltered and any later filters are
            // skipped. The packets this filter already produced are discarded.
            break;  // the packets go on as they are
        }
        pending = std::move(next);
        // A filter may change the time base, so the next filter's packets, or the final write, use
        // its output time base.
        tb = bsf->time_base_out;
    }
    for (av::PacketPtr& p : pending)
        if (p) write(p.get(), tb);
}

// ---------------------------------------------------------------------------------------------
// Decoding and output

int TTranscoder::DecodeAndOutput(TCustomFFmpeg& task, int inputIndex, const AVPacket* packet) {
    // Feeds one packet of input stream inputIndex to its decoder and encoders, or copies it, and
    // advances the stream's clock. A null packet drains the decoder. The result is -1 when
    // decoding fails and 0 otherwise.
    TTranscodeState& t = *task.transcode_;
    const TTaskSettings& s = task.settings_;
    TInputStreamState& ist = t.inputStreams[inputIndex];
    TInputFile& input = t.inputs[ist.fileIndex];
    const AVMediaType type = ist.stream->codecpar->codec_type;
    const AVRational stb = ist.stream->time_base;

    // On the first call, nextPts is seeded from pts. From then on a packet dts resets both clocks,
    // in microseconds.
    if (ist.nextPts == kNoTimestamp) ist.nextPts = ist.pts;
    if (packet && packet->dts != AV_NOPTS_VALUE) ist.nextPts = ist.pts = ToMicroseconds(packet->dts, stb);

    // Where the output starts: a start position, or 0 for an input opened at one.
    const int64_t startUs = s.startTimeUs;
    // Trimming also applies when the input was opened at a position. startUs can then be 0 while
    // pictures before it still have to go.
    const bool trimStart = s.startTimeUs != 0 || input.seeked;
    // The end is measured from the input's start. For example, ss 10 s and t 5 s end at 15,000,000
    // us.
    const int64_t endUs = s.recordingTimeUs == INT64_MAX ? INT64_MAX : s.recordingTimeUs + s.startTimeUs;

    TAudioSyncSettings audioSettings{s.audioSyncMethod, s.audioDriftThresholdSeconds, s.startTimeUs, s.verbose, &task};
    auto rateEmulation = [&]() {
        if (!s.rateEmulation) return;
        // Sleeps until wall time since the stream's start catches up with its pts. For example,
        // pts 2,000,000 us after 1,500,000 us of real time sleeps 500 ms; being ahead by 1 ms or
        // less does not sleep.
        const int64_t ahead = ist.pts - (av_gettime() - ist.rateEmulationStartUs);
        if (ahead > 1000) std::this_thread::sleep_for(std::chrono::milliseconds(ahead / 1000));
    };

    auto sinkFor = [&](TStreamOut& out) {
        // The sink each encoder calls with its packets. It keeps the report's statistics and
        // writes directly with WriteFrame, so encoded packets skip NoteWrittenEnd; their position
        // comes from the encoder paths.
        return [&task, &t, &out](AVPacket* p) {
            if (out.def->type == AVMEDIA_TYPE_VIDEO) {
                t.videoBytes += p->size;
                const TPacketQuality quality = PacketQuality(p);
                // A negative quality means the packet carried none, so the last known value stays.
                if (quality.q >= 0) out.lastQuality = quality.q;
                for (int j = 0; j < 3; ++j) out.lastError[j] = quality.error[j];
                ++out.codedPictures;
                if (task.settings_.vstatsFile)
                    WriteVideoStats(t.videoStats, *task.settings_.vstatsFile, out.def->codec.get(), p, out.codedPictures,
                                    t.videoBytes);
            } else {
                t.audioBytes += p->size;
                ++out.frameNumber;
            }
            WriteFrame(task, out, p);
        };
    };

    // Settings are rebuilt for each call, so a change in the encoder's flags or the frame counter
    // is seen at the next picture.
    auto videoSync = [&](const TStreamOut& out) {
        const AVCodecContext* venc = out.def->codec.get();
        TVideoSyncSettings vs;
        vs.videoSyncMethod = s.videoSyncMethod;
        vs.variableRateFormat = t.outputFiles[out.outputFile].ctx->oformat->flags & AVFMT_VARIABLE_FPS;
        vs.startTimeUs = s.startTimeUs;
        vs.maxFrames = s.maxFrames[mfVideo];
        vs.verbose = s.verbose;
        vs.exitOnError = s.exitOnError;
        vs.topFieldFirst = s.topFieldFirst;
        vs.interlacedEncoding = venc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME);
        vs.keepPictureType = s.meThreshold != 0;
        vs.sameQuality = s.sameq;
        // A fixed quantiser is passed only when the encoder runs with AV_CODEC_FLAG_QSCALE;
        // otherwise 0.
        vs.quality = venc->flags & AV_CODEC_FLAG_QSCALE ? venc->global_quality : 0;
        vs.stopRequested = &task.stopRequested_;
        vs.sender = &task;
        vs.previews = &task.videoPreviews_;
        vs.frameCounter = t.frameCounter;
        return vs;
    };
    // The pictures a chain gives go to the video path.
    auto filteredOut = [&](TOutputStreamState& ost, const TVideoSyncSettings& vs) {
        TStreamOut& out = *ost.out;
        // Pulls every picture the chain has ready, not just one per pushed frame.
        while (out.filters->Pull(out.filtered.get())) {
            // A chain that retimes pictures moves the stream's clock with them.
            const bool ownClock = ost.syncIndex == inputIndex && out.filtered->pts != AV_NOPTS_VALUE;
            if (out.filtered->pts != AV_NOPTS_VALUE) out.lastFilteredUs = out.filtered->pts;
            out.video->Process(out.filtered.get(), ownClock ? out.filtered->pts : t.inputStreams[ost.syncIndex].pts, vs,
                               t.videoCounters, sinkFor(out));
            av_frame_unref(out.filtered.get());
        }
    };

    if (ist.decodingNeeded && (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO)) {
        // An unopened decoder fails every packet, including the drain call.
        if (!ist.decoderOpen) return -1;
        // A decoder is drained only once; a second null packet does nothing.
        if (!packet && ist.flushedDecoder) return 0;
        int rc = avcodec_send_packet(ist.decoder, packet);
        if (!packet) ist.flushedDecoder = true;
        // EAGAIN and EOF from send still let the loop below take frames that are already waiting.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) return -1;
        av::FramePtr frame = av::MakeFrame();
        for (;;) {
            rc = avcodec_receive_frame(ist.decoder, frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
            if (rc < 0) return -1;
            const int64_t ts = frame->best_effort_timestamp;
            if (type == AVMEDIA_TYPE_AUDIO) {
                // Without a best-effort timestamp the frame is assumed to follow the previous one
                // directly.
                ist.pts = ts != AV_NOPTS_VALUE ? ToMicroseconds(ts, stb) : ist.nextPts;
                const int rate = frame->sample_rate > 0 ? frame->sample_rate : 1;
                // The frame's length sets the next expected start. For example, 1024 samples at
                // 48000 Hz give 21,333 us. A missing sample rate counts as 1 so the division stays
                // defined.
                ist.nextPts = ist.pts + av_rescale(frame->nb_samples, AV_TIME_BASE, rate);
                if (trimStart && ist.pts < startUs) {
                    // This is the number of samples before the start. For example, start 1,000,000
                    // us with pts 990,000 us at 48000 Hz cuts 480 samples, and the rest begins
                    // exactly at startUs.
                    const int64_t cut = av_rescale(startUs - ist.pts, rate, AV_TIME_BASE);
                    if (cut >= frame->nb_samples || !TrimFrameStart(frame.get(), static_cast<int>(cut))) {
                        av_frame_unref(frame.get());
                        continue;
                    }
                    ist.pts = startUs;
                }
                // Frames that begin at or after the end are dropped, but the decoder still runs so
                // its state stays whole.
                if (endUs != INT64_MAX && ist.pts >= endUs) {
                    av_frame_unref(frame.get());
                    continue;
                }
                if (endUs != INT64_MAX && ist.nextPts > endUs)
                    frame->nb_samples = static_cast<int>(av_rescale(endUs - ist.pts, rate, AV_TIME_BASE));
                if (s.audioVolume != 256) {
                    // The frame may share its buffer with the decoder, so it is made writable
                    // before ApplyVolume changes the samples in place.
                    if (av_frame_make_writable(frame.get()) < 0) return -1;
                    ApplyVolume(frame.get(), s.audioVolume);
                }
            } else {
                ist.pts = ts != AV_NOPTS_VALUE ? ToMicroseconds(ts, stb) : ist.nextPts;
                int64_t durationUs = frame->pkt_duration > 0 ? ToMicroseconds(frame->pkt_duration, stb) : 0;
                if (durationUs <= 0) {
                    AVRational rate = ist.stream->avg_frame_rate.num ? ist.stream->avg_frame_rate : ist.stream->r_frame_rate;
                    // The duration falls back to the stream's average rate, then its real rate,
                    // then 40000 us. For example, 30000/1001 gives 33,367 us, or 40000 at 25 fps.
                    durationUs = rate.num && rate.den ? av_rescale(AV_TIME_BASE, rate.den, rate.num) : 40000;
                }
                ist.nextPts = ist.pts + durationUs;
                // A picture goes only when its midpoint is before the start. pts 960,000 with
                // 40,000 us before start 1,000,000 is dropped; pts 980,000 is kept.
                if (trimStart && ist.pts + durationUs / 2 < startUs) {
                    av_frame_unref(frame.get());
                    continue;
                }
                if (endUs != INT64_MAX && ist.pts >= endUs) {
                    av_frame_unref(frame.get());
                    continue;
                }
                if (ist.rotator && !ist.rotator->Turn(frame.get()))
                    throw FFmpegException("Cannot turn the picture upright");
                // Deinterlacing, custom hook or frame-hook plug-ins; only pictures that go out.
                TVideoPreprocessor::TSettings pre;
                pre.deinterlace = s.deinterlace;
                pre.videoHooks = &task.VideoHooks();
                pre.usingVideoHooks = &task.settings_.usingVideoHooks;
                pre.sender = &task;
                task.videoPreprocessor_.Process(frame.get(), ist.pts, pre);
                // The preprocessor's counter is copied here so each videoSync built later carries
                // it.
                t.frameCounter = task.videoPreprocessor_.FrameCounter();
                frame->pts = ist.pts;  // the filter chains' time base is microseconds
            }
            rateEmulation();
            for (TOutputStreamState& ost : t.outputStreams) {
                // Only encoded outputs fed by this stream take the decoded frame; copies are
                // handled below without decoding.
                if (ost.sourceIndex != inputIndex || !ost.encodingNeeded) continue;
                TStreamOut& out = *ost.out;
                TInputStreamState& sync = t.inputStreams[ost.syncIndex];
                if (out.def->silent) {  // silence as far as the pictures go
                    // A silent track gets silence up to this stream's next start, counted from the
                    // start position, so its length follows the source rather than a decoded
                    // sound.
                    out.audio->PadTo(ist.nextPts - s.startTimeUs, sinkFor(out));
                } else if (out.audio) {
                    // Audio is synced against its sync stream's pts and start flag, which may
                    // belong to a different input stream.
                    out.audio->Process(frame.get(), sync.pts, sync.isStart, audioSettings, sinkFor(out));
                } else if (out.video) {
                    const TVideoSyncSettings vs = videoSync(out);
                    if (!out.filters) {
                        out.video->Process(frame.get(), sync.pts, vs, t.videoCounters, sinkFor(out));
                        continue;
                    }
                    out.filters->Push(frame.get());
                    filteredOut(ost, vs);
                } else {
                    throw FFmpegException("invalid codec_type");
                }
            }
            // Runs after each decoded audio frame, for video outputs whose source is an attached
            // picture in the same input file.
            if (type == AVMEDIA_TYPE_AUDIO) {
                // A cover picture (one picture before the sound) is shown for as long as the sound
                // has played, so its copies go out in step with the sound.
                for (TOutputStreamState& ost : t.outputStreams) {
                    if (!ost.encodingNeeded || !ost.out->video) continue;
                    const TInputStreamState& cover = t.inputStreams[ost.sourceIndex];
                    if (cover.fileIndex != ist.fileIndex || !(cover.stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                        continue;
                    // Copies of the cover are repeated up to the sound's current end, never past
                    // the recording end.
                    ost.out->video->Extend(std::min(ist.nextPts, endUs), videoSync(*ost.out), t.videoCounters,
                                           sinkFor(*ost.out));
                }
            }
            av_frame_unref(frame.get());
        }
        // End of the stream: the chains give what they held back (a joined output's chain runs on
        // into the next input).
        const bool lastJoined = !task.joined_ || ist.fileIndex + 1 >= static_cast<int>(t.inputs.size());
        if (!packet && type == AVMEDIA_TYPE_VIDEO && lastJoined) {
            for (TOutputStreamState& ost : t.outputStreams) {
                if (ost.sourceIndex != inputIndex || !ost.encodingNeeded || !ost.out->video) continue;
                TStreamOut& out = *ost.out;
                // The last picture keeps its time: as long as the source's last one lasted.
                int64_t lastEnd = ist.nextPts;
                if (out.filters) {
                    out.filters->End(ist.nextPts);
                    filteredOut(ost, videoSync(out));
                    // The last picture lasts as long as the source's last one. For example, a last
                    // filtered pts of 9,960,000 with a 40,000 us source picture ends at
                    // 10,000,000. If the chain never gave a picture, the end is 0.
                    lastEnd = out.lastFilteredUs == kNoTimestamp ? 0 : out.lastFilteredUs + (ist.nextPts - ist.pts);
                }
                // Extend repeats or closes the last picture up to lastEnd, capped at the recording
                // end.
                out.video->Extend(std::min(lastEnd, endUs), videoSync(out), t.videoCounters, sinkFor(out));
            }
        }
        return 0;
    }

    if (ist.decodingNeeded && type == AVMEDIA_TYPE_SUBTITLE) {
        // Subtitles are not drained at the end, so a null packet succeeds. A packet for an
        // unopened decoder fails.
        if (!packet || !ist.decoderOpen) return packet ? -1 : 0;
        AVSubtitle sub{};
        int got = 0;
        if (avcodec_decode_subtitle2(ist.decoder, &sub, &got, const_cast<AVPacket*>(packet)) < 0) return -1;
        if (!got) return 0;
        struct SubtitleFree {
            AVSubtitle* s;
            ~SubtitleFree() { avsubtitle_free(s); }
        } freeSub{&sub};
        // The subtitle's time is kept in stream ticks; SubtitleOut takes the time base and the
        // start position separately.
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        // ist.pts here comes from the packet dts set at the top. Subtitles before the start
        // position are decoded but produce nothing.
        if (s.startTimeUs == 0 || ist.pts >= s.startTimeUs) {
            for (TOutputStreamState& ost : t.outputStreams) {
                if (ost.sourceIndex != inputIndex || !ost.encodingNeeded) continue;
                TStreamOut& out = *ost.out;
                SubtitleOut(out.def->codec.get(), sub, pts, stb, s.startTimeUs, s.exitOnError, &task,
                            [&](AVPacket* p) {
                                ++out.frameNumber;
                                // Subtitle packets go through HandOver, so their end is noted for
                                // the input choice, as for copies.
                                HandOver(task, out, p);
                            });
            }
        }
        return 0;
    }
    // Decoding was asked for a type with no decoding path here, such as data, so the packet fails.
    if (ist.decodingNeeded) return -1;

    // Not decoded: the stream's clock advances by the packet.
    if (!packet) return 0;
    if (type == AVMEDIA_TYPE_AUDIO) {
        const AVCodecParameters* par = ist.stream->codecpar;
        // Copied audio advances by one codec frame when the frame size is known. For example, 1152
        // samples at 44100 Hz give 26,122 us. Otherwise it uses the packet's duration.
        if (par->sample_rate > 0 && par->frame_size > 0)
            ist.nextPts += av_rescale(par->frame_size, AV_TIME_BASE, par->sample_rate);
        else if (packet->duration > 0)
            ist.nextPts += ToMicroseconds(packet->duration, stb);
    } else if (type == AVMEDIA_TYPE_VIDEO) {
        if (packet->duration > 0) {
            ist.nextPts += ToMicroseconds(packet->duration, stb);
        } else {
            const AVRational rate = ist.stream->avg_frame_rate;
            // Copied video without a duration advances by one picture at the average rate. Other
            // types leave nextPts where the dts put it.
            if (rate.num && rate.den) ist.nextPts += av_rescale(AV_TIME_BASE, rate.den, rate.num);
        }
    }
    rateEmulation();

    // The clock has already advanced, but packets before the start position are not copied.
    if (s.startTimeUs != 0 && ist.pts < s.startTimeUs) return 0;
    // The start position is subtracted from the copied timestamps, so the copy begins near 0.
    const int64_t startOffset = av_rescale_q(s.startTimeUs, AV_TIME_BASE_Q, stb);
    for (TOutputStreamState& ost : t.outputStreams) {
        if (ost.sourceIndex != inputIndex || ost.encodingNeeded) continue;
        TStreamOut& out = *ost.out;
        // A copy starts at a key frame unless told to keep what comes before it.
        if (out.frameNumber == 0 && !(packet->flags & AV_PKT_FLAG_KEY) && !s.copyInitialNonKeyframes) continue;
        av::PacketPtr opkt = av::MakePacket();
        if (av_packet_ref(opkt.get(), packet) < 0) throw FFmpegException("av_mallocz fail");
        opkt->pts = packet->pts != AV_NOPTS_VALUE ? packet->pts - startOffset : AV_NOPTS_VALUE;
        // Without a dts, the stream's current clock is converted back into stream ticks.
        opkt->dts = (packet->dts != AV_NOPTS_VALUE ? packet->dts : av_rescale_q(ist.pts, AV_TIME_BASE_Q, stb)) - startOffset;
        if (type == AVMEDIA_TYPE_VIDEO) {
            t.videoBytes += packet->size;
            // copySyncPts counts the copied pictures of the stream.
            ++out.copySyncPts;
        } else {
            t.audioBytes += packet->size;
        }
        HandOver(task, out, opkt.get());
        ++out.frameNumber;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Progress

void TTranscoder::ProgressReport(TCustomFFmpeg& task, bool isLast, int fileIndex) {
    // Builds the status line from the output streams and either hands the figures to onProgress or
    // logs the line. The last call, isLast, also adds the byte totals.
    TTranscodeState& t = *task.transcode_;
    const TTaskSettings& s = task.settings_;
    TFFLogger& log = TFFLogger::Instance();
    // With no outputs there is nothing to measure, so nothing is reported.
    if (t.outputTable.empty()) return;
    // While the encode stage writes, its muxer is its own: the size it published last.
    const bool stageWriting = !isLast && t.encodeStage && t.encodeStage->Threaded();
    // While the stage writes, the size published by WriteFrame is read instead of touching a muxer
    // another thread uses.
    const int64_t totalSize = stageWriting ? t.muxedSize.load() : OutputSize(t.outputFiles[t.outputTable[0]].ctx.get());

    std::string line;
    bool videoDescribed = false;
    int frameNumber = -1, fps = -1;
    float quality = -1.0f;
    double currentTime = 1e10;
    for (const TOutputStreamState& ost : t.outputStreams) {
        const TStreamOut& out = *ost.out;
        const float q = out.def->copy ? -1.0f : static_cast<float>(out.lastQuality);
        if (out.def->type == AVMEDIA_TYPE_VIDEO) {
            // Only the first reporting video stream gets the full description; every later video
            // stream adds just its quality.
            if (videoDescribed) {
                line += Format("q=%2.1f ", q);
            } else if (ost.reporting) {
                frameNumber = out.FrameNumber();
                // With a reporting video stream that has not yet made a picture, the whole report
                // is skipped.
                if (frameNumber < 1) return;
                const float elapsed = static_cast<float>(av_gettime() - t.timerStartUs) / 1000000.0f;
                // fps is shown only after one second has passed. For example, 250 pictures in 10 s
                // gives 25; it is rounded.
                fps = elapsed > 1 ? static_cast<int>(frameNumber / elapsed + 0.5f) : 0;
                quality = q;
                line += Format("frame=%5d fps=%3d q=%3.1f ", frameNumber, fps, q);
                if (isLast) line += "L";
                if (s.qpHistogram) {
                    const long qp = std::lround(q);
                    // Each report adds the rounded quantiser to the histogram that all tasks
                    // share. Values outside 0..51 are not counted.
                    if (qp >= 0 && qp < 52) ++gQpHistogram[qp];
                    for (int j = 0; j < 32; ++j)
                        line += Format("%X", static_cast<int>(std::lround(std::log2(gQpHistogram[j].load() + 1))));
                }
                // The last report gives the mean over every picture, from the encoder's sums.
                if (const AVCodecContext* enc = out.def->codec.get(); !out.def->copy && (enc->flags & AV_CODEC_FLAG_PSNR)) {
                    uint64_t error[3];
                    // The last report uses the encoder's summed error over frameNumber pictures.
                    // Earlier reports use the last picture alone, with a count of 1.
                    for (int j = 0; j < 3; ++j) error[j] = isLast ? enc->error[j] : out.lastError[j].load();
                    line += "PSNR=" + PsnrText(error, enc->width, enc->height, isLast ? frameNumber : 1);
                }
                videoDescribed = true;
            }
        }
        const double time = OutputTime(out);
        // The time is the smallest positive position among all output streams, so the slowest
        // stream sets it.
        if (time > 0 && time < currentTime) currentTime = time;
    }
    // The floor keeps the division below finite before any stream has a position.
    if (currentTime < 0.01) currentTime = 0.01;

    if (t.onProgress || s.verbose > 0 || isLast) {
        // kbit/s is bytes * 8 / seconds / 1000. For example, 1,000,000 bytes over 10 s gives 800.
        const double bitRate = static_cast<double>(totalSize) * 8 / currentTime / 1000.0;
        line += Format("size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s", totalSize / 1024.0, currentTime, bitRate);
        const TVideoCounters& c = t.videoCounters;
        if (c.duplicatedFrames || c.droppedFrames) {
            line += Format(" dup=%d drop=%d", c.duplicatedFrames, c.droppedFrames);
            // When a progress handler is set, the line is otherwise never logged, so it is logged
            // once each time the dup/drop counts change.
            if (t.videoCounters.dupDropChanged && s.verbose >= 0 && t.onProgress) {
                t.videoCounters.dupDropChanged = false;
                log.Log(&task, llVerbose, line);
            }
        }
        if (t.onProgress) {
            // The handler gets the time in microseconds, along with the task's total duration for
            // a percentage.
            t.onProgress(&task, fileIndex, frameNumber, fps, quality, static_cast<float>(bitRate), totalSize,
                         static_cast<int64_t>(currentTime * 1000000), task.totalDurationUs_);
        } else if (s.verbose >= 0) {
            log.Log(&task, llVerbose, line);
        }
    }
    if (isLast && s.verbose >= 0) {
        const double raw = static_cast<double>(t.videoBytes + t.audioBytes + t.extraBytes);
        log.LogFmt(&task, llVerbose, "video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %f%%",
                   t.videoBytes / 1024.0, t.audioBytes / 1024.0, t.extraBytes / 1024.0,
                   raw > 0 ? (static_cast<double>(totalSize) - raw) * 100.0 / raw : 0.0);
    }
}

// ---------------------------------------------------------------------------------------------
// The loop

void TTranscoder::Transcode(TCustomFFmpeg& task) {
    // Stays false unless the run reaches its end without a stop request; an exception leaves it
    // false.
    task.finished_ = false;
    TTranscodeState& t = task.Tables();
    TTaskSettings& s = task.settings_;
    TFFLogger& log = TFFLogger::Instance();
    task.videoPreprocessor_.Restart();
    task.videoPreviews_.Restart();
    // Set-up opens the outputs and fills the tables the loop below reads.
    RunSetUp(task);

    // The encoders and muxers get a thread of their own when there is encoding to do, unless a
    // limit of the loop depends on what they have written so far (the file size, audio frames):
    // those need the one-thread order to end at the same packet.
    struct TStageEnd {
        TTranscodeState& t;
        // Resetting the stage on every exit, including exceptions, ends its jobs while the tables
        // and task they reference still exist.
        ~TStageEnd() { t.encodeStage.reset(); }  // before anything the stage's jobs use goes
    } stageEnd{t};
    const bool encodes = std::any_of(t.outputStreams.begin(), t.outputStreams.end(),
                                     [](const TOutputStreamState& o) { return o.out->video || o.out->audio; });
    // A single thread is used when asked for by SetOneThread, or when the QUILLMAR_ONE_THREAD
    // variable is set to any value. It is also used when the size limit or the audio frame limit
    // is on.
    const bool pipelined = encodes && !t.oneThread && !std::getenv("QUILLMAR_ONE_THREAD") && !s.limitFileSizeBytes &&
                           s.maxFrames[mfAudio] == INT_MAX;
    t.encodeStage = std::make_unique<TEncodeStage>(pipelined);
    for (TOutputStreamState& ost : t.outputStreams) {
        // Every encoder path submits through the same stage, so the muxers see packets in the
        // order the paths produce them.
        if (ost.out->video) ost.out->video->SetEncodeStage(t.encodeStage.get());
        if (ost.out->audio) ost.out->audio->SetEncodeStage(t.encodeStage.get());
    }

    // Checked once before reading, then again with each progress report.
    CheckOutputsStillThere(t);
    t.timerStartUs = av_gettime();
    t.lastReportUs = t.timerStartUs;
    t.currentFile = 0;
    av::PacketPtr pkt = av::MakePacket();
    const bool joined = task.joined_;

    // End of input k in join mode: its decoders are drained, and the next input continues where
    // the outputs stand. The encoders keep running, so the joined output has no seam.
    auto joinSwitch = [&](int k) -> bool {
        for (size_t i = 0; i < t.inputStreams.size(); ++i) {
            TInputStreamState& ist = t.inputStreams[i];
            if (ist.fileIndex != k || !ist.decodingNeeded || ist.flushed) continue;
            DecodeAndOutput(task, static_cast<int>(i), nullptr);
            if (ist.decoderOpen) avcodec_flush_buffers(ist.decoder);
            ist.flushed = true;
        }
        double endTime = 0;
        for (TOutputStreamState& ost : t.outputStreams) {
            if (ost.fileIndex != k) continue;
            endTime = std::max(endTime, OutputTime(*ost.out));
            // Outputs of finished inputs drop out of the report line.
            ost.reporting = false;
        }
        if (k + 1 >= static_cast<int>(t.inputs.size())) return false;
        // The next input's timestamps start where the furthest output of input k ended. For
        // example, 12.5 s adds 12,500,000 us. Returns false after the last input.
        t.inputs[k + 1].tsOffsetUs += std::llround(endTime * 1000000);
        t.currentFile = k + 1;
        return true;
    };

    while (!task.stopRequested_) {
        // A pause blocks here, and a stop requested during it is checked before any read.
        task.PausePoint();
        if (task.stopRequested_) break;
        // 1. Choose the input.
        int file = -1;
        if (!joined) {
            double minOut = 1e100, minIn = 1e100;
            for (const TOutputStreamState& ost : t.outputStreams) {
                const TInputStreamState& ist = t.inputStreams[ost.sourceIndex];
                // Streams past the recording time, and inputs that just said EAGAIN, take no part
                // in the choice.
                if (ist.pastRecordingTime || t.inputNoPacket[ist.fileIndex]) continue;
                const double outTime = OutputTime(*ost.out);
                const double inTime = static_cast<double>(ist.pts);
                if (!t.inputEof[ist.fileIndex]) {
                    if (inTime < minIn) {
                        minIn = inTime;
                        // With isync the input whose stream is furthest behind in input time is
                        // read. Otherwise the input feeding the output furthest behind is read.
                        if (s.inputSync) file = ist.fileIndex;
                    }
                    if (outTime < minOut) {
                        minOut = outTime;
                        if (!s.inputSync) file = ist.fileIndex;
                    }
                }
                // Any output that reached its frame limit ends the reading of every input.
                if (ost.out->FrameNumber() >= MaxFramesOf(s, ost.out->def->type)) {
                    file = -1;
                    break;
                }
            }
        } else {
            file = t.currentFile;
            for (const TOutputStreamState& ost : t.outputStreams)
                if (ost.fileIndex == file && ost.out->FrameNumber() >= MaxFramesOf(s, ost.out->def->type)) file = -1;
        }
        // 2. Nothing to read.
        if (file < 0) {
            // The loop ends when no input is waiting. Otherwise the waiting inputs are retried
            // after 10 ms.
            if (joined || t.noPacketCount == 0) break;
            std::fill(t.inputNoPacket.begin(), t.inputNoPacket.end(), false);
            t.noPacketCount = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // 3. Size limit.
        if (s.limitFileSizeBytes) {
            AVFormatContext* oc0 = t.outputFiles[t.outputTable[0]].ctx.get();
            // The limit is checked against the first output only, by its write position, before
            // the next packet is read.
            if (oc0->pb && avio_tell(oc0->pb) > s.limitFileSizeBytes) break;
        }
        // 4./5. Read.
        AVFormatContext* ic = t.inputs[file].ctx.get();
        const int rc = av_read_frame(ic, pkt.get());
        if (rc == AVERROR(EAGAIN)) {
            // The input sits out of the choice until any read succeeds or every input waits.
            t.inputNoPacket[file] = true;
            ++t.noPacketCount;
            continue;
        }
        if (rc < 0) {
            // Errors other than EOF, and an EOF on an input that shrank, are kept as the task's
            // source error; the run still goes on.
            if (rc != AVERROR_EOF) task.sourceError_ = LibraryErrorText(t.inputs[file].fileName, rc);
            else if (const std::string cut = SourceCutShort(t.inputs[file]); !cut.empty()) task.sourceError_ = cut;
            t.inputEof[file] = true;
            // With shortest, the first input to end stops the whole run.
            if (s.shortest && !joined) break;
            if (joined && !joinSwitch(file)) break;
            continue;
        }
        // 6.
        std::fill(t.inputNoPacket.begin(), t.inputNoPacket.end(), false);
        t.noPacketCount = 0;
        // 7. A demuxer may add streams after set-up (an MPEG program stream does): the tables know
        // only the streams seen then, so later streams' packets are dropped.
        if (pkt->stream_index < 0 || pkt->stream_index >= t.inputs[file].SetUpStreamCount()) {
            av_packet_unref(pkt.get());
            continue;
        }
        if (s.dumpPackets) av_pkt_dump_log2(nullptr, AV_LOG_DEBUG, pkt.get(), s.dumpHex, ic->streams[pkt->stream_index]);
        // firstInputStream turns a file's stream number into the index of the flat input stream
        // table.
        const int inputIndex = t.firstInputStream[file] + pkt->stream_index;
        TInputStreamState& ist = t.inputStreams[inputIndex];
        if (ist.discard) {
            av_packet_unref(pkt.get());
            continue;
        }
        // 8. Timestamp correction.
        const AVRational stb = ist.stream->time_base;
        const TInputFile& input = t.inputs[file];
        const int64_t offset = av_rescale_q(input.tsOffsetUs, AV_TIME_BASE_Q, stb);
        // The scale applies only to the first MAX_STREAMS streams; 0 means unscaled.
        const double scale = ist.streamIndex < MAX_STREAMS ? input.tsScale[ist.streamIndex] : 0.0;
        if (pkt->dts != AV_NOPTS_VALUE) {
            pkt->dts += offset;
            // The offset is added before scaling, in stream ticks. For example, a 2 s offset at
            // 1/1000 adds 2000, and a scale of 2 then doubles the sum.
            if (scale != 0) pkt->dts = std::llround(static_cast<double>(pkt->dts) * scale);
        }
        if (pkt->pts != AV_NOPTS_VALUE) {
            pkt->pts += offset;
            if (scale != 0) pkt->pts = std::llround(static_cast<double>(pkt->pts) * scale);
        }
        // 9. Discontinuity.
        if (pkt->dts != AV_NOPTS_VALUE && ist.nextPts != kNoTimestamp && (ic->iformat->flags & AVFMT_TS_DISCONT) &&
            !s.copyTimestamps) {
            const int64_t dtsUs = ToMicroseconds(pkt->dts, stb);
            const int64_t delta = dtsUs - ist.nextPts;
            // A jump is a dts more than the threshold from the expected time, or one that falls
            // back before the current pts.
            if (std::llabs(delta) > static_cast<int64_t>(s.dtsDeltaThresholdSeconds * 1000000) || dtsUs + 1 < ist.pts) {
                // The input's offset takes the jump away for later packets, and this packet is
                // moved by the same amount. For example, an expected 5,000,000 with a dts of
                // 60,000,000 moves the offset by -55 s.
                t.inputs[file].tsOffsetUs -= delta;
                if (s.verbose > 2)
                    log.LogFmt(&task, llVerbose, "timestamp discontinuity %d, new offset= %d", static_cast<int>(delta),
                               static_cast<int>(t.inputs[file].tsOffsetUs));
                const int64_t shift = av_rescale_q(delta, AV_TIME_BASE_Q, stb);
                pkt->dts -= shift;
                if (pkt->pts != AV_NOPTS_VALUE) pkt->pts -= shift;
            }
        }
        // 10. Recording time.
        if (s.recordingTimeUs != INT64_MAX && pkt->dts != AV_NOPTS_VALUE &&
            av_compare_ts(pkt->dts, stb, s.recordingTimeUs + s.startTimeUs, AV_TIME_BASE_Q) >= 0) {
            // Marking the stream keeps the input choice from reading more for it; other streams of
            // the same file still run.
            ist.pastRecordingTime = true;
            av_packet_unref(pkt.get());
            continue;
        }
        // 11. Decode and output.
        if (DecodeAndOutput(task, inputIndex, pkt.get()) < 0) {
            const std::string message = Format("Error while decoding stream #%d.%d (%s)", file, ist.streamIndex,
                                               MediaTypeName(ist.stream->codecpar->codec_type));
            av_packet_unref(pkt.get());
            // A failed packet is recorded and skipped. The run goes on unless xerror is set.
            task.sourceError_ = message;
            if (s.exitOnError) throw FFmpegException(message);
            if (s.verbose >= 0) log.Log(&task, llVerbose, message);
            continue;
        }
        // 12.
        av_packet_unref(pkt.get());
        const int64_t now = av_gettime();
        // The output check and the report run at most once per progress interval.
        if (now - t.lastReportUs > t.progressIntervalUs) {
            t.lastReportUs = now;
            CheckOutputsStillThere(t);
            ProgressReport(task, false, t.currentFile);
        }
    }

    // End of run: drain the decoders, then the encoders, and finish the files.
    for (size_t i = 0; i < t.inputStreams.size(); ++i) {
        TInputStreamState& ist = t.inputStreams[i];
        // Inputs already drained by a join are not drained twice.
        if (ist.decodingNeeded && !ist.flushed) DecodeAndOutput(task, static_cast<int>(i), nullptr);
    }
    for (TOutputStreamState& ost : t.outputStreams) {
        // In join mode only the streams fed by the first input are flushed.
        if (!ost.encodingNeeded || (joined && ost.fileIndex > 0)) continue;
        TStreamOut& out = *ost.out;
        auto sink = [&task, &t, &out](AVPacket* p) {
            if (out.def->type == AVMEDIA_TYPE_VIDEO) t.videoBytes += p->size;
            else t.audioBytes += p->size;
            WriteFrame(task, out, p);
        };
        if (out.video) out.video->Flush(sink);
        // Audio is flushed after video, so SoundEndUs sees the final picture counts.
        if (out.audio) out.audio->Flush(sink, SoundEndUs(t, out));
    }
    for (TOutputStreamState& ost : t.outputStreams)
        if (!ost.out->bitstreamFilters.empty() && !(joined && ost.fileIndex > 0)) HandOver(task, *ost.out, nullptr);
    // Waits for every submitted write before any trailer is written.
    t.encodeStage->Drain();
    for (TOutputFile& file : t.outputFiles) {
        if (!file.headerWritten) continue;
        const int rc = av_write_trailer(file.ctx.get());
        // The header flag is cleared before the result is checked, so a failed trailer is never
        // written again.
        file.headerWritten = false;
        if (rc < 0) ThrowWriteError(file, rc);
        file.trailerWritten = true;
    }
    ProgressReport(task, true, -1);
    task.CloseCodecs();
    // A stopped run ends like a finished one but is not marked finished.
    task.finished_ = !task.stopRequested_;
}

void TCustomFFmpeg::Transcode() { TTranscoder::Transcode(*this); }

// The interval is in microseconds and is compared with av_gettime differences in the loop.
void TCustomFFmpeg::SetProgressInterval(int64_t us) { Tables().progressIntervalUs = us; }

// The one-thread flag takes effect at the next Transcode, when the stage is created.
void TCustomFFmpeg::SetOneThread(bool oneThread) { Tables().oneThread = oneThread; }

// With a handler set, the progress figures go to it instead of the log line.
void TCustomFFmpeg::SetOnProgress(TTranscodeProgress handler) { Tables().onProgress = std::move(handler); }
