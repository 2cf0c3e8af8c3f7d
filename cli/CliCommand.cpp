// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCommand.h"

// Built on first use, so registrars in other files' static initialisers can append to it whatever
// their order.
std::vector<CliCommand>& CliCommands() {
    static std::vector<CliCommand> commands;
    return commands;
}
