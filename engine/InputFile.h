// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TInputFile: one opened input of a task, the demuxer side: the context opened with the task's
// settings for it, its streams (each with its decoder and the run's clock of the stream), reading
// packets with the file's timestamp offset and scale, end-of-file and no-packet bookkeeping, and
// reading no faster than real time when asked to.
//
// Threads: opened on the configuring thread (the constructor uses up the settings given for this
// input); during the run only the worker reads, decodes and keeps the run state. The probe only
// describes the context for the caller, between runs.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/AVPtr.h"
#include "base/PictureRotator.h"
#include "engine/Decoder.h"
#include "engine/TaskContext.h"

extern "C" {
#include <libavutil/mathematics.h>
}

class TAVProbe;

// A stream's timestamp in microseconds, the clock the run keeps.
inline int64_t ToMicroseconds(int64_t ts, AVRational tb) { return av_rescale_q(ts, tb, AV_TIME_BASE_Q); }

// One stream of an input file with the run's state of it.
struct TInputStream {
    int fileIndex = 0;
    int streamIndex = 0;
    AVStream* stream = nullptr;                    // owned by the input context
    TDecoder decoder;
    // Run state (worker).
    bool discard = true;                           // until chosen as a source
    bool decodingNeeded = false;
    int64_t rateEmulationStartUs = 0;
    int64_t nextPts = kNoTimestamp;                // microseconds
    int64_t pts = 0;                               // microseconds
    bool isStart = true;
    bool pastRecordingTime = false;
    bool flushed = false;
    std::unique_ptr<TPictureRotator> rotator;      // video stored turned: turns each picture upright

    AVCodecContext* Decoder() const { return decoder.Context(); }
    AVMediaType Type() const { return stream->codecpar->codec_type; }
    int Turn() const { return rotator ? rotator->Degrees() : 0; }
    // A new run: chosen by nobody, turned upright when stored turned.
    void StartRun(bool rateEmulation);
    // The stream's clock before its first packet: minus the decoder's delay in pictures.
    void ResetClock();
    // With rate emulation, waits until the stream's clock is due.
    void WaitForClock() const;
};

class TInputFile {
public:
    // Opens fileName as input number `index` with the task's settings for it (which it uses up).
    // Throws FFmpegException with the message for the caller; nothing of the file is kept then.
    TInputFile(TTaskContext& task, const std::string& fileName, int index);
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
    // Opened at a start position.
    bool Seeked() const { return seeked_; }
    // The start position it was opened at (microseconds into the file; 0 = from the start).
    int64_t TrimStartUs() const { return trimStartUs_; }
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
    void CorrectTimestamps(AVPacket* packet, const TInputStream& ist, const TTaskSettings& s, TFFBaseComponent* sender);

private:
    const AVInputFormat* TakeFormat(TTaskSettings& s);
    av::DictionaryPtr RawInputParameters(const TTaskSettings& s, const AVInputFormat* format) const;
    void OpenContext(TTaskContext& task, const AVInputFormat* format, av::DictionaryPtr params);
    void SelectProgram(TTaskSettings& s);
    void FindStreamInfo(TTaskContext& task);
    int64_t SeekToStart(TTaskContext& task);
    void AddStream(TTaskContext& task, AVStream* st);
    void TakeVideoSettings(TTaskContext& task, AVStream* st, AVCodecContext* dec);
    void TakeAudioSettings(TTaskContext& task, AVStream* st, AVCodecContext* dec);
    std::string CutShort() const;

    av::InputContextPtr ctx_;
    std::string fileName_;                         // as the caller gave it
    int index_ = 0;
    int64_t tsOffsetUs_ = 0;
    std::array<double, MAX_STREAMS> tsScale_{};    // per stream, 0 = none
    bool seeked_ = false;
    int64_t trimStartUs_ = 0;
    int64_t openedBytes_ = -1;                     // the file's size when opened; -1 unknown
    std::array<const AVCodec*, AVMEDIA_TYPE_NB> decoderByName_{};  // per media type, from the codec names
    std::vector<std::unique_ptr<TInputStream>> streams_;
    std::unique_ptr<TAVProbe> probe_;              // describes ctx_ (attached, not owning)
    // Run state.
    bool eof_ = false;
    bool noPacket_ = false;
};
