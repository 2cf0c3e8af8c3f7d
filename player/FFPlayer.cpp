// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/FFPlayer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cinttypes>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "base/FFUtils.h"
#include "base/FFmpegLoader.h"
#include "base/FFmpegLogger.h"
#include "base/MainThread.h"

TCustomPlayer::TCustomPlayer() = default;

// The handlers are cleared before stopping, so events delivered during the stop reach no handler.
// The stop event is still pushed, which lets the delivery thread end.
TCustomPlayer::~TCustomPlayer() {
    {
        std::lock_guard lock(handlerMutex_);
        onPosition_ = nullptr;
        onState_ = nullptr;
        onHook_ = nullptr;
    }
    Stop(true);
}

bool TCustomPlayer::LoadLibraries(const std::string& folder) {
    TFFmpegLoader& loader = TFFmpegLoader::Instance();
    loader.SetLibraryFolder(folder);
    if (loader.Load(PlayerLibraries())) return true;
    // The loader's own error message becomes the player's last error.
    lastError_ = loader.LastError();
    return false;
}

bool TCustomPlayer::LibrariesLoaded() const { return TFFmpegLoader::Instance().Loaded(PlayerLibraries()); }

void TCustomPlayer::RecordError(const std::string& message, bool log) {
    lastError_ = message;
    if (log) TFFLogger::Instance().Log(this, llError, message);
}

void TCustomPlayer::SetOnFileOpen(TFileOpenEvent handler) {
    std::lock_guard lock(handlerMutex_);
    onFileOpen_ = std::move(handler);
}
void TCustomPlayer::SetOnHook(THookEvent handler) {
    std::lock_guard lock(handlerMutex_);
    onHook_ = std::move(handler);
}
void TCustomPlayer::SetOnPosition(TPositionEvent handler) {
    std::lock_guard lock(handlerMutex_);
    onPosition_ = std::move(handler);
}
void TCustomPlayer::SetOnState(TPlayStateEvent handler) {
    std::lock_guard lock(handlerMutex_);
    onState_ = std::move(handler);
}

void TCustomPlayer::SetAspectRatio(float value) {
    // Only a changed ratio makes the event loop rebuild the area (forced) and redraw.
    const float old = aspectRatio_.exchange(value);
    if (old != value && Playing()) playback_->PostAspectChanged();
}

void TCustomPlayer::SetAudioVolume(TAudioVolume value) { audioVolume_ = std::clamp(value, 0, kMaxAudioVolume); }

// Stops any current playback, clears the last error and starts SDL audio and timer. It returns a
// playback that is built but not yet opened. Without a host, nullSink_ takes the pictures.
std::unique_ptr<TPlayback> TCustomPlayer::PrepareOpen(const std::string& fileName, IVideoSink* host, bool startPaused) {
    if (!LibrariesLoaded()) {
        RecordError("libav or libsdl not loaded.", true);
        return nullptr;
    }
    Stop(true);
    lastError_.clear();

    // Silent overrides even SDL_AUDIODRIVER: a muted command-line player opens no sound device.
    if (audioDriver_ == adSilent) {
        // Override priority wins even over the environment variable.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, AudioDriverName(audioDriver_), SDL_HINT_OVERRIDE);
    } else {
        // Reset first, so an earlier silent override does not stay. A null driver name leaves the
        // choice to SDL.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (const char* driver = AudioDriverName(audioDriver_)) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    }
    // SDL would take SIGTERM and SIGINT for a quit event nobody reads: the program keeps its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
        RecordError(Format("Could not initialize SDL with ScreenHandle(%" PRIuPTR "): %s",
                           reinterpret_cast<uintptr_t>(host), SDL_GetError()),
                    true);
        return nullptr;
    }
    // Tells ShutDownSDL that a matching quit is owed.
    sdlStarted_ = true;
    if (host) {
        const char* name = SDL_GetCurrentAudioDriver();
        TFFLogger::Instance().LogFmt(this, llDebug, "using audio driver: %s\n", name ? name : "none");
    }

    TPlaybackOptions options;
    options.fileName = fileName;
    options.disableAudio = disableAudio_;
    options.disableDisplay = disableDisplay_;
    // A disabled display disables video decoding too.
    options.disableVideo = disableVideo_ || disableDisplay_;
    options.frameWidth = frameWidth_;
    options.frameHeight = frameHeight_;
    options.startPaused = startPaused;
    options.audioStream = audioStream_;
    options.subtitleStream = subtitleStream_;
    options.chooseStreams = streamChooser_;
    options.sink = host ? host : &nullSink_;
    IPlaybackHost& self = *this;
    return std::make_unique<TPlayback>(self, options);
}

// Records the error without logging it, destroys the playback, then shuts SDL down again. Always
// returns false.
bool TCustomPlayer::FailOpen(std::unique_ptr<TPlayback> playback, const std::string& error) {
    RecordError(error, false);
    playback.reset();
    ShutDownSDL();
    return false;
}

bool TCustomPlayer::Open(const std::string& fileName, IVideoSink* host, bool startPaused) {
    std::unique_ptr<TPlayback> playback = PrepareOpen(fileName, host, startPaused);
    if (!playback) return false;
    std::string error;
    bool opened = false;
    try {
        // Synchronous open. A thread that cannot be created shows up as std::system_error and is
        // reported as the SDL thread message.
        opened = playback->Open(error);
    } catch (const std::system_error&) {
        error = "SDL_CreateThread() failed.";
        TFFLogger::Instance().Log(this, llError, error);
    }
    if (!opened) return FailOpen(std::move(playback), error);
    CompleteOpen(std::move(playback), fileName, host, startPaused);
    return true;
}

// Starts the open without waiting for it. The playback is kept in pending_ with its arguments
// until FinishOpen sees a result.
bool TCustomPlayer::BeginOpen(const std::string& fileName, IVideoSink* host, bool startPaused,
                              std::function<void()> opened) {
    std::unique_ptr<TPlayback> playback = PrepareOpen(fileName, host, startPaused);
    if (!playback) return false;
    try {
        playback->BeginOpen(std::move(opened));
    } catch (const std::system_error&) {
        TFFLogger::Instance().Log(this, llError, "SDL_CreateThread() failed.");
        return FailOpen(std::move(playback), "SDL_CreateThread() failed.");
    }
    pending_ = std::move(playback);
    pendingFile_ = fileName;
    pendingHost_ = host;
    pendingStartPaused_ = startPaused;
    return true;
}

// Polled. It returns 0 while the open is under way or nothing is pending, -1 when it failed (error
// recorded, SDL shut down), and 1 once playback has started.
int TCustomPlayer::FinishOpen() {
    if (!pending_) return 0;
    std::string error;
    const int status = pending_->OpenStatus(error);
    if (status == 0) return 0;
    // pending_ is emptied before completing, so a second call returns 0.
    std::unique_ptr<TPlayback> playback = std::move(pending_);
    if (status < 0) {
        FailOpen(std::move(playback), error);
        return -1;
    }
    CompleteOpen(std::move(playback), pendingFile_, pendingHost_, pendingStartPaused_);
    return 1;
}

// Publishes the playback and fires the file-open handler. It then clears the event ring and the
// finish signals, starts the delivery thread and the play thread that runs the event loop, and
// finally starts the display.
void TCustomPlayer::CompleteOpen(std::unique_ptr<TPlayback> playback, const std::string& fileName, IVideoSink* host,
                                 bool startPaused) {
    playback_ = std::move(playback);
    fileName_ = fileName;
    host_ = host;
    probe_.AttachContext(playback_->Input());

    const AVFormatContext* ic = playback_->Input();
    int64_t duration = playback_->DurationUs();
    // An image2 input reports a duration of 0.
    if (std::strcmp(ic->iformat->name, "image2") == 0) duration = 0;
    // Without video both frame sizes are reported as -1.
    const int frameW = playback_->HasVideo() ? playback_->CodedWidth() : -1;
    const int frameH = playback_->HasVideo() ? playback_->CodedHeight() : -1;
    int sw = screenWidth_, sh = screenHeight_;
    TFileOpenEvent onFileOpen;
    {
        std::lock_guard lock(handlerMutex_);
        onFileOpen = onFileOpen_;
    }
    if (onFileOpen) {
        auto fire = [&] { onFileOpen(this, duration, frameW, frameH, sw, sh); };
        if (triggerInMainThread_)
            CallInMainThread(fire);
        else
            fire();
    }
    // A size still 0 after the handler is taken from the host's client area.
    if ((sw == 0 || sh == 0) && host) host->ClientSize(sw, sh);
    screenWidth_ = sw;
    screenHeight_ = sh;

    // Events left from a previous playback are discarded before the new threads start.
    ring_.Clear();
    loopFinished_.Reset();
    eventThreadFinished_.Reset();
    lastStopReposts_ = 0;
    lastStopForced_ = false;
    TPlayback* pb = playback_.get();
    // With video, the pause is raised elsewhere, so here it is only posted without video.
    const bool pauseNow = startPaused && !pb->HasVideo();
    eventThread_ = std::thread([this] { EventThreadMain(); });
    playThread_ = std::thread([this, pb, pauseNow] {
        // psPlay comes first and psStop last, even after an exception in the loop. loopFinished_
        // is set only after psStop is pushed, so Playing turns false after the stop event exists.
        PostState(psPlay);
        // Without video no picture will raise the start-paused pause: raise it here.
        if (pauseNow) PostState(psPause);
        try {
            pb->RunEventLoop(playerLock_);
        } catch (const std::exception& e) {
            TFFLogger::Instance().Log(this, llFatal, std::string("PlayThread Exception: ") + e.what());
            pb->Close();
        }
        PostState(psStop);
        loopFinished_.Set();
    });
    pb->StartDisplay(sw, sh);
}

void TCustomPlayer::ShutDownSDL() {
    if (!sdlStarted_) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
    sdlStarted_ = false;
}

// After the loop ends playback_ stays until Stop, so the position queries still answer while
// Playing is false.
bool TCustomPlayer::Playing() const { return playback_ && !loopFinished_.IsSet(); }
bool TCustomPlayer::Paused() const { return Playing() && playback_->Paused(); }
int64_t TCustomPlayer::Position() const { return playback_ ? playback_->CurrentPositionUs() : -1; }
int64_t TCustomPlayer::ShownPictureUs() const { return playback_ ? playback_->ShownPtsUs() : -1; }
int TCustomPlayer::PlayingAudioStream() const { return playback_ ? playback_->AudioStreamIndex() : -1; }
int TCustomPlayer::PlayingSubtitleStream() const { return playback_ ? playback_->SubtitleStreamIndex() : -1; }
int TCustomPlayer::AudioDeviceChannels() const {
    return playback_ && playback_->HasAudio() ? playback_->AudioDeviceChannels() : 0;
}
int TCustomPlayer::AudioDeviceRate() const {
    return playback_ && playback_->HasAudio() ? playback_->AudioDeviceRate() : 0;
}

int64_t TCustomPlayer::AudioDevicePlayedUs() const {
    return playback_ && playback_->HasAudio() ? playback_->AudioDevicePlayedUs() : 0;
}

void TCustomPlayer::Pause() {
    if (!Playing() || playback_->Paused()) return;
    // The state is posted only after an actual toggle; calls that do not change the state post
    // nothing.
    playback_->TogglePause();
    PostState(psPause);
}

void TCustomPlayer::Resume() {
    if (!Playing() || !playback_->Paused()) return;
    playback_->TogglePause();
    PostState(psResume);
}

void TCustomPlayer::Seek(int flags, bool wait, int64_t position) {
    if (!Playing()) return;
    if (!(flags & AVSEEK_FLAG_BYTE)) {
        const int64_t duration = playback_->DurationUs();
        position = std::max<int64_t>(0, duration > 0 ? std::min(position, duration) : position);
        if (playback_->StartTimeUs() != kNoTimestamp) position += playback_->StartTimeUs();
    }
    stepTargetUs_ = -1;
    playback_->RequestSeek(position, 0, flags, wait, preciseSeek_);
}

void TCustomPlayer::StepFrame(int frames) {
    if (!Paused() || !playback_->HasVideo() || frames == 0) return;
    // Steps count from the picture on screen, or from the last step while its picture is not
    // on screen yet (keys pressed faster than pictures are shown).
    int64_t from = playback_->ShownPtsUs();
    if (stepTargetUs_ >= 0 && !playback_->ShownAfterSeek()) from = stepTargetUs_;
    if (from < 0) from = std::max<int64_t>(0, Position());
    // For example, from 2000000 µs, three frames back at 40000 µs each gives 1880000 µs.
    const int64_t target = from + frames * playback_->FrameDurationUs();
    const int64_t duration = playback_->DurationUs();
    // Steps before 0 or past a known duration are ignored, and the step target stays as it was.
    if (target < 0 || (duration > 0 && target > duration)) return;
    const int64_t start = playback_->StartTimeUs() != kNoTimestamp ? playback_->StartTimeUs() : 0;
    // A waiting, precise seek; the stored target stays in the caller's terms, without the start
    // time.
    playback_->RequestSeek(target + start, 0, 0, true, true);
    stepTargetUs_ = target;
    // Usually the picture is on screen a refresh later; the step is done then.
    playback_->WaitShownAfterSeek(500);
}

void TCustomPlayer::SeekRelative(int flags, bool wait, double seconds) {
    if (!Playing()) return;
    if (flags & AVSEEK_FLAG_BYTE) {
        const int64_t bitRate = playback_->Input()->bit_rate;
        // Seconds become bytes at the file's bit rate, or 180000 bytes a second when it is
        // unknown. For example, 10 s at 1440000 bit/s moves 1800000 bytes from the current byte
        // position.
        const double bytesPerSecond = bitRate > 0 ? static_cast<double>(bitRate) / 8.0 : 180000.0;
        const int64_t offset = std::llround(seconds * bytesPerSecond);
        playback_->RequestSeek(playback_->BytePosition() + offset, offset, flags, wait);
    } else {
        // A time seek is relative to the master clock, in seconds, and converted to microseconds.
        const double target = playback_->MasterClock() + seconds;
        playback_->RequestSeek(std::llround(target * 1e6), std::llround(seconds * 1e6), flags, wait, preciseSeek_);
    }
}

TBitmap24 TCustomPlayer::CurrentFrame(int64_t* ptsUs) {
    TBitmap24 bitmap;
    int64_t pts = -1;
    // Without a playback, or when no frame is available, the result is an empty bitmap with pts
    // -1.
    if (!playback_ || !playback_->CurrentFrame(bitmap, pts)) {
        bitmap.Resize(0, 0);
        pts = -1;
    }
    if (ptsUs) *ptsUs = pts;
    return bitmap;
}

void TCustomPlayer::Resize(int width, int height) {
    if (!Playing()) return;
    // The resize is applied later on the event loop, while the stored size follows at once.
    playback_->PostResize(width, height);
    // The published size follows the area's.
    screenWidth_ = width;
    screenHeight_ = height;
}

void TCustomPlayer::Expose() {
    if (Playing()) playback_->PostExpose();
}

// Gives up any pending open and posts a quit, unpausing first. With wait it also joins both
// threads, releases the playback and shuts SDL down; without wait SDL is left running when a
// playback exists.
void TCustomPlayer::Stop(bool wait) {
    // An open still under way is given up: its read thread stops at the next interruption check.
    if (pending_) {
        pending_->Abandon();
        pending_.reset();
    }
    if (Playing()) {
        if (playback_->Paused()) playback_->TogglePause();
        playback_->PostQuit();
    }
    if (!wait) return;
    if (playback_) {
        int counter = 1;
        int reposts = 0;
        bool forced = false;
        // Each round waits 100 ms for the loop to finish. A round counts only when the player lock
        // is obtained within 100 ms. Rounds 2 to 10 repost the quit, and rounds 11 to 20 do so
        // only while the playback is not reading. After that the stream is closed from this
        // thread.
        while (!loopFinished_.Wait(100) && !playback_->Closed()) {
            // Try the player lock for up to 100 ms (polled: the event loop holds it only briefly).
            std::unique_lock lock(playerLock_, std::defer_lock);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (!lock.try_lock() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!lock.owns_lock()) continue;
            ++counter;
            if (counter <= 10 || (counter <= 20 && !playback_->Reading())) {
                playback_->PostQuit();
                ++reposts;
                continue;
            }
            // The event loop does not end (its close waits for a read that blocks): close here.
            TFFLogger::Instance().Log(this, llDebug, "closing the stream directly");
            playback_->ForceClose();
            forced = true;
            break;
        }
        // The threads end now; a read that slipped past the first interruption is broken again.
        while (!loopFinished_.Wait(100))
            if (forced) playback_->ForceClose();
        // The delivery thread ends on the psStop that the play thread pushes after its loop.
        while (!eventThreadFinished_.Wait(100)) {
        }
        if (playThread_.joinable()) playThread_.join();
        if (eventThread_.joinable()) eventThread_.join();
        // The probe is attached to the playback's input context, so it is closed before the
        // playback is released.
        probe_.Close();
        playback_.reset();
        // These record how many quits were reposted and whether the stream was closed by force.
        lastStopReposts_ = reposts;
        lastStopForced_ = forced;
    }
    ShutDownSDL();
}

// Other states are dropped when no state handler is set. psStop is always pushed, because the
// delivery thread ends on it.
void TCustomPlayer::PostState(TPlayState state) {
    if (state != psStop) {
        std::lock_guard lock(handlerMutex_);
        if (!onState_) return;
    }
    TPlayerEvent e;
    e.kind = TPlayerEvent::ekState;
    e.state = state;
    ring_.Push(e);
}

void TCustomPlayer::PostPosition(int64_t positionUs) {
    TPlayerEvent e;
    e.kind = TPlayerEvent::ekPosition;
    e.positionUs = positionUs;
    ring_.Push(e);
}

bool TCustomPlayer::HookWanted() {
    if (!hook_) return false;
    std::lock_guard lock(handlerMutex_);
    // Hooks are wanted only when hook_ is on and a handler is set.
    return static_cast<bool>(onHook_);
}

void TCustomPlayer::RaiseHook(const TBitmapView& bitmap, int64_t ptsUs) {
    THookEvent handler;
    {
        std::lock_guard lock(handlerMutex_);
        // The handler is copied under handlerMutex_ and called without holding it.
        handler = onHook_;
    }
    if (handler) handler(this, bitmap, ptsUs);
}

// Handler exceptions are logged and kept from ending the delivery thread.
void TCustomPlayer::Deliver(const TPlayerEvent& event) {
    try {
        if (event.kind == TPlayerEvent::ekPosition) {
            TPositionEvent handler;
            {
                std::lock_guard lock(handlerMutex_);
                handler = onPosition_;
            }
            if (handler) handler(this, event.positionUs);
        } else {
            TPlayStateEvent handler;
            {
                std::lock_guard lock(handlerMutex_);
                handler = onState_;
            }
            if (handler) handler(this, event.state);
        }
    } catch (const std::exception& e) {
        TFFLogger::Instance().Log(this, llError, std::string("Error in a player event handler: ") + e.what());
    }
}

void TCustomPlayer::EventThreadMain() {
    for (;;) {
        // The 100 ms timeout only lets the loop poll again; the thread ends after delivering
        // psStop, and anything pushed after that is not delivered.
        const std::optional<TPlayerEvent> e = ring_.Pop(100);
        if (!e) continue;
        if (triggerInMainThread_)
            CallInMainThread([&] { Deliver(*e); });
        else
            Deliver(*e);
        if (e->kind == TPlayerEvent::ekState && e->state == psStop) break;
    }
    eventThreadFinished_.Set();
}
