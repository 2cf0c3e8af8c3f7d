// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TInputFile: one opened input of a task, the demuxer side: the context opened with the settings
// given for it (its own record), its streams (each with its decoder and the run's clock of the stream), reading
// packets with the file's timestamp offset and scale, end-of-file and no-packet bookkeeping, and
// reading no faster than real time when asked to.
//
// Threads: opened on the configuring thread; during the run only the worker reads, decodes and keeps the run state. The probe only
// describes the context for the caller, between runs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/AVPtr.h"
#include "base/PictureRotator.h"
#include "engine/files/Decoder.h"
#include "engine/task/TaskContext.h"

extern "C" {
#include <libavutil/mathematics.h>
}

class TAVProbe;

// A stream's timestamp in microseconds, the clock the run keeps.
inline int64_t ToMicroseconds(int64_t ts, AVRational tb) { return av_rescale_q(ts, tb, AV_TIME_BASE_Q); }

// One stream of an input file with the run's state of it (its clock in microseconds, whether the
// run reads it, decodes it, and how far it got), changed through its own calls.
class TInputStream {
public:
    int fileIndex = 0;
    int streamIndex = 0;
    AVStream* stream = nullptr;                    // owned by the input context
    TDecoder decoder;
    std::unique_ptr<TPictureRotator> rotator;      // video stored turned: turns each picture upright

    AVCodecContext* Decoder() const { return decoder.Context(); }
    AVMediaType Type() const { return stream->codecpar->codec_type; }
    int Turn() const { return rotator ? rotator->Degrees() : 0; }

    // ---- worker, during the run ----
    // A new run: chosen by nobody, turned upright when stored turned.
    void StartRun(bool rateEmulation);
    // The stream's clock before its first packet: minus the decoder's delay in pictures.
    void ResetClock();
    // With rate emulation, waits until the stream's clock is due.
    void WaitForClock() const;

    // Chosen as the source of an output stream; decoded when some output encodes it.
    bool Chosen() const { return !discard_; }
    void Choose() { discard_ = false; }
    bool DecodingNeeded() const { return decodingNeeded_; }
    void NeedDecoding() { decodingNeeded_ = true; }

    // The clock: where the stream is and where its next packet or frame is expected.
    int64_t Pts() const { return pts_; }
    int64_t NextPts() const { return nextPts_; }
    // A packet (null: the end) arrives: its decoding timestamp sets the clock when it has one.
    void AtPacket(const AVPacket* packet);
    // A frame starts at tsUs (kNoTimestamp: where the stream was expected) and lasts durationUs.
    void AtFrame(int64_t tsUs, int64_t durationUs) {
        pts_ = tsUs != kNoTimestamp ? tsUs : nextPts_;
        nextPts_ = pts_ + durationUs;
    }
    // The frame was cut to start at us.
    void TrimStartTo(int64_t us) { pts_ = us; }
    // A packet not decoded moves the expected position on by its duration.
    void Advance(int64_t us) { nextPts_ += us; }
    // Nothing of it was aligned to the outputs yet (the audio path trims or pads once).
    bool AtStart() const { return isStart_; }
    void LeaveStart() { isStart_ = false; }

    bool PastRecordingTime() const { return pastRecordingTime_; }
    void MarkPastRecordingTime() { pastRecordingTime_ = true; }
    // Flushed at a joined input's end.
    bool Flushed() const { return flushed_; }
    void MarkFlushed() { flushed_ = true; }

private:
    bool discard_ = true;                          // until chosen as a source
    bool decodingNeeded_ = false;
    int64_t rateEmulationStartUs_ = 0;
    int64_t nextPts_ = kNoTimestamp;               // microseconds
    int64_t pts_ = 0;                              // microseconds
    bool isStart_ = true;
    bool pastRecordingTime_ = false;
    bool flushed_ = false;
};

class TInputFile {
public:
    // Opens fileName as input number `index` with the settings given for it. Throws FFmpegException
    // with the message for the caller; nothing of the file is kept then.
    TInputFile(TTaskContext& task, TInputSettings settings, const std::string& fileName, int index);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    AVFormatContext* Context() const { return ctx_.get(); }
    TAVProbe* Probe() const { return probe_.get(); }
    // Streams known when opened; a demuxer may add more while reading, which the run ignores.
    int StreamCount() const { return static_cast<int>(streams_.size()); }
    TInputStream& Stream(int i) { return *streams_[i]; }
    const TInputStream& Stream(int i) const { return *streams_[i]; }
    // Microseconds added to every timestamp of the file (a joined input starts where the one
    // before ended; a discontinuity moves it).
    int64_t TsOffsetUs() const { return tsOffsetUs_; }
    void ShiftTsOffset(int64_t us) { tsOffsetUs_ += us; }
    const TInputSettings& Settings() const { return settings_; }
    // Opened at a start position.
    bool Seeked() const { return settings_.seekUs != 0; }
    // The start position it was opened at (microseconds into the file; 0 = from the start).
    int64_t TrimStartUs() const { return std::max<int64_t>(0, settings_.seekUs); }
    // What its picture and sound offer the outputs after it as their defaults.
    const TSourceDefaults& SourceDefaults() const { return defaults_; }
    const std::string& FileName() const { return fileName_; }

    // ---- worker, during the run ----
    void StartRun(bool rateEmulation);
    enum class TRead { Packet, Again, End };
    // The next packet. Again: none now (noted until ClearNoPacket). End: the end or a read error,
    // whose text (or that the file was cut while converted) goes to sourceError.
    TRead Read(AVPacket* packet, std::string& sourceError);
    bool Eof() const { return eof_; }
    bool NoPacket() const { return noPacket_; }
    void ClearNoPacket() { noPacket_ = false; }
    // The stream of a packet read; null for a stream the demuxer added after the open.
    TInputStream* StreamOf(const AVPacket* packet);
    // The file's offset and scale, then a timestamp discontinuity taken up into the offset.
    void CorrectTimestamps(AVPacket* packet, const TInputStream& ist, const TRunSettings& s, TFFBaseComponent* sender);

private:
    const AVInputFormat* FindFormat() const;
    av::DictionaryPtr RawInputParameters(const AVInputFormat* format) const;
    void OpenContext(TTaskContext& task, const AVInputFormat* format, av::DictionaryPtr params);
    void SelectProgram();
    void FindStreamInfo(TTaskContext& task);
    int64_t SeekToStart(TTaskContext& task);
    void AddStream(TTaskContext& task, AVStream* st);
    void TakeVideoDefaults(TTaskContext& task, AVStream* st, AVCodecContext* dec);
    void TakeAudioDefaults(TTaskContext& task, AVStream* st, AVCodecContext* dec);
    std::string CutShort() const;

    const TInputSettings settings_;
    TSourceDefaults defaults_;
    av::InputContextPtr ctx_;
    std::string fileName_;                         // as the caller gave it
    int index_ = 0;
    int64_t tsOffsetUs_ = 0;
    int64_t openedBytes_ = -1;                     // the file's size when opened; -1 unknown
    std::array<const AVCodec*, AVMEDIA_TYPE_NB> decoderByName_{};  // per media type, from the codec names
    std::vector<std::unique_ptr<TInputStream>> streams_;
    std::unique_ptr<TAVProbe> probe_;              // describes ctx_ (attached, not owning)
    // Run state.
    bool eof_ = false;
    bool noPacket_ = false;
};
