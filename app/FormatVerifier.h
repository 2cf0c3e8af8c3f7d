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

// The video bit rate is judged as a device's decoder takes it in: through a buffer of this many
// seconds at the row's ceiling, filled at that rate and starting full, which no picture may
// empty. Over a long file the average stays at the ceiling; a short one may start above it.
inline constexpr double kDeviceBufferSeconds = 1.0;

// One text per broken rule, empty when the file meets the row. A file that cannot be read, or a
// code without a row, gives one text saying so.
std::vector<std::string> VerifyOutput(int code, const std::string& fileName);
