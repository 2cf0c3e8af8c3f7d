// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TEncoder: the encoder of one output stream, from the settings the stream was created with to the
// open codec and its two-pass statistics; also what the progress report reads of its pictures.
//
// Threads: made and given its settings on the configuring thread (TOutputFile owns it through the
// stream), opened and closed on the worker. During the run the encode stage's jobs call the open
// codec and raise the counters; the counters are atomics because the worker's progress report reads
// them meanwhile. Opening and freeing hold the library's codec lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/AVPtr.h"
#include "base/Types.h"
#include "engine/video/VideoPath.h"  // FilePtr

class TEncoder {
public:
    TEncoder() = default;
    ~TEncoder() { Free(); }
    TEncoder(const TEncoder&) = delete;
    TEncoder& operator=(const TEncoder&) = delete;

    // Configuring thread: a context for `codec` (null: settings only, as copies keep).
    void Allocate(const AVCodec* codec);
    AVCodecContext* Context() const { return codec_.get(); }
    // The encoder named by the task (null: the one of the codec id).
    void SetByName(const AVCodec* codec) { byName_ = codec; }
    // The codec that opens: the named one, else the codec id's.
    const AVCodec* Codec() const;

    // Worker, set-up. Gives a two-pass encoder its statistics file `name`: the encoders with a
    // file of their own are told its name, the others write or read it through the context.
    void SetUpPassLog(const std::string& name);
    // Opens the codec. On failure: reportMapping first, then the message and the encoder's own
    // reason as log lines, then FFmpegException. fileIndex/streamIndex name the stream.
    void Open(int fileIndex, int streamIndex, AVMediaType type, TFFBaseComponent* sender,
              const std::function<void()>& reportMapping);
    // After Open: the stream takes the encoder's parameters, side data and time base; the pass-2
    // statistics were read and are dropped.
    void DescribeStream(AVStream* st);
    // The pass-1 log for the video path (null without one).
    FilePtr TakePassLog() { return std::move(passLog_); }
    // Closes an open codec; one never opened keeps its settings until Free.
    void Close();
    void Free();

    // Encode stage: one coded picture's quality; reporting reads the atomics.
    void NotePicture(const AVPacket* packet);
    double LastQuality() const { return lastQuality_; }
    uint64_t LastError(int plane) const { return lastError_[plane]; }
    int CodedPictures() const { return codedPictures_; }

private:
    av::CodecContextPtr codec_;
    const AVCodec* byName_ = nullptr;
    FilePtr passLog_;                              // pass-1 statistics until the video path takes it
    av::BufferPtr<char> statsIn_;                  // pass-2 statistics until the codec opened
    std::atomic<double> lastQuality_ = -1;         // quality of the last coded picture (lambda units / 118)
    std::atomic<uint64_t> lastError_[3] = {0, 0, 0};  // the last coded picture's Y, U, V error sums (psnr)
    int codedPictures_ = 0;                        // the stage's only: video packets the codec gave
};
