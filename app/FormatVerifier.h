// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a converted file back and says, rule by rule, where it fails its format's row of the
// target table (FormatTargets.h): container, codecs, H.264 profile and level, picture size and
// rate, bit rate, pixel format, B-pictures, colour tags, and the sound's codec, channels and rate.
// A missing stream is no fault (the source may have lacked it); attached pictures (cover art) are
// not judged.
//
// Any thread; opens the file with libavformat for the call only.
#include <string>
#include <vector>

// How far the measured video bit rate may pass the row's ceiling: short files are dominated by
// their first key picture, which a device's buffer absorbs.
inline constexpr double kBitRateTolerance = 1.2;

// One text per broken rule, empty when the file meets the row. A file that cannot be read, or a
// code without a row, gives one text saying so.
std::vector<std::string> VerifyOutput(int code, const std::string& fileName);
