// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check of a finished task's output: a source that ends early (cut off, damaged) lets the
// engine's run complete normally with a short output, which must not count as converted.
// Lengths are what the files really hold: a container's length guessed from its bit rate (ADTS
// AAC, MP3 without a frame count) is far off for sound with pauses, so such a file is measured by
// its packets instead.
//
// Threads: any; each call opens its own probe.
#include <cstdint>
#include <string>

// Length the output should have, in microseconds: the source's from the trim start on, at most
// the trim length (0 = none). -1 when neither the source's length nor a trim length is known.
int64_t ExpectedOutputUs(int64_t sourceUs, int64_t trimStartUs, int64_t trimLengthUs);

// What one task's output should hold.
struct TExpectedOutput {
    std::string source;         // the source's path ("": only sourceUs is known)
    int64_t sourceUs = -1;      // the source's length as probed when the task was queued; -1 unknown
    int64_t trimStartUs = -1;   // -1 or 0: from the start
    int64_t trimLengthUs = 0;   // 0: to the end
    int64_t Us() const { return ExpectedOutputUs(sourceUs, trimStartUs, trimLengthUs); }
};

// How long the file at path lasts, in microseconds; -1 when it cannot be read.
int64_t OutputDurationUs(const std::string& path);

// "" when the output reads and lasts at least the expected length less max(1 s, 2 %); else the
// reason, "the output is incomplete (N s of M s)", followed by the source's error when the run
// met one (it likely ended the source early) or by why the output cannot be read. A source whose
// probed length was a guess is measured before its output is called short.
std::string CheckOutputComplete(const std::string& path, const TExpectedOutput& expected,
                                const std::string& sourceError);
std::string CheckOutputComplete(const std::string& path, int64_t expectedUs, const std::string& sourceError);
