#pragma once
// The check of a finished task's output: a source that ends early (cut off, damaged) lets the
// engine's run complete normally with a short output, which must not count as converted.
//
// Threads: any; each call opens its own probe.
#include <cstdint>
#include <string>

// Length the output should have, in microseconds: the source's from the trim start on, at most
// the trim length (0 = none). -1 when neither the source's length nor a trim length is known.
int64_t ExpectedOutputUs(int64_t sourceUs, int64_t trimStartUs, int64_t trimLengthUs);

// "" when the output reads and lasts at least the expected length less max(1 s, 2 %); else the
// reason, "the output is incomplete (N s of M s)", followed by the source's error when the run
// met one (it likely ended the source early) or by why the output cannot be read.
// How long the file at path lasts, in microseconds; -1 when it cannot be read.
int64_t OutputDurationUs(const std::string& path);

std::string CheckOutputComplete(const std::string& path, int64_t expectedUs, const std::string& sourceError);
