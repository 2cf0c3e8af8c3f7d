// SPDX-License-Identifier: GPL-3.0-or-later
// quillmar-cli check --format CODE FILE...: reads each converted file back and prints one line per
// rule of the format's target row the file breaks ("FILE: rule"). Exit 0 when every file meets
// its row, 1 when any breaks one or cannot be read, 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/FormatTargets.h"
#include "app/FormatVerifier.h"
#include "base/FFmpegLoader.h"
#include "cli/CliCommand.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: quillmar-cli check --format CODE FILE...\n");
    return 2;
}

int RunCheck(const std::vector<std::string>& args) {
    int code = -1;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size()) {
            try {
                size_t used = 0;
                code = std::stoi(args[++i], &used);
                if (used != args[i].size()) return Usage();
            } catch (const std::exception&) {
                return Usage();
            }
        } else {
            files.push_back(args[i]);
        }
    }
    if (code < 0 || files.empty()) return Usage();
    if (!FormatTargetOf(code)) {
        std::fprintf(stderr, "quillmar-cli check: no format has the code %d (quillmar-cli formats lists them)\n", code);
        return 2;
    }
    std::string error;
    if (!LoadLibraries("", EngineLibraries(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int failed = 0;
    for (const std::string& file : files) {
        const std::vector<std::string> broken = VerifyOutput(code, file);
        for (const std::string& rule : broken) std::printf("%s: %s\n", file.c_str(), rule.c_str());
        if (!broken.empty()) ++failed;
    }
    std::fflush(stdout);
    return failed > 0 ? 1 : 0;
}

CliRegistrar reg("check",
                 "check --format CODE FILE...  read converted files back against what the format's device\n"
                 "                             takes; one line per broken rule, exit 1 when any",
                 RunCheck);

}  // namespace
