// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TTranscodeRun: one run of a task, made by TConversion from its files. It sets the components up
// in turn (the inputs' run state, the stream mapping, each output stream's copy or encoding
// set-up, the encoders, the decoders, the clocks, metadata and chapters, the muxers' filters and
// headers), then runs the loop: it chooses the input to read, hands each packet to its stream's
// decoder and the frames on to the video and audio paths, or copies it, and finishes the files.
//
// Threads: the worker only, except what the encode stage's jobs reach while the run lasts: the
// encoders and muxers (through the output files), the counters marked "stage" below (atomics,
// because the worker's progress report reads them meanwhile) and the video statistics file. The
// stage is ended before anything its jobs use goes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioPath.h"
#include "engine/transcode/EncodeStage.h"
#include "engine/task/TaskContext.h"
#include "engine/video/SubtitleBurn.h"
#include "engine/video/VideoFilters.h"
#include "engine/video/VideoPath.h"

class TConversion;
class TInputFile;
class TOutputFile;
class TInputStream;
class TOutputStream;

// A packet or frame of an input stream that its decoder refused: the run goes on past it (the
// message becomes the task's source error) unless it was told to stop at errors ("xerror").
class TDecodeError : public FFmpegException {
public:
    explicit TDecodeError(const TInputStream& ist);
};

// The encoding or copying side of an output stream; in join mode all groups share one.
struct TStreamOut {
    TOutputStream* def = nullptr;                  // the output file's stream
    TOutputFile* file = nullptr;
    std::atomic<int> frameNumber = 0;              // frames (packets) written for copies and audio (stage: audio)
    int64_t copySyncPts = 0;                       // copies: packets written
    std::unique_ptr<TVideoOut> video;
    std::unique_ptr<TVideoFilterChain> filters;    // "vf": between the decoder and the video path
    std::unique_ptr<TAudioOut> audio;
    double writtenEnd = 0;                         // seconds: end of the last packet copied or subtitle written
    int FrameNumber() const { return video ? video->frameNumber : frameNumber.load(); }
};

// Position of an output stream in seconds: what was handed to its encoder, or written for copies.
double OutputTime(const TStreamOut& out);

// One output stream of the run's mapping (join mode: one per group and stream).
struct TOutputStreamState {
    int fileIndex = 0;                             // output number (join: the repetition)
    int streamIndex = 0;
    int sourceIndex = -1;                          // into the run's input stream table
    int syncIndex = -1;
    bool encodingNeeded = false;
    bool reporting = true;
    std::shared_ptr<TStreamOut> out;
};

class TTranscodeRun {
public:
    TTranscodeRun(const TTaskContext& task, TConversion& files);
    ~TTranscodeRun();
    TTranscodeRun(const TTranscodeRun&) = delete;
    TTranscodeRun& operator=(const TTranscodeRun&) = delete;

    // Set-up, loop, end of the files. Throws FFmpegException.
    void Transcode();

private:
    // ---- RunSetup.cpp: the set-up steps in their order ----
    void SetUp();
    void SetUpInputs();
    void SetUpBurn();
    void CheckOutputs();
    void MapStreams();
    int ChooseSource(const TOutputStreamState& ost, const TOutputStream& def, int outputNumber);
    void SetUpStreams();
    void SetUpCopy(TOutputStreamState& ost, TInputStream& ist);
    void SetUpVideoFilters(TStreamOut& out, TInputStream& ist);
    void OpenEncoders();
    void StartPath(TOutputStreamState& ost);
    void GiveSubtitleHeader(TOutputStreamState& ost);
    void OpenDecoders();
    void ResetClocks();
    void MapMetadata();
    void CopyChapters();
    void WriteHeaders();
    void ReportMapping();

    // ---- TranscodeLoop.cpp ----
    void StartEncodeStage();
    int ChooseInput() const;
    bool HandlePacket(int file, AVPacket* packet);
    bool EndOfInput(int file);
    bool JoinSwitch(int file);
    void Finish();
    void CheckSomethingFollowedTheStart() const;
    void ProgressReport(bool isLast, int fileIndex);  // ProgressReport.cpp

    // ---- FrameOutput.cpp: packets to frames to the paths ----
    // A packet (null: the end) of input stream inputIndex, decoded and passed on or copied.
    // Throws TDecodeError when the stream's decoder refuses it, FFmpegException for the rest.
    void DecodeAndOutput(int inputIndex, const AVPacket* packet);
    // The end of input stream inputIndex; a decoder failing there ends its stream quietly.
    void Drain(int inputIndex);
    void DecodeFrames(int inputIndex, const AVPacket* packet);
    // What becomes of a decoded frame after its cuts: out to the paths, or dropped.
    enum class TFrameUse { Out, Drop };
    TFrameUse PrepareAudio(TInputStream& ist, AVFrame* frame);
    TFrameUse PrepareVideo(TInputStream& ist, AVFrame* frame);
    void OutputFrame(int inputIndex, AVFrame* frame);
    void ExtendCovers(const TInputStream& ist);
    void EndVideo(int inputIndex);
    void OutputSubtitle(int inputIndex, const AVPacket* packet);
    void CopyPacket(int inputIndex, const AVPacket* packet);
    void FilteredOut(TOutputStreamState& ost, int inputIndex, const TVideoSyncSettings& vs);
    TVideoSyncSettings VideoSync(const TStreamOut& out) const;
    TPacketSink SinkFor(TStreamOut& out);
    // Encoded packets, on the encode stage: to the stream's muxer.
    void WriteFrame(TStreamOut& out, AVPacket* packet);
    // A packet the worker made itself (copies, subtitles; null: end of the bitstream filters), to
    // WriteFrame through the encode stage, in order with the encoded ones.
    void HandOver(TStreamOut& out, AVPacket* packet);
    int64_t SoundEndUs(const TStreamOut& audio) const;

    TTaskContext task_;
    TConversion& files_;
    std::vector<std::unique_ptr<TInputFile>>& inputs_;
    std::vector<TInputStream*> inputStreams_;      // every input's streams in order
    std::vector<int> firstInputStream_;            // per input file
    std::vector<TOutputStreamState> outputStreams_;
    int noPacketCount_ = 0;
    int currentFile_ = 0;

    // Counters of the run.
    std::atomic<int64_t> videoBytes_ = 0;          // stage (and the worker for copies)
    std::atomic<int64_t> audioBytes_ = 0;          // stage (and the worker for copies)
    FilePtr videoStats_;                           // stage: the "vstats" file once a picture was coded
    int64_t extraBytes_ = 0;
    TVideoCounters videoCounters_;
    int frameCounter_ = 0;                         // decoded pictures (the hook's frame number)
    int64_t timerStartUs_ = 0;
    int64_t lastReportUs_ = 0;

    // Subtitles burned into the first input's pictures ("burnvf", "burnsub"); null: none.
    std::unique_ptr<TSubtitleBurner> burner_;

    // Encoders and muxers of the run: on a thread of their own unless the run is one-threaded.
    std::unique_ptr<TEncodeStage> encodeStage_;
};
