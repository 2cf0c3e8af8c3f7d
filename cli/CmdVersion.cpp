// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "Version.h"
#include "cli/CliCommand.h"

namespace {
// Registers the "version" command; its handler ignores its arguments, prints the version line and
// exits with status 0.
CliRegistrar reg("version", "version                      print the program's version", [](const auto&) {
    std::printf("quillmar-cli %s\n", QUILLMAR_VERSION_TEXT);
    return 0;
});
}  // namespace
