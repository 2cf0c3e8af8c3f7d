// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TConversion: the owner of a task's transcoder: the input files (demuxers with their decoders)
// and output files (muxers with their encoders) the task was configured with, kept until Cleanup,
// and the run made of them (TTranscodeRun), which sets every component up in turn and runs the
// loop. The components talk only through it.
//
// Threads: inputs and outputs are added on the configuring thread before the run; the run, the
// closing of the codecs and the freeing happen on the task's worker. Never both at once.
#include <memory>
#include <string>
#include <vector>

#include "engine/task/CustomFFmpeg.h"
#include "engine/files/InputFile.h"
#include "engine/files/OutputFile.h"

class TTranscodeRun;

class TConversion {
public:
    TConversion();
    // Frees the run, then the files (deleting outputs that were never finished).
    ~TConversion();
    TConversion(const TConversion&) = delete;
    TConversion& operator=(const TConversion&) = delete;

    // ---- configuring thread ----
    // Opens the next input with the settings given for it. Throws FFmpegException with the message
    // for the task.
    const TInputFile& OpenInput(TTaskContext& task, TInputSettings settings, const std::string& fileName);
    // Adds an output made from the pending output settings (it takes the file part, its streams
    // the parts of their types). The new number of outputs (join mode counts the joined output
    // once per input). Throws.
    int AddOutput(TTaskContext& task, TOutputSettings& next, const std::string& fileName, bool join, int fileDescriptor);
    void NewStreamInLastOutput(TTaskContext& task, TOutputSettings& next, AVMediaType type);
    // Media types in the first input, or in all of them. Throws FFmpegException.
    TCustomFFmpeg::TInputKinds InputKinds(bool firstOnly) const;

    std::vector<std::unique_ptr<TInputFile>>& Inputs() { return inputs_; }
    std::vector<std::unique_ptr<TOutputFile>>& Outputs() { return outputs_; }
    // Output number -> output file (join repeats file 0 once per input).
    const std::vector<int>& OutputTable() const { return outputTable_; }
    TOutputFile& Output(int number) { return *outputs_[outputTable_[number]]; }

    // What the run is told before it starts.
    int64_t progressIntervalUs = 500000;
    bool oneThread = false;                        // encode on the worker itself
    TTranscodeProgress onProgress;

    // ---- worker ----
    void Run(TTaskContext& task);
    // The run's paths go first (they use the codecs), then the codecs close.
    void CloseEncoders();
    void CloseDecoders();
    // Closes every file and frees the run.
    void FreeFiles();

private:
    std::vector<std::unique_ptr<TInputFile>> inputs_;
    std::vector<std::unique_ptr<TOutputFile>> outputs_;  // distinct files
    std::vector<int> outputTable_;
    std::unique_ptr<TTranscodeRun> run_;           // from Run until the codecs close
};
