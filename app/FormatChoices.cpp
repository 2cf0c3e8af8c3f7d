// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormatChoices.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "app/FormatCatalogue.h"
#include "app/IniStore.h"
#include "app/ParameterLists.h"

namespace {
// Every format's defaults store a sound encoder, so a section without one holds no choices.
constexpr const char* kChoiceKey = "paraAudioEncoder";
}  // namespace

TFormatChoices::TFormatChoices(const TIniStore& formatFile, const TIniStore& settings, IUserPrompt& prompt, int code)
    : settings_(settings) {
    const std::string section = FormatSection(code);
    if (settings.ValueExists(section, kChoiceKey) || !formatFile.SectionExists(section)) return;
    std::string path = (std::filesystem::temp_directory_path() / "quillmar-choices-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) return;
    close(fd);
    scratch_ = std::make_unique<TIniStore>(path);
    try {
        StoreFormatDefaults(formatFile, *scratch_, prompt, code);
        // New jobs start in letterbox zoom, as in the shipped settings.
        scratch_->WriteString(section, "paraZoom", "lbox");
        for (const auto& [key, value] : settings.ReadSectionValues(section)) scratch_->WriteString(section, key, value);
    } catch (...) {
        std::filesystem::remove(path);
        throw;
    }
}

TFormatChoices::~TFormatChoices() {
    if (!scratch_) return;
    std::error_code ec;
    std::filesystem::remove(scratch_->Path(), ec);
}

const TIniStore& TFormatChoices::Store() const { return scratch_ ? *scratch_ : settings_; }
