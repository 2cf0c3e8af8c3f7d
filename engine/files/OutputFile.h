// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TOutputFile: one output file of a task, the muxer side: its context and streams (each with its
// encoder), the header, the packets through the streams' bitstream filters into the interleaver,
// the trailer, and what has been written so far. An output never finished is deleted when closed.
//
// Threads: made, given streams and opened on the configuring thread; set up (bitstream filters,
// header) and finished (trailer) on the worker. During the run the encode stage's jobs write the
// packets (Write), the worker's own packets too through the stage, so the context and the filters
// are the stage's alone then; MuxedSize is an atomic the stage publishes for the worker's report.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/AVPtr.h"
#include "base/Types.h"
#include "engine/files/Encoder.h"
#include "engine/options/TaskSettings.h"

extern "C" {
#include <libavcodec/bsf.h>
}

class TOptionStore;

struct BsfDeleter {
    void operator()(AVBSFContext* p) const { av_bsf_free(&p); }
};
using BsfPtr = std::unique_ptr<AVBSFContext, BsfDeleter>;

// One stream of an output file.
class TOutputStream {
public:
    AVStream* stream = nullptr;                    // owned by the output context
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    TEncoder encoder;                              // its settings are also kept for copies
    bool copy = false;
    bool silent = false;                           // no source sound: silence for a container that needs sound
    std::vector<TBitstreamFilterSpec> bitstreamFilterSpecs;
    // Set up by the output file, then the stage's.
    std::vector<BsfPtr> bitstreamFilters;

    // ---- set by the run before the header ----
    // Time base of the packets handed to Write.
    AVRational SourceTimeBase() const { return sourceTimeBase_; }
    void SetSourceTimeBase(AVRational tb) { sourceTimeBase_ = tb; }
    // Ticks (of the source time base) added to every packet's timestamps.
    int64_t DelayTicks() const { return delayTicks_; }
    void DelayBy(int64_t ticks) { delayTicks_ = ticks; }

private:
    AVRational sourceTimeBase_{1, AV_TIME_BASE};
    int64_t delayTicks_ = 0;
};

class TOutputFile {
public:
    // A context for fileName in the format of its settings (none: guessed from the name). Throws
    // FFmpegException with the message for the caller.
    TOutputFile(const std::string& fileName, TOutputFileSettings settings);
    // Close.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    AVFormatContext* Context() const { return ctx_.get(); }
    const AVOutputFormat* Format() const { return ctx_->oformat; }
    bool IsFormat(const char* name) const;
    std::vector<std::unique_ptr<TOutputStream>>& Streams() { return streams_; }
    const std::vector<std::unique_ptr<TOutputStream>>& Streams() const { return streams_; }

    // ---- configuring thread ----
    // A new stream with an encoder context of its own (`codec` may be null) and its stream id.
    TOutputStream& AddStream(AVMediaType type, const AVCodec* codec, std::vector<TBitstreamFilterSpec> filters,
                             uint32_t tag, int threadCount);
    // "sound", "pictures" or "picture or sound": what the sources cannot give it (null: nothing).
    void SetLacking(const char* what) { lacking_ = what; }
    const char* Lacking() const { return lacking_; }
    // Its creation time and metadata.
    void SetMetadata();
    // Opens the file (or writes a copy of fileDescriptor) and sets the muxer's options. Throws.
    void Open(int fileDescriptor, TOptionStore* store);

    // ---- worker, set-up and end ----
    // Bitstream filters for the streams' final parameters, before the header.
    void SetUpBitstreamFilters();
    // Writes the header once; false when the muxer refused it.
    bool WriteHeader();
    bool HeaderWritten() const { return headerWritten_; }
    // Writes the trailer after a header; throws naming the file and folder on failure.
    void WriteTrailer();
    // Throws when the file lost its name while it was written (deleted, or its folder removed).
    void CheckStillThere() const;
    // Bytes written so far, also those still in the I/O buffer, and at least the bytes of the
    // packets handed to the muxer (a Matroska muxer holds a whole cluster before writing any).
    int64_t Size() const;

    // ---- encode stage (or the worker when one-threaded) ----
    // One packet of `out` (null: end of its bitstream filters), timestamps in its source time base.
    void Write(TOutputStream& out, AVPacket* packet, bool exitOnError, TFFBaseComponent* sender);
    // Write publishes the size after each packet (for the report while the stage writes).
    void PublishSize(bool publish) { publishSize_ = publish; }
    int64_t MuxedSize() const { return muxedSize_; }

    // Closes the file; one never finished is deleted. Frees the encoders.
    void Close();

private:
    void Mux(TOutputStream& out, AVPacket* packet, AVRational timeBase);
    [[noreturn]] void ThrowWriteError(int rc) const;

    const TOutputFileSettings settings_;
    av::OutputContextPtr ctx_;
    std::string fileName_;                         // as the caller gave it
    std::vector<std::unique_ptr<TOutputStream>> streams_;
    bool opened_ = false;                          // Open made (or took) the file
    bool headerWritten_ = false;
    bool trailerWritten_ = false;                  // complete (or stopped and closed): kept at Close
    const char* lacking_ = nullptr;
    bool publishSize_ = false;
    std::atomic<int64_t> muxedSize_ = 0;           // stage: size after its last packet
    std::atomic<int64_t> handedBytes_ = 0;         // packet bytes given to the muxer so far
};
