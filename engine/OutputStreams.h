// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// New streams of an output file from the task's settings given for the next stream of each type:
// the encoder chosen by name or by the format, its settings, or a copy. What was given for the
// stream is used up whether the stream could be made or not.
//
// Threads: the configuring thread, before the run.
#include "engine/TaskContext.h"

class TOutputFile;

// type: video, audio or subtitle. Throws FFmpegException.
void NewOutputStream(TTaskContext& task, TOutputFile& file, AVMediaType type);
