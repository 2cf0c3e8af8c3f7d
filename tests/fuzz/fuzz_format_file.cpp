// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the format file: loading a format's boxes, storing its defaults, reading the
// stored choices back and building a conversion's options from them must work or fail with the
// documented conversion error.
#include <filesystem>

#include "app/ConversionOptions.h"
#include "app/FormatCatalogue.h"
#include "app/FormatChoices.h"
#include "app/IniStore.h"
#include "app/JobRecord.h"
#include "app/ParameterLists.h"
#include "engine/EngineRecords.h"
#include "fuzz/FuzzSupport.h"
#include "support/SilentUi.h"

namespace {

// Format codes the file has sections for (at most three), or the first catalogue format.
std::vector<int> CodesIn(const TIniStore& formatFile) {
    std::vector<int> codes;
    for (const std::string& section : formatFile.ReadSections()) {
        if (codes.size() == 3) break;
        if (section.size() > 10 && section.compare(0, 10, "formatInfo") == 0) {
            const std::optional<int> code = IniParseInteger(section.substr(10));
            if (code && *code >= 0 && *code < 100000) codes.push_back(*code);
        }
    }
    if (codes.empty()) codes.push_back(AllFormats().front().code);
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TIniStore formatFile(fuzz::WriteScratch("quillmarformat.ini", data, size));
    const std::string settingsPath = fuzz::ScratchDir() + "/quillmar.ini";
    std::filesystem::remove(settingsPath);
    TIniStore settings(settingsPath);
    testmedia::TSilentPrompt prompt;
    for (const int code : CodesIn(formatFile)) {
        try {
            TParameterPanel panel;
            LoadFormat(panel, formatFile, settings, code);
            StoreFormatDefaults(formatFile, settings, prompt, code);
            LoadFormat(panel, formatFile, settings, code);
            settings.EraseSection(FormatSection(code));
            const TFormatChoices choices(formatFile, settings, prompt, code);
            TlvFilesRecord job;
            job.Zoom = "lbox";
            TSourceFacts facts;
            facts.HasVideo = true;
            facts.Width = 320;
            facts.Height = 240;
            TInputOptions in;
            InitInputOptions(in);
            TOutputOptions out;
            InitOutputOptions(out);
            BuildConversionOptions(job, code, out, facts, in, formatFile, choices.Store(), prompt);
        } catch (const EConvertError&) {
            // a volume item that is not a number, or crop margins that leave no picture
        }
    }
    return 0;
}
