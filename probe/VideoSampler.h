// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decoded pictures of a file's main video stream, for looking at them (black bars, interlacing):
// the file is opened on its own, sought and decoded here, apart from any probe or task.
//
// Threads: one thread at a time per sampler; decoders are opened and closed under the process-wide
// codec lock.
#include <cstdint>
#include <functional>
#include <string>

#include "base/AVPtr.h"

class TVideoSampler {
public:
    // Error() says why when the file or its picture decoder cannot be opened.
    explicit TVideoSampler(const std::string& fileName);
    ~TVideoSampler();
    TVideoSampler(const TVideoSampler&) = delete;
    TVideoSampler& operator=(const TVideoSampler&) = delete;

    const std::string& Error() const { return error_; }
    // Null when not opened.
    const AVStream* Stream() const { return stream_; }
    // The file's start and duration in microseconds; a duration of 0 or less is unknown.
    int64_t StartUs() const;
    int64_t DurationUs() const;

    // Seeks to the key picture before `us`; the next Sample skips the pictures before `us`. False
    // when the file cannot seek (the read position is unchanged then).
    bool Seek(int64_t us);
    // Decodes on from the read position and hands up to `count` pictures to `take` (which must not
    // keep them); fewer at the end of the file.
    void Sample(int count, const std::function<void(AVFrame*)>& take);
    // Pictures decoded so far.
    int Decoded() const { return decoded_; }

private:
    std::string error_;
    av::InputContextPtr input_;
    av::CodecContextPtr decoder_;
    AVStream* stream_ = nullptr;  // owned by input_
    int64_t fromPts_ = AV_NOPTS_VALUE;  // the last seek point, in the stream's time base
    int decoded_ = 0;
    av::FramePtr picture_ = av::MakeFrame();
    av::PacketPtr packet_ = av::MakePacket();
};

// True when most of the first `pictures` pictures of the file are marked interlaced by its decoder
// (for streams that do not say their field order). False when the file cannot be read.
bool FirstPicturesInterlaced(const std::string& fileName, int pictures = 10);
