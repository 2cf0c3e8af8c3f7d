// SPDX-License-Identifier: GPL-3.0-or-later
// The video thread: decodes packets, passes pictures through the filter graph to 4:2:0, chooses
// their times, skips pictures when the display falls behind, and queues them for display.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/FFUtils.h"
#include "base/PictureRotator.h"
#include "player/Playback.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

namespace {
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

// Builds buffer, then the turn filters, then a sink limited to YUV420P; graph configuration
// inserts any conversion needed. The input geometry is recorded so VideoThreadMain rebuilds when
// it changes.
bool TPlayback::BuildVideoGraph(const AVFrame* frame) {
    graph_.reset(avfilter_graph_alloc());
    // Resetting graph_ frees the old filters, so their pointers are cleared here.
    bufferSrc_ = bufferSink_ = nullptr;
    if (!graph_) return false;
    graph_->scale_sws_opts = av_strdup("flags=bicubic");
    const AVRational tb = videoSt_->time_base;
    const AVRational sar = frame->sample_aspect_ratio;
    const std::string args = Format("video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", frame->width,
                                    frame->height, frame->format, tb.num, tb.den, sar.num, sar.den > 0 ? sar.den : 1);
    if (avfilter_graph_create_filter(&bufferSrc_, avfilter_get_by_name("buffer"), "src", args.c_str(), nullptr,
                                     graph_.get()) < 0 ||
        avfilter_graph_create_filter(&bufferSink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph_.get()) < 0)
        return false;
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
    AVFilterContext* last = bufferSrc_;  // pictures stored turned are shown upright
    if (av_opt_set_int_list(bufferSink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0 ||
        !AppendTurnFilters(graph_.get(), last, DisplayRotation(videoSt_)) || avfilter_link(last, 0, bufferSink_, 0) < 0 ||
        avfilter_graph_config(graph_.get(), nullptr) < 0)
        return false;
    // Recorded only after the whole graph is configured.
    graphWidth_ = frame->width;
    graphHeight_ = frame->height;
    graphFormat_ = frame->format;
    return true;
}

void TPlayback::VideoThreadMain() {
    av::FramePtr frame = av::MakeFrame();
    av::FramePtr filtered = av::MakeFrame();
    // heldPicture_ keeps the newest picture dropped before a precise seek's time.
    heldPicture_ = av::MakeFrame();
    if (!frame || !filtered || !heldPicture_) return;
    for (;;) {
        while (paused_ && !abort_ && !pausedWhenSeeking_ && startPausedStep_ == 0) Sleep(10);
        bool got = false;
        // Negative only when the video queue's Get fails; the thread then ends.
        if (GetVideoFrame(frame.get(), got) < 0) break;
        if (!got) {
            // The file ended before a precise seek's time: show its last picture.
            if (videoEnded_ && heldPicture_ && heldPicture_->buf[0]) {
                const AVRational tb = bufferSink_ ? av_buffersink_get_time_base(bufferSink_) : videoSt_->time_base;
                // Clearing the drop time and DeliverPicture unreferencing heldPicture_ make the
                // held picture shown only once.
                videoDropBefore_ = std::numeric_limits<double>::quiet_NaN();
                DeliverPicture(heldPicture_.get(), tb);
            }
            continue;
        }
        if (!graph_ || frame->width != graphWidth_ || frame->height != graphHeight_ || frame->format != graphFormat_) {
            if (!BuildVideoGraph(frame.get())) {
                LogMsg(llError, "Cannot build the video filter graph");
                break;
            }
        }
        // A frame the graph rejects is dropped.
        if (av_buffersrc_add_frame(bufferSrc_, frame.get()) < 0) {
            av_frame_unref(frame.get());
            continue;
        }
        const AVRational tb = av_buffersink_get_time_base(bufferSink_);
        // Drains every picture the graph has ready for this input.
        while (!abort_ && av_buffersink_get_frame(bufferSink_, filtered.get()) >= 0) {
            if (!std::isnan(videoDropBefore_)) {
                // Half a picture of tolerance: time stamps are rounded to the stream's time base.
                const double pts = filtered->pts == AV_NOPTS_VALUE ? 0.0 : filtered->pts * av_q2d(tb);
                // Example: seeking to 10.0 s at 0.04 s per picture holds pictures before 9.98 s;
                // each one replaces the previous.
                if (pts < videoDropBefore_ - frameDuration_ / 2) {
                    av_frame_unref(heldPicture_.get());
                    av_frame_move_ref(heldPicture_.get(), filtered.get());
                    continue;
                }
                // The first picture at or past the target ends the drop mode.
                videoDropBefore_ = std::numeric_limits<double>::quiet_NaN();
                av_frame_unref(heldPicture_.get());
            }
            DeliverPicture(filtered.get(), tb);
        }
        if (abort_) break;
    }
    graph_.reset();
}

void TPlayback::DeliverPicture(AVFrame* filtered, AVRational timeBase) {
    {
        std::lock_guard lock(readyMutex_);
        // A queued flush that this thread has not yet processed makes flushGeneration_ lower than
        // flushesQueued_.
        if (flushGeneration_ < flushesQueued_) {
            // Decoded before a seek's flush reached this thread: it would never be shown.
            av_frame_unref(filtered);
            return;
        }
    }
    if (seekInProgress_ && firstPictureAfterFlush_) {
        seekInProgress_ = false;
        pausedWhenSeeking_ = false;
        // Decoding up to a precise seek's picture took a while: it is due now, not late.
        std::lock_guard lock(timingMutex_);
        frameTimer_ = Now();
    }
    const double pts = filtered->pts == AV_NOPTS_VALUE ? 0.0 : filtered->pts * av_q2d(timeBase);
    OutputPicture(filtered, pts, filtered->pkt_pos);
    av_frame_unref(filtered);
    {
        // Unless a seek came meanwhile: then its own picture is the one to wait for.
        std::lock_guard lock(readyMutex_);
        // Setting videoFrameReady_ tells a waiting seek that its picture is queued.
        if (flushGeneration_ >= flushesQueued_) videoFrameReady_.Set();
    }
    endReported_ = false;
    endStateRaised_ = false;
    {
        std::lock_guard lock(seekMutex_);
        // seeking_ stays set while another seek request is pending.
        if (!seekRequest_) seeking_ = false;
    }
    if (startPausedStep_ > 0) {
        std::lock_guard lock(startPauseMutex_);
        // Checked again under the lock; starting from 1, the second delivered picture posts pause
        // and ends the step mode.
        if (startPausedStep_ > 0 && ++startPausedStep_ > 2) {
            startPausedStep_ = 0;
            host_.PostState(psPause);
        }
    }
}

// Receives pictures while the decoder has output, otherwise sends the next queued packet or
// handles a flush. Returns 0 with gotPicture false whenever no picture is ready, and -1 only when
// the queue's Get fails.
int TPlayback::GetVideoFrame(AVFrame* frame, bool& gotPicture) {
    gotPicture = false;
    AVCodecContext* dec = videoDec_.get();
    if (videoDecoderHasOutput_) {
        const int r = avcodec_receive_frame(dec, frame);
        if (r >= 0) {
            // Faulty time stamps (not increasing) are counted per source; the decoder's reordered
            // ones are used unless they are wrong more often than the packets' ones.
            const int64_t reordered = frame->pts, packet = frame->pkt_dts;
            if (reordered != AV_NOPTS_VALUE) {
                // Non-increasing stamps count as faulty; the trackers start at AV_NOPTS_VALUE, so
                // the first stamp never does.
                faultyPts_ += reordered <= lastPtsForFault_ ? 1 : 0;
                lastPtsForFault_ = reordered;
            }
            if (packet != AV_NOPTS_VALUE) {
                faultyDts_ += packet <= lastDtsForFault_ ? 1 : 0;
                lastDtsForFault_ = packet;
            }
            int64_t chosen;
            // Example: 3 faulty reordered stamps against 1 faulty packet stamp selects the
            // packet's; ties keep the reordered one.
            if (reordered != AV_NOPTS_VALUE && (faultyPts_ <= faultyDts_ || packet == AV_NOPTS_VALUE))
                chosen = reordered;
            else if (packet != AV_NOPTS_VALUE)
                chosen = packet;
            else
                chosen = 0;
            // A chosen 0 makes OutputPicture use the video clock instead.
            frame->pts = chosen;
            // Pictures on the way to a precise seek's time are all needed.
            bool deliver = !std::isnan(videoDropBefore_);
            if (!deliver) {
                std::lock_guard lock(timingMutex_);
                // With skipFactor_ at or below 1 every picture passes; at 2 every second one does.
                // Subtracting at least 1 keeps the counter from growing when the factor is below
                // 1.
                skipCounter_ += 1;
                deliver = skipCounter_ >= skipFactor_;
                if (deliver) skipCounter_ -= std::max(1.0, skipFactor_);
            }
            if (deliver)
                gotPicture = true;
            else
                av_frame_unref(frame);
            return 0;
        }
        // Any receive failure (including needing more input) makes the next call send a packet.
        videoDecoderHasOutput_ = false;
        if (r == AVERROR_EOF) {
            // videoEnded_ lets VideoThreadMain show the held picture when the file ends before the
            // seek time.
            videoEnded_ = true;
            if (!endReported_) UpdatePosition();  // the end: no more pictures
        }
        return 0;
    }

    TQueuedPacket q;
    if (videoQueue_.Get(q, true) < 0) return -1;
    if (q.flush) {
        avcodec_flush_buffers(dec);
        {
            std::unique_lock lock(pictMutex_);
            // Zeroes the display target of every queued slot and waits until the picture queue is
            // empty, so no picture from before the flush remains.
            for (TPictureSlot& s : slots_) s.target = 0;
            pictCond_.wait(lock, [&] { return pictSize_ == 0 || abort_; });
        }
        {
            std::lock_guard lock(timingMutex_);
            currentPos_ = -1;
            frameLastPtsValid_ = false;
            frameLastDelay_ = 0;
            frameTimer_ = Now();
            // Skipping restarts from showing every picture.
            skipFactor_ = 1;
            skipCounter_ = 0;
            // A picture stamped 0 takes the video clock's time: after a precise seek that is the
            // sought time, not where the playback was before.
            if (!std::isnan(q.dropBefore)) videoClock_ = q.dropBefore;
        }
        // The new position's stamps are not compared with those from before the flush.
        lastPtsForFault_ = lastDtsForFault_ = AV_NOPTS_VALUE;
        videoEnded_ = false;
        showWhilePaused_ = true;
        // Once this reaches flushesQueued_, DeliverPicture accepts pictures again.
        flushGeneration_ = q.generation;
        // NaN for seeks that are not precise.
        videoDropBefore_ = q.dropBefore;
        av_frame_unref(heldPicture_.get());
        firstPictureAfterFlush_ = true;
        return 0;
    }
    // A packet without data is sent as nullptr, which starts draining the decoder.
    const int s = avcodec_send_packet(dec, q.packet->data ? q.packet.get() : nullptr);
    // A decoder already drained answers end of file to a further empty packet; that still
    // counts as "no picture" below.
    if (s < 0 && s != AVERROR_EOF && s != AVERROR(EAGAIN)) return 0;  // a broken packet is skipped
    // Also after EAGAIN, so pending output is received first.
    videoDecoderHasOutput_ = true;
    return 0;
}

void TPlayback::OutputPicture(AVFrame* frame, double pts, int64_t pos) {
    {
        std::lock_guard lock(timingMutex_);
        // A stamp of 0 is treated as missing and takes the clock's time; the clock then advances,
        // e.g. 0.04 s per picture becomes 0.06 s when repeat_pict is 1.
        if (pts != 0)
            videoClock_ = pts;
        else
            pts = videoClock_;
        const double frameDelay = frameDuration_ + frame->repeat_pict * (frameDuration_ * 0.5);
        videoClock_ += frameDelay;
    }
    QueuePicture(frame, pts, pos);
}

// The delay is the difference from the previous picture's stamp, or the last good delay when there
// is no previous stamp or the step is not positive or is 10 s or more. frameTimer_ accumulates the
// delays into an absolute display time.
double TPlayback::TargetTime(double pts) {
    std::lock_guard lock(timingMutex_);
    double delay = pts - frameLastPts_;
    if (!frameLastPtsValid_ || delay <= 0 || delay >= 10.0)
        delay = frameLastDelay_;
    else
        frameLastDelay_ = delay;
    frameLastPts_ = pts;
    frameLastPtsValid_ = true;
    if (audioStream_ >= 0) {
        // Before any picture is shown the start time stands for the video clock; while paused the
        // current pts does.
        const double videoClock = !pictureShown_ ? (startTimeUs_ != kNoTimestamp ? startTimeUs_ / 1e6 : 0.0)
                                  : paused_      ? currentPts_
                                                 : currentPtsDrift_ + Now();
        const double diff = videoClock - AudioClock();
        const double threshold = std::max(delay, 0.01);
        // Example with a delay of 0.04: video 0.1 s behind audio gives delay 0, 0.05 s ahead gives
        // 0.08; differences of 10 s or more are not corrected.
        if (std::abs(diff) < 10.0) {
            if (diff <= -threshold)
                delay = 0;
            else if (diff >= threshold)
                delay = 2 * delay;
        }
    }
    frameTimer_ += delay;
    return frameTimer_;
}

bool TPlayback::QueuePicture(AVFrame* frame, double pts, int64_t pos) {
    // Odd widths and heights lose their last column or row so the chroma halves are exact.
    const int w = frame->width & ~1, h = frame->height & ~1;
    if (w <= 0 || h <= 0) return false;
    std::unique_lock lock(pictMutex_);
    // A full queue with no refresh pending lowers skipFactor_ by 5%, never below 0.95 (1 becomes
    // 0.95, 2 becomes 1.9).
    if (pictSize_ >= 2 && !refreshPending_) {
        std::lock_guard tl(timingMutex_);
        skipFactor_ = std::max(0.95 * skipFactor_, 0.95);
    }
    // At most two pictures are queued.
    pictCond_.wait(lock, [&] { return pictSize_ < 2 || abort_; });
    if (abort_) return false;
    const int index = pictWrite_;
    TPictureSlot* vp = &slots_[index];
    // The event loop allocates the slot; this thread waits for it while holding no other lock.
    if (!vp->allocated || vp->sourceWidth != w || vp->sourceHeight != h) {
        vp->allocated = false;
        videoOutWidth_ = w;
        videoOutHeight_ = h;
        TLoopEvent e;
        e.type = TLoopEvent::etAllocate;
        e.slot = index;
        e.width = w;
        e.height = h;
        Post(e);
        pictCond_.wait(lock, [&] { return vp->allocated || abort_.load(); });
        if (abort_) return false;
    }
    // Copying runs without the lock.
    lock.unlock();

    // The slot at the write index is not read by the event loop until it is counted below.
    TYuvPicture& pic = vp->picture;
    // Copied row by row because the frame's line sizes can exceed w.
    for (int y = 0; y < h; ++y)
        std::memcpy(pic.y.data() + static_cast<size_t>(y) * w, frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0],
                    static_cast<size_t>(w));
    for (int y = 0; y < h / 2; ++y) {
        std::memcpy(pic.u.data() + static_cast<size_t>(y) * (w / 2),
                    frame->data[1] + static_cast<ptrdiff_t>(y) * frame->linesize[1], static_cast<size_t>(w / 2));
        std::memcpy(pic.v.data() + static_cast<size_t>(y) * (w / 2),
                    frame->data[2] + static_cast<ptrdiff_t>(y) * frame->linesize[2], static_cast<size_t>(w / 2));
    }
    // Microseconds from the stream start, e.g. pts 12.5 with a start of 2000000 gives 10500000.
    pic.ptsUs = static_cast<int64_t>(pts * 1e6) - (startTimeUs_ != kNoTimestamp ? startTimeUs_ : 0);
    if (host_.HookWanted()) RunHook(pic, pic.ptsUs);
    vp->pts = pts;
    vp->pos = pos;
    vp->sar = frame->sample_aspect_ratio;
    // The generation lets pictures from before a later flush be recognized.
    vp->generation = flushGeneration_;

    lock.lock();
    // pictMutex_ is taken before timingMutex_, the same order as above.
    vp->target = TargetTime(pts);
    // Two slots alternate.
    pictWrite_ = (pictWrite_ + 1) % 2;
    ++pictSize_;
    return true;
}

// Converts the picture to BGR24, lets the host draw on it, and converts the result back into the
// same picture.
void TPlayback::RunHook(TYuvPicture& picture, int64_t ptsUs) {
    const int w = picture.width, h = picture.height;
    // The cached context is reused while the sizes stay the same; release and reset keep its
    // ownership in the member.
    hookToRgb_.reset(sws_getCachedContext(hookToRgb_.release(), w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGR24,
                                          SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!hookToRgb_) {
        LogMsg(llError, "Cannot initialize the toRGB conversion context");
        return;
    }
    hookBitmap_.Resize(w, h);
    const uint8_t* src[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
    // Strides match the tightly packed planes of TYuvPicture.
    const int srcStride[3] = {w, w / 2, w / 2};
    uint8_t* rgb[1] = {hookBitmap_.Bits()};
    const int rgbStride[1] = {hookBitmap_.Stride()};
    sws_scale(hookToRgb_.get(), src, srcStride, 0, h, rgb, rgbStride);
    try {
        host_.RaiseHook(hookBitmap_.View(), ptsUs);
    } catch (const std::exception& e) {
        LogMsg(llError, std::string("Error occurs OnHook: ") + e.what());
        // The picture keeps its original content because the conversion back is skipped.
        return;  // shown without the drawing
    }
    hookFromRgb_.reset(sws_getCachedContext(hookFromRgb_.release(), w, h, AV_PIX_FMT_BGR24, w, h,
                                            AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!hookFromRgb_) {
        LogMsg(llError, "Cannot initialize the fromRGB conversion context");
        return;
    }
    const uint8_t* back[1] = {hookBitmap_.Bits()};
    uint8_t* dst[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
    const int dstStride[3] = {w, w / 2, w / 2};
    sws_scale(hookFromRgb_.get(), back, rgbStride, 0, h, dst, dstStride);
}
