// SPDX-License-Identifier: GPL-3.0-or-later
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/CliCommand.h"

namespace {
constexpr const char* kModule = "quillmar-cli-commands.so";

// Beside the program in a build tree; in QUILLMAR_MODULE_DIR (lib/<multiarch>/quillmar) of an
// installation.
std::vector<std::filesystem::path> ModuleCandidates() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path dir = exe.parent_path();
    return {dir / kModule, dir.parent_path() / QUILLMAR_MODULE_DIR / kModule};
}

// Adds the commands module's commands once. False, with the reason in `error`, when it cannot be loaded.
bool LoadModule(std::string& error) {
    static bool loaded = false;
    static std::string lastError;
    if (loaded || !lastError.empty()) {
        error = lastError;
        return loaded;
    }
    for (const std::filesystem::path& path : ModuleCandidates()) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        // Global: the library loader looks up the linked SDL and FFmpeg functions in the process's
        // scope. The module itself exports nothing but its entry point. It stays loaded until exit.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!module) {
            lastError = dlerror();
            break;
        }
        using Entry = const std::vector<CliCommand>* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(module, "QuillmarCliModuleCommands"));
        if (!entry) {
            lastError = path.string() + ": not a quillmar-cli module";
            break;
        }
        const std::vector<CliCommand>& theirs = *entry();
        CliCommands().insert(CliCommands().end(), theirs.begin(), theirs.end());
        loaded = true;
        return true;
    }
    if (lastError.empty())
        lastError = std::string(kModule) + " is neither beside the program nor in ../" QUILLMAR_MODULE_DIR;
    error = lastError;
    return false;
}

// One command's usage lines, realigned: each line is "SYNOPSIS  DESCRIPTION" (two blanks or more
// apart) or, indented, the description going on; descriptions start in one column, and a synopsis
// too long for it has its description on the next line.
void PrintCommandUsage(FILE* to, const std::string& usage, size_t column) {
    size_t start = 0;
    while (start <= usage.size()) {
        size_t end = usage.find('\n', start);
        if (end == std::string::npos) end = usage.size();
        const std::string line = usage.substr(start, end - start);
        start = end + 1;
        const size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos) continue;
        if (text >= 8) {  // the description going on
            std::fprintf(to, "%*s%s\n", static_cast<int>(column), "", line.c_str() + text);
            continue;
        }
        const size_t gap = line.find("  ", text);
        const std::string synopsis = line.substr(text, gap == std::string::npos ? std::string::npos : gap - text);
        const size_t described = gap == std::string::npos ? std::string::npos : line.find_first_not_of(' ', gap);
        if (described == std::string::npos) {
            std::fprintf(to, "  %s\n", synopsis.c_str());
        } else if (2 + synopsis.size() + 2 <= column) {
            std::fprintf(to, "  %-*s%s\n", static_cast<int>(column - 2), synopsis.c_str(), line.c_str() + described);
        } else {
            std::fprintf(to, "  %s\n%*s%s\n", synopsis.c_str(), static_cast<int>(column), "", line.c_str() + described);
        }
    }
}

void PrintUsage(FILE* to) {
    std::string error;
    LoadModule(error);
    std::fprintf(to, "usage: quillmar-cli COMMAND [ARGS...]\n\ncommands:\n");
    auto commands = CliCommands();
    commands.push_back({"help", "help                         print this list of commands", nullptr});
    std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.name < b.name; });
    constexpr size_t kDescriptionColumn = 31;
    for (const CliCommand& c : commands) PrintCommandUsage(to, c.usage, kDescriptionColumn);
    if (!error.empty()) std::fprintf(to, "\n(check, convert, formats and play are missing: %s)\n", error.c_str());
}

const CliCommand* FindCommand(const std::string& name) {
    for (const CliCommand& c : CliCommands())
        if (c.name == name) return &c;
    return nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintUsage(stdout);
        return 0;
    }
    const CliCommand* command = FindCommand(name);
    if (!command) {
        std::string error;
        if (LoadModule(error)) {
            command = FindCommand(name);
        } else if (name == "check" || name == "convert" || name == "formats" || name == "play") {
            std::fprintf(stderr, "quillmar-cli %s: cannot load the commands module: %s (reinstall Quillmar)\n",
                         name.c_str(), error.c_str());
            return 1;
        }
    }
    if (!command) {
        std::fprintf(stderr, "quillmar-cli: unknown command \"%s\"\n", name.c_str());
        PrintUsage(stderr);
        return 2;
    }
    try {
        return command->run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmar-cli %s: %s\n", name.c_str(), e.what());
        return 1;
    }
}
