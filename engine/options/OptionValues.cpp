// SPDX-License-Identifier: GPL-3.0-or-later
// The value conventions of the option handlers, the presets and the typed setters.
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <limits>

#include "base/FFUtils.h"
#include "base/Types.h"
#include "engine/options/OptionHandlers.h"

extern "C" {
#include <libavutil/parseutils.h>
}

namespace {
// Parse failures in this file end here as an FFmpegException. Because it is noreturn, the lambda
// in ParseIntValue can end in its catch block without a return.
[[noreturn]] void Fail(const std::string& message) { throw FFmpegException(message); }
}  // namespace

// Uses the executable's folder, read through the /proc/self/exe link, and falls back to the
// working directory when the link fails or the folder is not writable. A non-empty result ends in
// '/'.
std::string VStatsFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string folder = ec ? std::string() : exe.parent_path().string();
    if (folder.empty() || access(folder.c_str(), W_OK) != 0) folder = std::filesystem::current_path(ec).string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string TrimBlanks(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Parses as 64-bit, then narrows: "3000000000" passes ParseInt64Value but exceeds INT_MAX and gets
// the same message.
int ParseIntValue(const std::string& value) {
    const int64_t v = [&] {
        try {
            return ParseInt64Value(value);
        } catch (const FFmpegException&) {
            Fail(Format("'%s' is not a valid integer value", value.c_str()));
        }
    }();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail(Format("'%s' is not a valid integer value", value.c_str()));
    return static_cast<int>(v);
}

int64_t ParseInt64Value(const std::string& value) {
    const std::string t = TrimBlanks(value);
    // Decimal digits with an optional sign, nothing after them.
    const char* b = t.c_str() + (!t.empty() && t[0] == '+');
    const char* e = t.c_str() + t.size();
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(b, e, v);
    if (t.empty() || ec != std::errc() || end != e || (b != t.c_str() && *b == '-'))
        Fail(Format("'%s' is not a valid integer value", value.c_str()));
    return v;
}

double ParseFloatValue(const std::string& value) {
    const std::string t = TrimBlanks(value);
    // Plain decimal notation, read the same in every locale; "inf", "nan" and hexadecimal are refused.
    const char* b = t.c_str() + (!t.empty() && t[0] == '+');
    const char* e = t.c_str() + t.size();
    double v = 0.0;
    const auto [end, ec] = std::from_chars(b, e, v, std::chars_format::general);
    // This character set keeps digits, signs, the point and exponents, so "1.5e3" gives 1500 while
    // "infinity" fails.
    const bool plain = t.find_first_not_of("+-.0123456789eE") == std::string::npos;
    if (t.empty() || !plain || ec != std::errc() || end != e || (b != t.c_str() && *b == '-'))
        Fail(Format("'%s' is not a valid floating point value", value.c_str()));
    return v;
}

// With the duration flag, av_parse_time reads "90" and "1:30" alike as 90000000 microseconds.
int64_t ParseDurationValue(const std::string& name, const std::string& value) {
    int64_t us = 0;
    if (av_parse_time(&us, value.c_str(), 1) < 0)
        Fail(Format("Invalid %s specification for %s: %s", "duration", name.c_str(), value.c_str()));
    return us;
}

int64_t ParseDateValue(const std::string& name, const std::string& value) {
    int64_t us = 0;
    if (av_parse_time(&us, value.c_str(), 0) < 0)
        Fail(Format("Invalid %s specification for %s: %s", "date", name.c_str(), value.c_str()));
    return us;
}
