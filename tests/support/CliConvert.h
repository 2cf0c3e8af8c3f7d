// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One file through "quillmar-cli convert" with a fresh copy of the shipped settings.
#include <functional>
#include <string>

class TIniStore;

namespace testmedia {

struct TCliConverted {
    int exitCode = -1;
    std::string log;     // stdout and stderr
    std::string output;  // path of the one output; empty when there is not exactly one
};

// Converts `source` to format `code`; `adjust` may change the settings copy first.
// extraArgs: further options of convert, already quoted for the shell.
TCliConverted ConvertWithShippedSettings(const std::string& source, int code,
                                         const std::function<void(TIniStore&)>& adjust = {},
                                         const std::string& extraArgs = "");

}  // namespace testmedia
