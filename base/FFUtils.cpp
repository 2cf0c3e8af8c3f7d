// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FFUtils.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/Types.h"

extern "C" {
#include <libavutil/error.h>
}

// Built on the first call. Every caller after that gets the same process-wide mutex, and C++ makes
// that first construction safe across threads.
std::mutex& CodecLock() {
    static std::mutex lock;
    return lock;
}

// Measures the text first on a copy of args, because a va_list that vsnprintf has used cannot be
// read again. It then prints into a buffer of n + 1 bytes, leaving room for the terminator. When n
// is 0 (empty text) or negative (a formatting error), it returns an empty string.
std::string VFormat(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    return out;
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = VFormat(fmt, args);
    va_end(args);
    return out;
}

// Several codes share a text, such as AVERROR(EINVAL) and AVERROR_INVALIDDATA. The three own tags
// from FFUtils.h get their own sentence here, because av_strerror knows nothing of them.
std::string LibraryErrorMessage(int code) {
    switch (code) {
        case AVERROR_PATCHWELCOME: return "Not yet implemented in FFmpeg";
        case AVERROR(EPROTONOSUPPORT):
        case AVERROR_PROTOCOL_NOT_FOUND: return "Unsupported network protocol";
        case AVERROR(EILSEQ): return "Unknown format";
        case AVERROR(EDOM): return "Number syntax expected in filename";
        case AVERROR(EPIPE):
        case AVERROR_EOF: return "End of file";
        case AVERROR(EINVAL):
        case AVERROR_INVALIDDATA: return "Invalid data found when processing input";
        case AVERROR(ENOMEM): return "Not enough memory";
        case AVERROR(EIO): return "I/O error";
        case AVERROR(ENOENT): return "No such file or directory";
        case kErrorNamedPipe:
        case kErrorSocket:
        case kErrorCharDevice: {
            // For example, kErrorSocket gives "not a file but a socket, which would wait for
            // another program; ...".
            const char* kind = code == kErrorNamedPipe ? "a named pipe (FIFO)" : code == kErrorSocket ? "a socket" : "a character device";
            return std::string("not a file but ") + kind +
                   ", which would wait for another program; only regular files and block devices are read";
        }
        default: {
            // Every other code by the library's own text ("Is a directory"); it says "Error number
            // %d occurred" for a code it does not know.
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(code, text, sizeof text);
            return text;
        }
    }
}

std::string LibraryErrorText(const std::string& name, int code) { return name + ": " + LibraryErrorMessage(code); }

std::string MediaTimeText(int64_t us) {
    if (us == kNoTimestamp) return "N/A";
    const bool negative = us < 0;
    // Negates in unsigned arithmetic, so INT64_MIN does not overflow. Example: -83456789 gives v
    // 83456789 and ms 83456, printed as "-00:01:23.456". Part-milliseconds are cut toward zero.
    const uint64_t v = negative ? 0 - static_cast<uint64_t>(us) : static_cast<uint64_t>(us);
    const uint64_t ms = v / 1000;
    return Format("%s%.2llu:%.2llu:%.2llu.%.3llu", negative ? "-" : "", static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60), static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
}
