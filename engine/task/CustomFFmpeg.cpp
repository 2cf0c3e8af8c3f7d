// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/task/CustomFFmpeg.h"

#include "engine/video/FrameHook.h"
#include "engine/options/OptionHandlers.h"
#include "engine/options/Presets.h"

// The frame-hook list is created here once and never replaced; Reset only releases its hooks,
// which is why VideoHooks() can always dereference it. The option store is made in the body, after
// settings_ exists, from its swsFlags.
TCustomFFmpeg::TCustomFFmpeg() : videoHooks_(std::make_unique<TFrameHookList>()) {
    store_ = std::make_unique<TOptionStore>(settings_.run.swsFlags);
}

TCustomFFmpeg::~TCustomFFmpeg() = default;

void TCustomFFmpeg::Reset() {
    // Cleanup comes first, so the previous run's option store and library objects are freed before
    // the settings they were built from are replaced.
    Cleanup();
    videoHooks_->ReleaseAll();
    settings_ = TTaskSettings{};
    joined_ = false;
    stopRequested_ = false;
    finished_ = false;
    terminated_ = false;
    errorOccurred_ = false;
    sourceError_.clear();
    totalDurationUs_ = -1;
    // The new store is made only after the settings were reset, so it is handed the default
    // swsFlags, not those of the previous configuration.
    store_ = std::make_unique<TOptionStore>(settings_.run.swsFlags);
}

void TCustomFFmpeg::SetOption(const std::string& name, const std::string& value) {
    // DispatchOption returns true when the name belongs to the option table and its handler has
    // applied it. Any other name falls through to the option store, and nothing happens when the
    // store is null.
    if (DispatchOption(*this, name, value)) return;
    // Not an option of the table: a library option, whose refusal is only logged.
    if (store_) store_->Set(name, value);
}

// Each typed setter goes through SetOption, so the same handler as the named option does the work
// and raises the same exceptions.
void TCustomFFmpeg::SetFormat(const std::string& value) { SetOption("f", value); }

void TCustomFFmpeg::SetStartTime(int64_t us) {
    // kNoTimestamp means "not given", so the earlier start time is kept.
    if (us != kNoTimestamp) settings_.SetStartTime(us);
}

void TCustomFFmpeg::SetRecordingTime(int64_t us) {
    if (us == kNoTimestamp) return;
    // The recording time also becomes TotalDuration. For example, 30000000 us gives
    // TotalDuration() == 30000000, which progress reports can use as the total.
    settings_.run.recordingTimeUs = us;
    totalDurationUs_ = us;
}

void TCustomFFmpeg::SetProgramId(int value) {
    // The program id is stored in the pending input record, so it applies to the input opened
    // next. Zero is accepted.
    if (value >= 0) settings_.nextInput.programId = value;
}

void TCustomFFmpeg::SetAudioVolume(int value) {
    if (value >= 0) settings_.run.audioVolume = value;
}

void TCustomFFmpeg::SetAudioSync(int value) { settings_.run.audioSyncMethod = value; }
void TCustomFFmpeg::SetVideoSync(int value) { settings_.run.videoSyncMethod = value; }

void TCustomFFmpeg::SetMuxDelay(double seconds) {
    // The delay belongs to the pending output record. Zero and negative values keep the earlier
    // delay.
    if (seconds > 0) settings_.nextOutput.file.muxMaxDelaySeconds = seconds;
}

void TCustomFFmpeg::SetMuxPreload(double seconds) {
    if (seconds > 0) settings_.nextOutput.file.muxPreloadSeconds = seconds;
}

void TCustomFFmpeg::SetAudioRate(int hz) {
    // The rate is passed as decimal text, e.g. 44100 becomes "44100", and is then parsed by the
    // "ar" handler.
    if (hz > 0) SetOption("ar", std::to_string(hz));
}

void TCustomFFmpeg::SetAudioChannels(int count) {
    if (count > 0) SetOption("ac", std::to_string(count));
}

void TCustomFFmpeg::SetVideoCodec(const std::string& name) { SetOption("vcodec", name); }
void TCustomFFmpeg::SetAudioCodec(const std::string& name) { SetOption("acodec", name); }
void TCustomFFmpeg::SetSubtitleCodec(const std::string& name) { SetOption("scodec", name); }
void TCustomFFmpeg::SetVideoTag(const std::string& tag) { SetOption("vtag", tag); }
void TCustomFFmpeg::SetAudioTag(const std::string& tag) { SetOption("atag", tag); }
void TCustomFFmpeg::SetFrameRate(const std::string& rate) { SetOption("r", rate); }
void TCustomFFmpeg::SetFrameSize(const std::string& size) { SetOption("s", size); }
void TCustomFFmpeg::SetFrameAspect(const std::string& aspect) { SetOption("aspect", aspect); }
void TCustomFFmpeg::SetCropTop(int pixels) { SetOption("croptop", std::to_string(pixels)); }
void TCustomFFmpeg::SetCropBottom(int pixels) { SetOption("cropbottom", std::to_string(pixels)); }
void TCustomFFmpeg::SetCropLeft(int pixels) { SetOption("cropleft", std::to_string(pixels)); }
void TCustomFFmpeg::SetCropRight(int pixels) { SetOption("cropright", std::to_string(pixels)); }

void TCustomFFmpeg::SetVideoFilters(const std::string& graph) {
    // An empty graph leaves any filter set earlier in place.
    if (!graph.empty()) SetOption("vf", graph);
}

void TCustomFFmpeg::SetPreset(const std::string& kind, const std::string& name) { ApplyPresetOption(*this, kind, name); }

void TCustomFFmpeg::SetTarget(const std::string& kind, const std::string& norm, const std::string& defaultNorm) {
    ApplyTarget(*this, kind, norm, defaultNorm);
}

void TCustomFFmpeg::SetIntOption(const std::string& name, int value) {
    // This bypasses the option table and writes straight to the store.
    if (store_) store_->Set(name, std::to_string(value));
}

void TCustomFFmpeg::AddMetadata(const std::string& key, const std::string& value) {
    // Entries are appended to the pending output record. Duplicate keys are kept in call order.
    settings_.nextOutput.file.metadata.emplace_back(key, value);
}

int TCustomFFmpeg::AddVideoHook(const std::vector<std::string>& args) { return videoHooks_->Add(args); }
