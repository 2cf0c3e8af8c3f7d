// SPDX-License-Identifier: GPL-3.0-or-later
// The commands module's entry point: the commands it registered (convert, formats, play).
#include "cli/CliCommand.h"

extern "C" __attribute__((visibility("default"))) const std::vector<CliCommand>* QuillmarCliModuleCommands() {
    return &CliCommands();
}
