// SPDX-License-Identifier: GPL-3.0-or-later
// The run's loop: the encode stage, choosing the input, reading and correcting packets, join mode,
// and the end of the run.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/files/CodecLookup.h"
#include "engine/transcode/Conversion.h"
#include "engine/video/PreprocessVideo.h"
#include "engine/transcode/TranscodeRun.h"

extern "C" {
#include <libavutil/time.h>
}

namespace {

int MaxFramesOf(const TRunSettings& s, AVMediaType type) {
    switch (type) {
        case AVMEDIA_TYPE_VIDEO: return s.maxFrames[mfVideo];
        case AVMEDIA_TYPE_AUDIO: return s.maxFrames[mfAudio];
        case AVMEDIA_TYPE_SUBTITLE: return s.maxFrames[mfSubtitle];
        default: return s.maxFrames[mfData];
    }
}

bool AtFrameLimit(const TRunSettings& s, const TStreamOut& out) {
    return out.FrameNumber() >= MaxFramesOf(s, out.def->type);
}

}  // namespace

// The encoders and muxers get a thread of their own when there is encoding to do, unless a limit
// of the loop depends on what they have written so far (the file size, audio frames): those need
// the one-thread order to end at the same packet.
void TTranscodeRun::StartEncodeStage() {
    const TRunSettings& s = task_.run;
    const bool encodes = std::any_of(outputStreams_.begin(), outputStreams_.end(),
                                     [](const TOutputStreamState& o) { return o.out->video || o.out->audio; });
    const bool pipelined = encodes && !files_.oneThread && !std::getenv("QUILLMAR_ONE_THREAD") &&
                           !s.limitFileSizeBytes && s.maxFrames[mfAudio] == INT_MAX;
    encodeStage_ = std::make_unique<TEncodeStage>(pipelined);
    for (TOutputStreamState& ost : outputStreams_) {
        if (ost.out->video) ost.out->video->SetEncodeStage(encodeStage_.get());
        if (ost.out->audio) ost.out->audio->SetEncodeStage(encodeStage_.get());
    }
    // The progress report reads output 0's size from the stage while it writes.
    if (!files_.OutputTable().empty()) files_.Output(0).PublishSize(encodeStage_->Threaded());
}

// The input to read next: the one whose outputs are furthest behind (or, with input sync, whose
// streams are); the current one in join mode. -1: none, a frame limit was reached.
int TTranscodeRun::ChooseInput() const {
    const TRunSettings& s = task_.run;
    if (task_.joined) {
        int file = currentFile_;
        for (const TOutputStreamState& ost : outputStreams_)
            if (ost.fileIndex == file && AtFrameLimit(s, *ost.out)) file = -1;
        return file;
    }
    int file = -1;
    double minOut = 1e100, minIn = 1e100;
    for (const TOutputStreamState& ost : outputStreams_) {
        const TInputStream& ist = *inputStreams_[ost.sourceIndex];
        const TInputFile& input = *inputs_[ist.fileIndex];
        if (ist.PastRecordingTime() || input.NoPacket()) continue;
        const double outTime = OutputTime(*ost.out);
        const double inTime = static_cast<double>(ist.Pts());
        if (!input.Eof()) {
            if (inTime < minIn) {
                minIn = inTime;
                if (s.inputSync) file = ist.fileIndex;
            }
            if (outTime < minOut) {
                minOut = outTime;
                if (!s.inputSync) file = ist.fileIndex;
            }
        }
        if (AtFrameLimit(s, *ost.out)) return -1;
    }
    return file;
}

// End of input k in join mode: its decoders are drained, and the next input continues where the
// outputs stand. The encoders keep running, so the joined output has no seam.
bool TTranscodeRun::JoinSwitch(int k) {
    for (size_t i = 0; i < inputStreams_.size(); ++i) {
        TInputStream& ist = *inputStreams_[i];
        if (ist.fileIndex != k || !ist.DecodingNeeded() || ist.Flushed()) continue;
        Drain(static_cast<int>(i));
        ist.decoder.Restart();
        ist.MarkFlushed();
    }
    double endTime = 0;
    for (TOutputStreamState& ost : outputStreams_) {
        if (ost.fileIndex != k) continue;
        endTime = std::max(endTime, OutputTime(*ost.out));
        ost.reporting = false;
    }
    if (k + 1 >= static_cast<int>(inputs_.size())) return false;
    inputs_[k + 1]->ShiftTsOffset(std::llround(endTime * 1000000));
    currentFile_ = k + 1;
    return true;
}

// An input at its end: false when the loop ends with it.
bool TTranscodeRun::EndOfInput(int file) {
    if (task_.run.shortest && !task_.joined) return false;
    if (task_.joined && !JoinSwitch(file)) return false;
    return true;
}

// One packet read from input `file`: corrected, limited and decoded or copied. False when the
// packet was dropped or failed.
bool TTranscodeRun::HandlePacket(int file, AVPacket* pkt) {
    const TRunSettings& s = task_.run;
    TInputFile& input = *inputs_[file];
    TInputStream* stream = input.StreamOf(pkt);
    if (!stream) return false;
    if (s.dumpPackets) av_pkt_dump_log2(nullptr, AV_LOG_DEBUG, pkt, s.dumpHex, input.Context()->streams[pkt->stream_index]);
    TInputStream& ist = *stream;
    if (!ist.Chosen()) return false;
    input.CorrectTimestamps(pkt, ist, s, task_.sender);
    if (s.recordingTimeUs != INT64_MAX && pkt->dts != AV_NOPTS_VALUE &&
        av_compare_ts(pkt->dts, ist.stream->time_base, s.recordingTimeUs + s.startTimeUs, AV_TIME_BASE_Q) >= 0) {
        ist.MarkPastRecordingTime();
        return false;
    }
    try {
        DecodeAndOutput(firstInputStream_[file] + pkt->stream_index, pkt);
        return true;
    } catch (const TDecodeError& e) {
        av_packet_unref(pkt);
        task_.sourceError = e.what();
        if (s.exitOnError) throw;
        if (s.verbose >= 0) TFFLogger::Instance().Log(task_.sender, llVerbose, e.what());
        return false;
    }
}

void TTranscodeRun::Transcode() {
    task_.preprocessor.Restart();
    task_.previews.Restart();
    SetUp();
    struct TStageEnd {
        std::unique_ptr<TEncodeStage>& stage;
        ~TStageEnd() { stage.reset(); }  // before anything the stage's jobs use goes
    } stageEnd{encodeStage_};
    StartEncodeStage();

    for (auto& file : files_.Outputs()) file->CheckStillThere();
    timerStartUs_ = av_gettime();
    lastReportUs_ = timerStartUs_;
    currentFile_ = 0;
    av::PacketPtr pkt = av::MakePacket();
    while (!task_.stopRequested) {
        task_.pausePoint();
        if (task_.stopRequested) break;
        const int file = ChooseInput();
        if (file < 0) {  // nothing to read now
            if (task_.joined || noPacketCount_ == 0) break;
            for (auto& input : inputs_) input->ClearNoPacket();
            noPacketCount_ = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (const int64_t limit = task_.run.limitFileSizeBytes; limit) {
            AVFormatContext* oc0 = files_.Output(0).Context();
            if (oc0->pb && avio_tell(oc0->pb) > limit) break;
        }
        const TInputFile::TRead read = inputs_[file]->Read(pkt.get(), task_.sourceError);
        if (read == TInputFile::TRead::Again) {
            ++noPacketCount_;
            continue;
        }
        if (read == TInputFile::TRead::End) {
            if (!EndOfInput(file)) break;
            continue;
        }
        for (auto& input : inputs_) input->ClearNoPacket();
        noPacketCount_ = 0;
        if (!HandlePacket(file, pkt.get())) {
            av_packet_unref(pkt.get());
            continue;
        }
        av_packet_unref(pkt.get());
        const int64_t now = av_gettime();
        if (now - lastReportUs_ > files_.progressIntervalUs) {
            lastReportUs_ = now;
            for (auto& output : files_.Outputs()) output->CheckStillThere();
            ProgressReport(false, currentFile_);
        }
    }
    Finish();
}

// End of run: drain the decoders, then the encoders, and finish the files.
void TTranscodeRun::Finish() {
    for (size_t i = 0; i < inputStreams_.size(); ++i) {
        TInputStream& ist = *inputStreams_[i];
        if (ist.DecodingNeeded() && !ist.Flushed()) Drain(static_cast<int>(i));
    }
    const bool joined = task_.joined;
    for (TOutputStreamState& ost : outputStreams_) {
        if (!ost.encodingNeeded || (joined && ost.fileIndex > 0)) continue;
        TStreamOut& out = *ost.out;
        auto sink = [this, &out](AVPacket* p) {
            if (out.def->type == AVMEDIA_TYPE_VIDEO) videoBytes_ += p->size;
            else audioBytes_ += p->size;
            WriteFrame(out, p);
        };
        if (out.video) out.video->Flush(sink);
        if (out.audio) out.audio->Flush(sink, SoundEndUs(out));
    }
    for (TOutputStreamState& ost : outputStreams_)
        if (!ost.out->def->bitstreamFilters.empty() && !(joined && ost.fileIndex > 0)) HandOver(*ost.out, nullptr);
    encodeStage_->Drain();
    if (!task_.stopRequested) CheckSomethingFollowedTheStart();
    for (auto& file : files_.Outputs()) file->WriteTrailer();
    ProgressReport(true, -1);
}

// A start position at or past the end of its input leaves nothing to convert: finishing the files
// would pass bare headers off as a converted file (the unfinished output is removed instead).
void TTranscodeRun::CheckSomethingFollowedTheStart() const {
    if (std::any_of(outputStreams_.begin(), outputStreams_.end(),
                    [](const TOutputStreamState& o) { return o.out->FrameNumber() > 0; }))
        return;
    for (const auto& input : inputs_) {
        if (input->TrimStartUs() <= 0) continue;
        const int64_t lengthUs = input->Context()->duration;
        const std::string length =
            lengthUs != AV_NOPTS_VALUE && lengthUs > 0 ? Format(" (it lasts %s)", MediaTimeText(lengthUs).c_str()) : "";
        throw FFmpegException(Format("%s: the trim start %s lies outside the file%s; nothing was converted",
                                     input->FileName().c_str(), MediaTimeText(input->TrimStartUs()).c_str(),
                                     length.c_str()));
    }
}
