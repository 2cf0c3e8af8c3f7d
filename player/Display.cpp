// SPDX-License-Identifier: GPL-3.0-or-later
// The event loop: refresh (picture timing, dropping, subtitles), display into the video sink,
// picture slots, the waveform, and the quit request.
#include <chrono>
#include <cmath>
#include <thread>

#include "player/Playback.h"

extern "C" {
#include <libavutil/time.h>
}

// Any thread may post. The event is appended under eventMutex_ and the loop thread is woken.
void TPlayback::Post(const TLoopEvent& e) {
    std::lock_guard lock(eventMutex_);
    events_.push_back(e);
    eventCond_.notify_one();
}

void TPlayback::PostQuit() { Post(TLoopEvent{TLoopEvent::etQuit}); }
void TPlayback::PostAspectChanged() { Post(TLoopEvent{TLoopEvent::etAspect}); }
void TPlayback::PostExpose() { Post(TLoopEvent{TLoopEvent::etExpose}); }
void TPlayback::PostResize(int width, int height) {
    TLoopEvent e{TLoopEvent::etResize};
    e.width = width;
    e.height = height;
    Post(e);
}

// Handles events one at a time under playerLock, the lock the player's Stop also tries, until
// etQuit arrives. Events queued behind the quit are never handled, and Close runs on this thread
// once the loop ends.
void TPlayback::RunEventLoop(std::mutex& playerLock) {
    for (;;) {
        TLoopEvent e;
        {
            std::unique_lock lock(eventMutex_);
            eventCond_.wait(lock, [&] { return !events_.empty(); });
            e = events_.front();
            events_.pop_front();
        }
        // The quit is taken before playerLock, so leaving the loop never waits on that lock.
        if (e.type == TLoopEvent::etQuit) break;
        std::lock_guard lock(playerLock);
        switch (e.type) {
            case TLoopEvent::etRefresh:
                Refresh();
                // Cleared only after the refresh, so RefreshThreadMain keeps at most one refresh
                // queued and a slow refresh builds no backlog.
                refreshPending_ = false;
                break;
            case TLoopEvent::etAllocate: AllocatePicture(e.slot, e.width, e.height); break;
            case TLoopEvent::etAspect:
                EnsureArea(true);
                Display(nullptr);
                break;
            case TLoopEvent::etResize:
                screenWidth_ = e.width;
                screenHeight_ = e.height;
                EnsureArea(false);
                // While playing, the next picture redraws the resized area; paused, nothing else
                // would.
                if (paused_) Display(nullptr);
                break;
            case TLoopEvent::etExpose: Display(nullptr); break;
            case TLoopEvent::etQuit: break;
        }
    }
    Close();
}

// Ticks every 5 ms, or every 20 ms when only the waveform is drawn. exchange returns the old flag,
// so a refresh is posted only when none is pending.
void TPlayback::RefreshThreadMain() {
    while (!abort_) {
        if (!refreshPending_.exchange(true)) Post(TLoopEvent{TLoopEvent::etRefresh});
        const bool sound = soundDisplayMode_ != 0 && videoStream_ < 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(sound ? 20 : 5));
    }
}

// Works on the two-slot picture ring (pictRead_, pictSize_). It shows at most one picture per call
// and drops the late ones before it. The position is published unless a picture was dropped or the
// head picture is not due yet; that early return skips UpdatePosition too.
void TPlayback::Refresh() {
    bool dropped = false;
    if (videoStream_ >= 0) {
        std::unique_lock lock(pictMutex_);
        while (pictSize_ > 0) {
            TPictureSlot& vp = slots_[pictRead_];
            const double now = Now();
            if (now < vp.target) return;  // not yet: try again at the next refresh
            if (paused_ && !showWhilePaused_) {
                // Paused: the picture on screen stays. Pictures from before a seek still go.
                if (!seekInProgress_) return;
                pictRead_ = (pictRead_ + 1) % 2;
                --pictSize_;
                pictCond_.notify_all();
                dropped = true;
                continue;
            }
            bool drop = false;
            {
                std::lock_guard tl(timingMutex_);
                currentPts_ = vp.pts;
                currentPtsDrift_ = vp.pts - now;
                currentPos_ = vp.pos;
                pictureShown_ = true;
                // The next picture's due time is the queued slot's target, or this target plus the
                // step to videoClock_. For example, target 5.00, pts 2.00 and videoClock_ 2.04
                // give 5.04.
                const double nextTarget =
                    pictSize_ > 1 ? slots_[(pictRead_ + 1) % 2].target : vp.target + videoClock_ - vp.pts;
                // A paused player shows the one picture it was given, however late: dropping it
                // would show the next one (start paused on a busy machine showed the second).
                const bool late = !isCapture_ && !paused_ && now > nextTarget;
                // Each late or seeking picture raises skipFactor_ by 5 %. It is dropped only when
                // another picture waits, when it is more than 0.5 s past the next due time, or
                // during a seek; otherwise a late picture is still shown.
                if (late || seekInProgress_) {
                    skipFactor_ *= 1.05;
                    drop = pictSize_ > 1 || now > nextTarget + 0.5 || seekInProgress_;
                }
            }
            if (drop) {
                pictRead_ = (pictRead_ + 1) % 2;
                --pictSize_;
                pictCond_.notify_all();
                dropped = true;
                continue;
            }
            // pictMutex_ is released while subtitles are handled and the picture is shown; it is
            // taken back before the slot is freed.
            lock.unlock();

            // After a subtitle stream change the queue is emptied and no subtitle is popped this
            // time.
            if (subtitleStreamChanged_) {
                subpictures_.Clear();
                subtitleStreamChanged_ = false;
            } else if (subtitleStream_ >= 0) {
                auto sl = subpictures_.Lock();
                if (subpictures_.SizeLocked() > 0) {
                    const TSubtitleQueue::TEntry& sp = subpictures_.AtLocked(0);
                    // start_display_time and end_display_time are milliseconds after sp.pts. The
                    // head subtitle goes once its end has passed or the next one's start has been
                    // reached, at most one per picture.
                    const bool ended = vp.pts > sp.pts + sp.sub.end_display_time / 1000.0;
                    bool next = false;
                    if (subpictures_.SizeLocked() > 1) {
                        const TSubtitleQueue::TEntry& sp2 = subpictures_.AtLocked(1);
                        next = vp.pts > sp2.pts + sp2.sub.start_display_time / 1000.0;
                    }
                    if (ended || next) subpictures_.PopLocked();
                }
            }

            // The first picture after a seek starts a new stretch of positions.
            if (vp.generation != shownGeneration_) positionFloorReset_ = true;
            // The slot is still counted in pictSize_ while it is shown, so it cannot be refilled
            // during Display.
            Display(&vp);
            shownGeneration_ = vp.generation;  // after the picture is on screen: WaitShownAfterSeek
            // The one picture a paused player shows after a flush is on screen now; also when the
            // pause came just after it was shown (a pause right after a seek), so none follows it.
            showWhilePaused_ = false;
            lock.lock();
            pictRead_ = (pictRead_ + 1) % 2;
            --pictSize_;
            pictCond_.notify_all();
            break;
        }
    } else if (audioStream_ >= 0) {
        Display(nullptr);
    }
    // Only a call that showed a picture publishes the position, or one that had none queued.
    if (!dropped) UpdatePosition();
}

// The area is the set screen size. Failing that, it is the video output size rounded down to even
// (721×481 gives 720×480), and failing that 640×480. An unchanged size without force does nothing;
// a failed sink call keeps the old area.
bool TPlayback::EnsureArea(bool force) {
    int w = screenWidth_, h = screenHeight_;
    if (w <= 0 || h <= 0) {
        if (videoOutWidth_ > 0 && videoOutHeight_ > 0) {
            w = videoOutWidth_ & ~1;
            h = videoOutHeight_ & ~1;
        } else {
            w = 640;
            h = 480;
        }
    }
    if (!force && areaMade_ && w == areaWidth_ && h == areaHeight_) return true;
    if (!options_.sink->SetVideoSize(w, h)) {
        LogMsg(llError, "SDL: could not set video mode.");
        return false;
    }
    areaWidth_ = w;
    areaHeight_ = h;
    areaMade_ = true;
    return true;
}

// Runs on the event loop. It sizes the slot's picture, blackens it, marks it allocated and wakes
// the threads waiting on pictCond_.
void TPlayback::AllocatePicture(int slot, int width, int height) {
    EnsureArea(false);
    std::lock_guard lock(pictMutex_);
    TPictureSlot& vp = slots_[slot];
    vp.picture.Resize(width, height);
    vp.picture.FillBlack();
    vp.sourceWidth = width;
    vp.sourceHeight = height;
    vp.allocated = true;
    pictCond_.notify_all();
}

// The aspect is the area's own when the host ratio is negative and an area exists, the host ratio
// when positive, and otherwise the sample aspect times width / height. The rectangle takes the
// full height with even width. If that is too wide, it takes the full width and recomputes the
// height, then centres. For example, an 800×600 area at 16:9 gives 1067 wide, so the result is
// 800×450 at y = 75.
TDisplayRect TPlayback::PictureRect(const TYuvPicture& picture, AVRational sar) const {
    const float ratio = host_.AspectRatio();
    double a;
    if (ratio < 0 && areaWidth_ > 0 && areaHeight_ > 0) {
        a = static_cast<double>(areaWidth_) / areaHeight_;
    } else if (ratio > 0) {
        a = ratio;
    } else {
        double s = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
        if (s <= 0) s = 1.0;
        a = s * picture.width / picture.height;
    }
    TDisplayRect r;
    r.height = areaHeight_;
    r.width = static_cast<int>(std::lrint(r.height * a)) & ~1;
    if (r.width > areaWidth_) {
        r.width = areaWidth_;
        r.height = static_cast<int>(std::lrint(r.width / a)) & ~1;
    }
    r.x = (areaWidth_ - r.width) / 2;
    r.y = (areaHeight_ - r.height) / 2;
    return r;
}

// A null slot redraws the stored copy of the last shown picture. Otherwise the head subtitle is
// blended in once due, the picture is shown and copied into shown_, subtitle included, for later
// redraws.
void TPlayback::Display(TPictureSlot* slot) {
    if (!areaMade_ && !EnsureArea(false)) return;
    if (videoStream_ < 0) {
        if (audioStream_ >= 0 && soundDisplayMode_ != 0) DisplaySound();
        return;
    }
    if (!slot) {
        // Redraw what is on screen.
        std::lock_guard lock(shownMutex_);
        if (hasShown_) options_.sink->ShowPicture(shown_, PictureRect(shown_, shownSar_));
        return;
    }
    if (subtitleStream_ >= 0) {
        auto sl = subpictures_.Lock();
        if (subpictures_.SizeLocked() > 0) {
            const TSubtitleQueue::TEntry& sp = subpictures_.AtLocked(0);
            // Only the start is checked here; Refresh pops the subtitle when it ends.
            if (slot->pts >= sp.pts + sp.sub.start_display_time / 1000.0) BlendSubtitle(slot->picture, sp.sub);
        }
    }
    options_.sink->ShowPicture(slot->picture, PictureRect(slot->picture, slot->sar));
    std::lock_guard lock(shownMutex_);
    shown_ = slot->picture;
    shownSar_ = slot->sar;
    hasShown_ = true;
}

// Picks the ring position matching what the device is playing. That is the bytes still buffered,
// as sample frames, minus the frames played since the last callback, plus two area widths, and at
// least one width. For example, 1000 buffered, 480 played and width 640 give 1800. While paused
// waveformStart_ stays, so the same picture is redrawn.
void TPlayback::DisplaySound() {
    const int channels = audioChannels_;
    if (channels <= 0) return;
    if (soundPicture_.width != areaWidth_ || soundPicture_.height != areaHeight_)
        soundPicture_.Resize(areaWidth_, areaHeight_);
    {
        std::lock_guard lock(audioMutex_);
        if (!paused_) {
            const int64_t sinceCallbackUs = av_gettime_relative() - lastCallbackUs_;
            int delay = audioBytesLeft_ / (2 * channels) -
                        static_cast<int>(static_cast<int64_t>(audioRate_) * sinceCallbackUs / 1000000) + 2 * areaWidth_;
            if (delay < areaWidth_) delay = areaWidth_;
            waveformStart_ = WaveformStart(sampleRing_, channels, delay);
        }
        DrawWaveform(soundPicture_, sampleRing_, waveformStart_, channels);
    }
    soundPicture_.ptsUs = -1;
    TDisplayRect r;
    r.width = soundPicture_.width;
    r.height = soundPicture_.height;
    // The waveform fills the area from its top left corner.
    options_.sink->ShowPicture(soundPicture_, r);
}
