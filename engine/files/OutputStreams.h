// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// New streams of an output file from the pending output settings: the stream takes the part given
// for its type (the encoder chosen by name or by the format, or a copy), whether it could be made
// or not, and its encoder the encoding parameters.
//
// Threads: the configuring thread, before the run.
#include "engine/task/TaskContext.h"

class TOutputFile;

// type: video, audio or subtitle. Throws FFmpegException.
void NewOutputStream(TTaskContext& task, TOutputSettings& next, TOutputFile& file, AVMediaType type);
