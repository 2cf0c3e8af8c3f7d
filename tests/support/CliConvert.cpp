// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliConvert.h"

#include <filesystem>

#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace testmedia {

// Each call gets its own TempDir, so settings.ini and out/ never clash between calls, and the
// result carries the CLI's exit status and its merged stdout and stderr whatever happened.
TCliConverted ConvertWithShippedSettings(const std::string& source, int code,
                                         const std::function<void(TIniStore&)>& adjust,
                                         const std::string& extraArgs) {
    const std::string dir = TempDir();
    const std::string settings = dir + "/settings.ini";
    // The shipped settings file is looked up from the folder that holds the CLI binary, and adjust
    // edits only this copy before the CLI starts.
    fs::copy_file(ShippedSettingsFile(fs::path(CliPath()).parent_path().string()), settings);
    if (adjust) {
        TIniStore store(settings);
        adjust(store);
    }
    fs::create_directories(dir + "/out");
    TCliConverted c;
    c.exitCode = Run(Quote(CliPath()) + " convert --format " + std::to_string(code) + " --settings " + Quote(settings) +
                         " --output-dir " + Quote(dir + "/out") + " " + extraArgs + " " + Quote(source),
                     &c.log, true);
    const auto entries = FolderEntries(dir + "/out");
    // With zero or several outputs, output stays empty so tests can tell that case apart.
    if (entries.size() == 1) c.output = dir + "/out/" + entries[0];
    return c;
}

}  // namespace testmedia
