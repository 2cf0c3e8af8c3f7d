// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video frame path of a running task after the decoder: frame-rate sync (duplicating or
// dropping pictures), frame limit, the old-style crop bands, scaling to the encoder's size and
// pixel format (re-created when the input size changes), encoding. Also the subtitle output.
//
// Threads: everything here runs on the task's worker thread; no lock guards these fields. The stop
// flag is written by another thread and read here between duplicated frames. With an encode stage
// the encoder calls (and the pass-1 log) run as the stage's jobs instead, in the same order.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/AVPtr.h"
#include "engine/audio/AudioPath.h"  // TPacketSink
#include "engine/Previewer.h"
#include "base/Types.h"

class TEncodeStage;

// Frame counters of a task that the video path raises (read by the progress report).
struct TVideoCounters {
    int duplicatedFrames = 0;
    int droppedFrames = 0;
    bool dupDropChanged = false;
};

// What the video path needs of the task's settings for one call.
struct TVideoSyncSettings {
    int videoSyncMethod = -1;     // vsync: 0 pass, 1 constant rate, 2 variable rate, -1 by the format
    bool variableRateFormat = false;  // the output format accepts variable frame rates
    int64_t startTimeUs = 0;      // ss of the output side
    int maxFrames = 0;            // vframes
    int verbose = 1;              // v
    bool exitOnError = false;     // xerror
    int topFieldFirst = -1;       // top
    bool interlacedEncoding = false;  // the encoder codes interlaced (ildct / ilme)
    bool keepPictureType = false;     // me_threshold set: the decoder's picture types go on
    // The quantiser (as a lambda) each picture is coded with by an encoder at a fixed quantiser:
    // the decoded picture's own with sameq, else `quality` (0 = the encoder's rate control).
    bool sameQuality = false;
    int quality = 0;
    const std::atomic<bool>* stopRequested = nullptr;
    TFFBaseComponent* sender = nullptr;
    TVideoPreviews* previews = nullptr;  // offered every picture that goes to the encoder
    int frameCounter = 0;                // the task's frame counter: the previews' frame number
};

// The crop bands of an output stream (top, bottom, left, right).
struct TCropBands {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool Any() const { return top || bottom || left || right; }
};

// The frame rate an encoder can carry nearest to `rate`: the nearest of its listed rates (unless
// forced), and for the codecs that code the time base in 16 bits the closest such fraction.
AVRational EncoderFrameRate(const AVCodec* encoder, AVRational rate, bool forceFps);

// Gives a DV encoder the picture layout and frame rate of the DV profile of its size: the
// 25 Mbit/s layouts for standard definition (4:1:1 for 480 lines, 4:2:0 for 576), 4:2:2 for the
// others. Returns true when the pixel format changed.
bool FitDvProfile(AVCodecContext* enc);

// Closes a two-pass log file.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

class TVideoOut {
public:
    // enc: the opened encoder (not owned). inWidth/inHeight/inFormat: the decoder's picture as the
    // run set-up saw it; the scaler is made when the cropped input differs from the encoder.
    TVideoOut(AVCodecContext* enc, int inputFile, int inputStream, int inWidth, int inHeight, AVPixelFormat inFormat,
              const TCropBands& crop, int swsFlags);

    // One decoded (pre-processed) picture. syncInputPtsUs: the sync input stream's pts. Returns the
    // size in bytes of the last packet written (0 when none).
    int Process(const AVFrame* picture, int64_t syncInputPtsUs, const TVideoSyncSettings& settings,
                TVideoCounters& counters, const TPacketSink& sink);
    // The last picture lasts until endUs (input time): repeated to fill its time at the encoder's
    // rate, as the frame-rate sync would have done for a following picture. Not in pass-through.
    void Extend(int64_t endUs, const TVideoSyncSettings& settings, TVideoCounters& counters, const TPacketSink& sink);
    // End of stream: drains the encoder.
    void Flush(const TPacketSink& sink);

    // Pass-1 statistics go here when set.
    void SetPassLog(FilePtr log) { passLog_ = std::move(log); }
    // Encoding goes through this stage from now on (null: at once); Process then returns 0.
    void SetEncodeStage(TEncodeStage* stage) { stage_ = stage; }

    int64_t syncPts = 0;   // frames of the encoder's time base written so far (pts of the next frame)
    int frameNumber = 0;   // frames written
    bool NeedsScaler() const { return resample_; }

private:
    const AVFrame* Prepare(const AVFrame* picture, const TVideoSyncSettings& settings);
    void MakeScaler();
    int Encode(AVFrame* frame, const TPacketSink& sink);
    void RepeatLast(int64_t count, const TVideoSyncSettings& settings, const TPacketSink& sink);
    int EncodeNow(AVFrame* frame, const TPacketSink& sink);

    AVCodecContext* enc_;
    int inputFile_, inputStream_;
    bool resample_ = false;
    int resampleWidth_, resampleHeight_;
    AVPixelFormat resampleFormat_;
    int originalWidth_, originalHeight_;
    TCropBands crop_, originalCrop_;
    int swsFlags_;
    av::SwsPtr scaler_;
    av::FramePtr scaled_;
    av::FramePtr cropped_;
    av::FramePtr work_;
    FilePtr passLog_;  // the encoder's side: the stage's once there is one
    TEncodeStage* stage_ = nullptr;
    bool flushed_ = false;
};

// What an encoder tells of a coded picture (its packet's quality side data).
struct TPacketQuality {
    double q = -1;                // quantiser: lambda / 118; -1 when not told
    char type = '?';              // picture type letter
    uint64_t error[3] = {0, 0, 0};  // squared error sums of Y, U, V (the encoder computes PSNR)
};
TPacketQuality PacketQuality(const AVPacket* packet);
// "Y:%2.2f U:%2.2f V:%2.2f *:%2.2f " for the error sums of `frames` pictures of width x height.
std::string PsnrText(const uint64_t error[3], int width, int height, int frames);
// Appends the statistics line of one coded picture to the video statistics file, opening it
// (`file`, named `name`) on first use; FFmpegException "fopen fail: NAME" when it cannot be made.
// frameNumber counts the stream's coded pictures, this one included; videoBytes all video bytes
// so far, this one included.
void WriteVideoStats(FilePtr& file, const std::string& name, const AVCodecContext* enc, const AVPacket* packet,
                     int frameNumber, int64_t videoBytes);

// Encodes one decoded subtitle. ptsInStream: the packet's pts in the input stream's time base
// (AV_NOPTS_VALUE when unknown). The packets reach the sink with timestamps in microseconds.
void SubtitleOut(AVCodecContext* enc, const AVSubtitle& subtitle, int64_t ptsInStream, AVRational inTimeBase,
                 int64_t startTimeUs, bool exitOnError, TFFBaseComponent* sender, const TPacketSink& sink);
