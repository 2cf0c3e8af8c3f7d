// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TDecoder: the decoder of one input stream: its context (made when the input opens, with the
// task's decoding options), opened by the run when a chosen output needs decoded frames, the
// packets in and the frames out, and the drain at the stream's end.
//
// Threads: made on the configuring thread (the input file owns it through its stream); opened,
// used and closed on the worker only. Opening and freeing hold the library's codec lock.
#include <functional>

#include "base/AVPtr.h"

class TDecoder {
public:
    TDecoder() = default;
    ~TDecoder() { Free(); }
    TDecoder(const TDecoder&) = delete;
    TDecoder& operator=(const TDecoder&) = delete;

    // Configuring thread: a context with the stream's parameters for the named decoder (null: the
    // codec id's). Throws FFmpegException.
    void Allocate(const AVStream* st, const AVCodec* byName, int threadCount);
    AVCodecContext* Context() const { return ctx_.get(); }

    // Worker. Opens the decoder; on failure reportMapping first, then FFmpegException naming the
    // stream #fileIndex.streamIndex. exportQuantisers: the pictures carry their quantisers (sameq).
    void Open(const AVStream* st, bool exportQuantisers, int fileIndex, int streamIndex,
              const std::function<void()>& reportMapping);
    bool IsOpen() const { return open_; }
    // One packet, or null for the end of the stream (sent once: later ends are ignored and give
    // 0). The library's result.
    int Send(const AVPacket* packet);
    bool EndSent() const { return endSent_; }
    int Receive(AVFrame* frame) { return avcodec_receive_frame(ctx_.get(), frame); }
    // After the end: ready for the packets of a next input (join).
    void Restart();
    // Closes an open decoder; the context goes with it.
    void Close();
    void Free();

private:
    av::CodecContextPtr ctx_;  // null for data streams
    const AVCodec* byName_ = nullptr;
    bool open_ = false;
    bool endSent_ = false;
};
