// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PassedOptions.h"

#include <filesystem>
#include <system_error>

#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/ParameterLists.h"
#include "cli/ConvertJobOptions.h"

// Resolves the path against the current folder and removes "." and ".." steps lexically, without
// touching the file system: "a/../b/" run from /w gives "/w/b".
std::string AbsolutePath(const std::string& path) {
    std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    // The root "/" is kept whole; any other trailing separator is dropped.
    if (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return absolute;
}

bool IsPassedOption(const std::string& name) {
    return TConvertJobOptions::Takes(name) || name == "--format" || name == "--settings";
}

bool TakePassedOption(const std::string& name, const std::string& value, std::vector<std::string>& out, std::string& error) {
    if (name == "--format" && (!IsIntegerText(value) || !FindFormatByCode(IntegerOfText(value)).has_value())) {
        error = "unknown format code " + value + " (see quillmar-cli formats)";
        return false;
    }
    // A throwaway options object serves only to validate the value; the value itself is what goes
    // to out.
    TConvertJobOptions check;
    if (TConvertJobOptions::Takes(name) && !check.Parse(name, value, error)) return false;
    const bool namesFile = name == "--settings" || name == "--image";
    // Only --settings and --image name files and are made absolute; an empty value is passed on
    // unchanged.
    out.insert(out.end(), {name, namesFile && !value.empty() ? AbsolutePath(value) : value});
    return true;
}

bool ParseCount(const std::string& option, const std::string& value, int& count, std::string& error) {
    if (!IsIntegerText(value) || IntegerOfText(value) < 1) {
        error = option + " needs a whole number of 1 or more";
        return false;
    }
    count = IntegerOfText(value);
    return true;
}

std::string FormatFileProblem() {
    const std::string path = LocateFormatFile(ProgramFolder());
    // The error_code overload keeps a missing or unreadable path from throwing; only a regular
    // file counts as present.
    if (std::error_code ec; std::filesystem::is_regular_file(path, ec)) return "";
    return "the format file \"" + path + "\" is missing, so no format can be made as it should; reinstall Quillmar or "
           "run the quillmar-cli that came with it";
}
