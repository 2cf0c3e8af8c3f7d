// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small facilities shared by the engine, the probe and the player.
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>

// The process-wide codec lock: held around opening and closing our own codec contexts. Reading an
// input's stream information goes without it (the libraries lock their codec set-up themselves).
std::mutex& CodecLock();

// "name: text" for a library error code (AVERROR), with the texts users know for the common codes.
std::string LibraryErrorText(const std::string& name, int code);
// The text alone, without the name.
std::string LibraryErrorMessage(int code);

// Codes of our own, in the libraries' tag form, for local sources that are not files to read:
// opening or reading them would wait for another program (UnicodeProtocol.h).
constexpr int OwnErrorTag(char a, char b, char c, char d) {
    return -static_cast<int>(static_cast<unsigned>(a) | static_cast<unsigned>(b) << 8 | static_cast<unsigned>(c) << 16 |
                             static_cast<unsigned>(d) << 24);
}
inline constexpr int kErrorNamedPipe = OwnErrorTag('Q', 'F', 'I', 'F');
inline constexpr int kErrorSocket = OwnErrorTag('Q', 'S', 'O', 'K');
inline constexpr int kErrorCharDevice = OwnErrorTag('Q', 'C', 'H', 'R');

// "HH:MM:SS.mmm" for a time in microseconds; "N/A" for kNoTimestamp. Hours are not wrapped.
std::string MediaTimeText(int64_t microseconds);

// printf into a std::string, of any length.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
