// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: a scratch folder of their own, bytes to a file, a quiet log, and
// the media libraries bound once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/FFmpegLoader.h"
#include "base/FFmpegLogger.h"

extern "C" {
#include <libavutil/log.h>
}

namespace fuzz {

// A folder for this process's files, emptied of nothing: each target reuses its few names.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        const auto p = std::filesystem::temp_directory_path() / ("quillmar-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return dir;
}

inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return path;
}

// Binds the libraries and silences their log and ours: messages are not what is fuzzed.
inline void QuietMediaLibraries() {
    static const bool done = [] {
        std::string error;
        LoadLibraries("", EngineLibraries(), error);
        TFFLogger::Instance().SetLogLevel(llQuiet);
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)done;
}

// Splits the input at NUL bytes into at most `max` fields.
inline std::vector<std::string> Fields(const uint8_t* data, size_t size, size_t max) {
    std::vector<std::string> out;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && out.size() < max) {
        const size_t nul = rest.find('\0');
        out.emplace_back(rest.substr(0, nul));
        rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
    }
    return out;
}

}  // namespace fuzz
