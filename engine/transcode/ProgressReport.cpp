// SPDX-License-Identifier: GPL-3.0-or-later
// The run's progress report: the handler's figures or the report line, and the closing sizes; the
// output streams' positions it reports (which the loop also chooses its input by).
#include <array>
#include <cmath>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/transcode/Conversion.h"
#include "engine/transcode/TranscodeRun.h"

extern "C" {
#include <libavutil/time.h>
}

namespace {

// The quantiser histogram of the report line, shared by every task of the program.
std::array<std::atomic<int>, 52> gQpHistogram{};

}  // namespace

// Gives the stream's position in seconds. Video uses its sync timestamp in the encoder's time
// base, so syncPts 50 at 1/25 gives 2.0 s. Audio uses the microseconds it has been fed. Any other
// stream uses its written end.
double OutputTime(const TStreamOut& out) {
    if (out.video) return static_cast<double>(out.video->syncPts) * av_q2d(out.def->encoder.Context()->time_base);
    if (out.audio) return static_cast<double>(out.audio->FedEndUs()) / AV_TIME_BASE;
    return out.writtenEnd;
}

void TTranscodeRun::ProgressReport(bool isLast, int fileIndex) {
    const TRunSettings& s = task_.run;
    TFFLogger& log = TFFLogger::Instance();
    // With no output file there is no size to report, so nothing is logged or passed on.
    if (files_.OutputTable().empty()) return;
    // While the encode stage writes, its muxer is its own: the size it published last.
    const bool stageWriting = !isLast && encodeStage_ && encodeStage_->Threaded();
    // This size feeds both the size field and the bitrate, and the last report always reads the
    // file's own size.
    const int64_t totalSize = stageWriting ? files_.Output(0).MuxedSize() : files_.Output(0).Size();

    std::string line;
    bool videoDescribed = false;
    int frameNumber = -1, fps = -1;
    float quality = -1.0f;
    // Starts far above any real position so that the smallest positive stream position found in
    // the loop replaces it.
    double currentTime = 1e10;
    for (const TOutputStreamState& ost : outputStreams_) {
        const TStreamOut& out = *ost.out;
        const TEncoder& encoder = out.def->encoder;
        // A copied stream has no encoder quality, so it reports -1.
        const float q = out.def->copy ? -1.0f : static_cast<float>(encoder.LastQuality());
        if (out.def->type == AVMEDIA_TYPE_VIDEO) {
            // Only the first reporting video stream gets the frame, fps and quality fields; each
            // later video stream adds just its own q.
            if (videoDescribed) {
                line += Format("q=%2.1f ", q);
            } else if (ost.reporting) {
                frameNumber = out.FrameNumber();
                // Before the first frame the whole report is skipped, including the size line and
                // the callback.
                if (frameNumber < 1) return;
                const float elapsed = static_cast<float>(av_gettime() - timerStartUs_) / 1000000.0f;
                // Rounded frames per second over the time since the run's timer started: 250
                // frames in 10.0 s gives 25. Within the first second it reports 0.
                fps = elapsed > 1 ? static_cast<int>(frameNumber / elapsed + 0.5f) : 0;
                quality = q;
                line += Format("frame=%5d fps=%3d q=%3.1f ", frameNumber, fps, q);
                // The trailing L marks the final report in the line.
                if (isLast) line += "L";
                if (s.qpHistogram) {
                    // The rounded quantiser is counted only when it falls in 0..51. The line then
                    // shows one hex digit per bucket 0..31, the rounded log2 of count+1: a count
                    // of 15 shows as 4, an empty bucket as 0.
                    const long qp = std::lround(q);
                    if (qp >= 0 && qp < 52) ++gQpHistogram[qp];
                    for (int j = 0; j < 32; ++j)
                        line += Format("%X", static_cast<int>(std::lround(std::log2(gQpHistogram[j].load() + 1))));
                }
                // The last report gives the mean over every picture, from the encoder's sums.
                if (const AVCodecContext* enc = encoder.Context(); !out.def->copy && (enc->flags & AV_CODEC_FLAG_PSNR)) {
                    uint64_t error[3];
                    // The final report passes the encoder's running error sums with the frame
                    // count as divisor; the others pass the last picture's error with divisor 1.
                    for (int j = 0; j < 3; ++j) error[j] = isLast ? enc->error[j] : encoder.LastError(j);
                    line += "PSNR=" + PsnrText(error, enc->width, enc->height, isLast ? frameNumber : 1);
                }
                videoDescribed = true;
            }
        }
        const double time = OutputTime(out);
        // Streams at position zero or below do not pull the reported time down.
        if (time > 0 && time < currentTime) currentTime = time;
    }
    // The floor keeps the bitrate division below finite.
    if (currentTime < 0.01) currentTime = 0.01;

    const TTranscodeProgress& onProgress = files_.onProgress;
    // The size line is built only for a progress callback, a verbose run or the last report.
    if (onProgress || s.verbose > 0 || isLast) {
        // In kbit/s: 1,000,000 bytes over 8 s gives 8,000,000 / 8 / 1000 = 1000.
        const double bitRate = static_cast<double>(totalSize) * 8 / currentTime / 1000.0;
        line += Format("size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s", totalSize / 1024.0, currentTime, bitRate);
        TVideoCounters& c = videoCounters_;
        if (c.duplicatedFrames || c.droppedFrames) {
            line += Format(" dup=%d drop=%d", c.duplicatedFrames, c.droppedFrames);
            // When a callback takes the figures, the line goes to the log once after the dup or
            // drop counts change, and the flag is then cleared.
            if (c.dupDropChanged && s.verbose >= 0 && onProgress) {
                c.dupDropChanged = false;
                log.Log(task_.sender, llVerbose, line);
            }
        }
        if (onProgress) {
            // The position goes to the callback in microseconds, next to the task's total
            // duration.
            onProgress(task_.sender, fileIndex, frameNumber, fps, quality, static_cast<float>(bitRate), totalSize,
                       static_cast<int64_t>(currentTime * 1000000), task_.totalDurationUs);
        } else if (s.verbose >= 0) {
            log.Log(task_.sender, llVerbose, line);
        }
    }
    if (isLast && s.verbose >= 0) {
        // Overhead is what the file holds beyond the encoded bytes. A total of 1,050,000 over
        // 1,000,000 raw gives 5%, and no raw bytes gives 0.
        const double raw = static_cast<double>(videoBytes_ + audioBytes_ + extraBytes_);
        log.LogFmt(task_.sender, llVerbose, "video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %f%%",
                   videoBytes_ / 1024.0, audioBytes_ / 1024.0, extraBytes_ / 1024.0,
                   raw > 0 ? (static_cast<double>(totalSize) - raw) * 100.0 / raw : 0.0);
    }
}
