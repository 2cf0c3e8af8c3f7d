// SPDX-License-Identifier: GPL-3.0-or-later
// The task's files: opening inputs, adding outputs with their streams, and the task's side of the
// transcoder (its public calls, cleanup and closing of the codecs).
#include "engine/transcode/Conversion.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/FFUtils.h"
#include "engine/files/OutputStreams.h"
#include "engine/transcode/TranscodeRun.h"

TConversion::TConversion() = default;

TConversion::~TConversion() { FreeFiles(); }

// A task destroyed without its cleanup still closes its files (and drops empty ones) first.
void TConversionDeleter::operator()(TConversion* p) const { delete p; }

const TInputFile& TConversion::OpenInput(TTaskContext& task, TInputSettings settings, const std::string& fileName) {
    if (static_cast<int>(inputs_.size()) >= MAX_FILES) throw FFmpegException("Too many input files");
    // The new input's index is its position, counted before the push: the first input gets 0. At
    // MAX_FILES inputs, the call throws before anything is added.
    inputs_.push_back(std::make_unique<TInputFile>(task, std::move(settings), fileName, static_cast<int>(inputs_.size())));
    return *inputs_.back();
}

namespace {

// Which of the wanted stream types an output gets, and what it lacks.
struct TOutputKinds {
    bool video = false, audio = false, subtitle = false;
    bool audioWanted = false;          // the output would encode sound
    bool sourcesHavePictures = true;
    bool silentAudio = false;          // a silent track for a container that cannot be without sound
};

TOutputKinds ChooseKinds(const TOutputSettings& s, const TOutputFile& file, bool haveInputs,
                         const TCustomFFmpeg::TInputKinds& kinds) {
    const AVOutputFormat* of = file.Format();
    TOutputKinds k;
    // Each stream type is a candidate if it is stream-copied, has a default codec in the
    // container, or has a codec named in the settings.
    k.video = s.video.streamCopy || of->video_codec != AV_CODEC_ID_NONE || !s.video.codecName.empty();
    k.audio = s.audio.streamCopy || of->audio_codec != AV_CODEC_ID_NONE || !s.audio.codecName.empty();
    k.subtitle = s.subtitle.streamCopy || of->subtitle_codec != AV_CODEC_ID_NONE || !s.subtitle.codecName.empty();
    // audioWanted is taken before the inputs are consulted. It still says "would encode sound"
    // when no input has any.
    k.audioWanted = k.audio && !s.audio.streamCopy;
    // With inputs, each kind survives only if some input has it, or the first input when join is
    // set. Without inputs, the container's defaults stand as they are.
    if (haveInputs) {
        k.video &= kinds.video;
        k.sourcesHavePictures = kinds.video;
        k.audio &= kinds.audio;
        k.subtitle &= kinds.subtitle;
    }
    if (s.audio.disable) k.audio = false;
    if (s.video.disable) k.video = false;
    // A container that cannot be written without sound gets a silent track when the sources have none.
    k.silentAudio = k.audioWanted && !k.audio && !s.audio.disable && k.video && file.IsFormat("psp");
    return k;
}

}  // namespace

int TConversion::AddOutput(TTaskContext& task, TOutputSettings& next, const std::string& fileName, bool join,
                           int fileDescriptor) {
    // Once an output has joined several inputs, no further output may be added.
    if (task.joined) throw FFmpegException("Cannot join more than one output file.");
    if (static_cast<int>(outputTable_.size()) >= MAX_FILES) throw FFmpegException("Too many output files");
    auto file = std::make_unique<TOutputFile>(fileName, next.TakeFile());

    TCustomFFmpeg::TInputKinds kinds;
    if (!inputs_.empty()) {
        try {
            // join limits the check to the first input. A stream type InputKinds does not know
            // makes the exception text carry the check's name.
            kinds = InputKinds(join);
        } catch (const FFmpegException& e) {
            throw FFmpegException(Format("check_audio_video_sub_inputs fail: %s", e.what()));
        }
    }
    const TOutputKinds k = ChooseKinds(next, *file, !inputs_.empty(), kinds);
    // The disable switches go with this output, whatever it gets.
    const bool noAudio = next.audio.disable, noVideo = next.video.disable, noSubtitle = next.subtitle.disable;
    next.video.disable = next.audio.disable = next.subtitle.disable = false;
    auto create = [&](bool use, const char* what, AVMediaType type) {
        if (!use) return;
        try {
            NewOutputStream(task, next, *file, type);
        } catch (const FFmpegException& e) {
            throw FFmpegException(Format("%s fail: %s", what, e.what()));
        }
    };
    create(k.video, "new_video_stream", AVMEDIA_TYPE_VIDEO);
    // A silent track is created through the normal audio stream path and marked silent afterwards.
    create(k.audio || k.silentAudio, "new_audio_stream", AVMEDIA_TYPE_AUDIO);
    create(k.subtitle && !noSubtitle, "new_subtitle_stream", AVMEDIA_TYPE_SUBTITLE);
    // This marks every audio stream of this file as silent. With silentAudio, only the one just
    // created can exist.
    if (k.silentAudio)
        for (auto& out : file->Streams()) out->silent = out->type == AVMEDIA_TYPE_AUDIO;
    // Why the output cannot be written, said before the run tries: nothing for it at all, or no
    // pictures for a container made of them.
    if (file->Streams().empty() && k.audioWanted && !k.audio && !noAudio)
        file->SetLacking(k.sourcesHavePictures || noVideo ? "sound" : "picture or sound");
    const bool noPictures = std::none_of(file->Streams().begin(), file->Streams().end(),
                                         [](const auto& out) { return out->type == AVMEDIA_TYPE_VIDEO; });
    if (!k.sourcesHavePictures && noPictures && file->IsFormat("dv")) file->SetLacking("pictures");
    file->SetMetadata();
    // Opening happens before the output is registered, so a failed open throws and leaves outputs_
    // and outputTable_ unchanged.
    file->Open(fileDescriptor, task.store);

    outputs_.push_back(std::move(file));
    outputTable_.push_back(static_cast<int>(outputs_.size()) - 1);
    // A join over inputs gives each input its own entry in outputTable_, all pointing at the same
    // output. Example: three inputs and a first output give [0, 0, 0], and the call returns 3.
    if (join && inputs_.size() > 1) {
        task.joined = true;
        // Inputs of unknown or non-positive duration add nothing to the sum. Example: 10 s and 5 s
        // plus one unknown give 15000000 µs. If no input has a known duration, the total becomes
        // -1.
        int64_t sum = 0;
        for (const auto& in : inputs_)
            if (in->Context()->duration != AV_NOPTS_VALUE && in->Context()->duration > 0) sum += in->Context()->duration;
        task.totalDurationUs = sum ? sum : -1;
        for (size_t k = 1; k < inputs_.size(); ++k) outputTable_.push_back(outputTable_.back());
    }
    // The returned count is the number of table entries, not of output files. Joined inputs count
    // once each.
    return static_cast<int>(outputTable_.size());
}

void TConversion::NewStreamInLastOutput(TTaskContext& task, TOutputSettings& next, AVMediaType type) {
    if (outputs_.empty()) throw FFmpegException("At least one output file must be specified");
    TOutputFile& file = *outputs_.back();
    // Streams can be added only until the output's header is written.
    if (file.HeaderWritten()) throw FFmpegException("Cannot add a stream to an output that is being written");
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE)
        throw FFmpegException("invalid codec_type");
    NewOutputStream(task, next, file, type);
}

TCustomFFmpeg::TInputKinds TConversion::InputKinds(bool firstOnly) const {
    TCustomFFmpeg::TInputKinds kinds;
    for (const auto& input : inputs_) {
        const AVFormatContext* ic = input->Context();
        for (unsigned i = 0; i < ic->nb_streams; ++i) {
            // Data and attachment streams are accepted but set no flag. Any other type, including
            // unknown, throws.
            switch (ic->streams[i]->codecpar->codec_type) {
                case AVMEDIA_TYPE_VIDEO: kinds.video = true; break;
                case AVMEDIA_TYPE_AUDIO: kinds.audio = true; break;
                case AVMEDIA_TYPE_SUBTITLE: kinds.subtitle = true; break;
                case AVMEDIA_TYPE_DATA:
                case AVMEDIA_TYPE_ATTACHMENT: break;
                default: throw FFmpegException("invalid codec_type of input file");
            }
        }
        if (firstOnly) break;
    }
    return kinds;
}

void TConversion::Run(TTaskContext& task) {
    // Each run gets a fresh TTranscodeRun bound to this task's context.
    run_ = std::make_unique<TTranscodeRun>(task, *this);
    run_->Transcode();
    CloseEncoders();
    CloseDecoders();
}

void TConversion::CloseEncoders() {
    // Each closing step drops run_ first, so it can be called alone after a Transcode that threw.
    // TFFmpeg::Run does this through separate guarded steps.
    run_.reset();
    for (auto& file : outputs_)
        for (auto& out : file->Streams()) out->encoder.Close();
}

void TConversion::CloseDecoders() {
    run_.reset();
    for (auto& input : inputs_)
        for (int i = 0; i < input->StreamCount(); ++i) input->Stream(i).decoder.Close();
}

void TConversion::FreeFiles() {
    run_.reset();
    // Outputs are cleared before the table that indexes them and before the inputs.
    outputs_.clear();
    outputTable_.clear();
    inputs_.clear();
}

// ---------------------------------------------------------------------------------------------
// The task's side

TTaskContext TCustomFFmpeg::Context() {
    // The context holds references to this object's members. It stays valid only as long as the
    // task, and pausePoint reaches the virtual PausePoint.
    return TTaskContext{this,          settings_.run,     store_.get(),   joined_,
                        totalDurationUs_, lastError_,     sourceError_,   stopRequested_,
                        *videoHooks_,  videoPreprocessor_, videoPreviews_, [this] { PausePoint(); }};
}

TConversion& TCustomFFmpeg::Files() {
    // The conversion is created on first use. Configuration calls such as SetProgressInterval
    // create it as well.
    if (!files_) files_.reset(new TConversion());
    return *files_;
}

bool TCustomFFmpeg::OpenInput(const std::string& fileName) {
    try {
        TInputSettings given = settings_.TakeInput();
        TTaskContext task = Context();
        const TInputFile& input = Files().OpenInput(task, std::move(given), fileName);
        // An opened input's source defaults are handed to the settings of the next output.
        settings_.nextOutput.TakeSourceDefaults(input.SourceDefaults());
        return true;
    } catch (const FFmpegException& e) {
        // Open failures are reported through lastError_ and the false return, not by throwing.
        // Only FFmpegException is caught here.
        lastError_ = e.what();
        return false;
    }
}

int TCustomFFmpeg::AddOutput(const std::string& fileName, bool join, int fileDescriptor) {
    try {
        TTaskContext task = Context();
        return Files().AddOutput(task, settings_.nextOutput, fileName, join, fileDescriptor);
    } catch (const FFmpegException& e) {
        lastError_ = e.what();
        return -1;
    }
}

void TCustomFFmpeg::NewStreamInLastOutput(AVMediaType type) {
    TTaskContext task = Context();
    // Unlike OpenInput and AddOutput, this lets exceptions reach the caller.
    Files().NewStreamInLastOutput(task, settings_.nextOutput, type);
}

// This counts outputTable_ entries, so a join over three inputs counts as 3. Start uses this count
// for its check.
int TCustomFFmpeg::OutputFileCount() const { return files_ ? static_cast<int>(files_->OutputTable().size()) : 0; }

TCustomFFmpeg::TInputKinds TCustomFFmpeg::CheckInputs(bool firstOnly) const {
    return files_ ? files_->InputKinds(firstOnly) : TInputKinds{};
}

int TCustomFFmpeg::InputFileCount() const { return files_ ? static_cast<int>(files_->Inputs().size()) : 0; }

const AVFormatContext* TCustomFFmpeg::InputFile(int index) const {
    // An index outside 0 to InputFileCount()-1, or a task with no files, gives null.
    if (!files_ || index < 0 || index >= InputFileCount()) return nullptr;
    return files_->Inputs()[index]->Context();
}

TAVProbe* TCustomFFmpeg::InputProbe(int index) const {
    if (!files_ || index < 0 || index >= InputFileCount()) return nullptr;
    return files_->Inputs()[index]->Probe();
}

void TCustomFFmpeg::Transcode() {
    finished_ = false;
    TTaskContext task = Context();
    Files().Run(task);
    // finished_ is true only for a run that returned normally without a stop request. If Run
    // throws, finished_ keeps the false set above.
    finished_ = !stopRequested_;
}

void TCustomFFmpeg::CloseEncoders() {
    if (files_) files_->CloseEncoders();
}

void TCustomFFmpeg::CloseDecoders() {
    if (files_) files_->CloseDecoders();
}

void TCustomFFmpeg::CloseCodecs() {
    CloseEncoders();
    CloseDecoders();
}

void TCustomFFmpeg::Cleanup() {
    FreeOptionStore();
    // Files are freed after the option store. The per-run and next-file settings below are reset,
    // so the next configuration starts without them.
    if (files_) files_->FreeFiles();
    settings_.run.vstatsFile.reset();
    settings_.nextInput.tvStandard.reset();
    for (TStreamKindSettings* kind : {&settings_.nextOutput.video, &settings_.nextOutput.audio, &settings_.nextOutput.subtitle}) {
        kind->codecName.clear();
        kind->language.clear();
    }
    settings_.nextInput.videoDecoder.clear();
    settings_.nextInput.audioDecoder.clear();
    settings_.nextInput.subtitleDecoder.clear();
}

void TCustomFFmpeg::SetProgressInterval(int64_t us) { Files().progressIntervalUs = us; }

void TCustomFFmpeg::SetOneThread(bool oneThread) { Files().oneThread = oneThread; }

void TCustomFFmpeg::SetOnProgress(TTranscodeProgress handler) { Files().onProgress = std::move(handler); }
