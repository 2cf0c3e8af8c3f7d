// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file that holds no choices for the chosen format (section gone, damaged header,
// foreign encoding, odd line ends, empty file) converts with the format's shipped defaults,
// picture and sound, instead of with every list read as absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/FormatCatalogue.h"
#include "app/FormatChoices.h"
#include "app/IniStore.h"
#include "app/ParameterLists.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;
using testmedia::Quote;

namespace {

std::string DataFile(const char* name) { return testmedia::SourceDataFile(name); }

// Records every message it is shown and answers no to every question, so the test can check
// afterwards that the fallback to defaults showed nothing.
class TSilentPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowMessageBox(const std::string&, const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
    std::vector<std::string> messages;
};

// Replaces every occurrence, resuming the search after the inserted text so that a replacement
// containing `from` is not replaced again; for example, "a\nb\n" with "\n" to "\r" gives "a\rb\r".
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t i = text.find(from); i != std::string::npos; i = text.find(from, i + to.size()))
        text.replace(i, from.size(), to);
    return text;
}

// Puts the little-endian byte order mark first and a zero byte after each char, which is UTF-16LE
// for ASCII text.
std::string Utf16(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) out += std::string(1, c) + '\0';
    return out;
}

// The shipped settings damaged in the ways that lose format 0's section.
struct TDamage {
    const char* name;
    std::string (*apply)(const std::string& shipped);
};
// Each damage rewrites the shipped file's text; "cr_only" first turns CRLF into LF so that each
// line end becomes one CR, not two.
const TDamage kDamages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"utf16", [](const std::string& s) { return Utf16(s); }},
    {"cr_only", [](const std::string& s) { return Replace(Replace(s, "\r\n", "\n"), "\n", "\r"); }},
    {"broken_header", [](const std::string& s) { return Replace(s, "[formatInfo0]", "[formatInfo0"); }},
    {"section_gone",
     [](const std::string& s) {
         // Cuts from format 0's header up to the next "[formatInfo" header, so the shipped file
         // must hold a later format section.
         const size_t from = s.find("[formatInfo0]"), to = s.find("[formatInfo", from + 1);
         return s.substr(0, from) + s.substr(to);
     }},
};

TEST(DamagedSettings, FormatChoicesFallBackToTheShippedDefaults) {
    const TIniStore formats(DataFile("quillmarformat.ini"));
    const TIniStore shipped(DataFile("quillmar.ini"));
    const std::string section = FormatSection(0);
    const std::string dir = testmedia::TempDir();
    for (const TDamage& d : kDamages) {
        SCOPED_TRACE(d.name);
        const std::string path = dir + "/" + d.name + ".ini";
        testmedia::WriteFile(path, d.apply(testmedia::ReadFile(DataFile("quillmar.ini"))));
        // Snapshot of the damaged file, compared at the end to prove the fallback never writes to
        // the user's settings.
        const std::string before = testmedia::ReadFile(path);
        TSilentPrompt prompt;
        // Outlives the block so that, after the choices are destroyed, the test can check that the
        // store they used was removed.
        std::string scratch;
        {
            const TIniStore settings(path);
            const TFormatChoices choices(formats, settings, prompt, 0);
            ASSERT_TRUE(choices.FromDefaults());
            scratch = choices.Store().Path();
            for (const auto& [key, value] : shipped.ReadSectionValues(section))
                EXPECT_EQ(choices.Store().ReadString(section, key, "<none>"), value) << key;
        }
        EXPECT_TRUE(prompt.messages.empty());
        EXPECT_FALSE(fs::exists(scratch)) << "the stand-in stays behind";
        EXPECT_EQ(testmedia::ReadFile(path), before) << "the settings file was written";
    }

    // Keys the section still has win over the defaults; a section with choices is read as it is.
    const std::string partial = dir + "/partial.ini";
    // Format 0's section holding a single key still counts as missing choices, so the defaults are
    // merged beneath it.
    testmedia::WriteFile(partial, "[formatInfo0]\nparaZoom=pan\n");
    TSilentPrompt prompt;
    {
        const TIniStore settings(partial);
        const TFormatChoices choices(formats, settings, prompt, 0);
        EXPECT_TRUE(choices.FromDefaults());
        EXPECT_EQ(choices.Store().ReadString(section, "paraZoom", ""), "pan");
        // Absent from the partial file, so this value can only come from the shipped defaults.
        EXPECT_EQ(choices.Store().ReadString(section, "paraVideoEncoder", ""), "mpeg4");
    }
    const TIniStore intact(DataFile("quillmar.ini"));
    const TFormatChoices choices(formats, intact, prompt, 0);
    EXPECT_FALSE(choices.FromDefaults());
    EXPECT_EQ(&choices.Store(), &intact);
}

TEST(DamagedSettings, ConvertKeepsPictureAndSound) {
    const std::string dir = testmedia::TempDir();
    for (const TDamage& d : kDamages) {
        SCOPED_TRACE(d.name);
        const std::string settings = dir + "/" + d.name + ".ini";
        testmedia::WriteFile(settings, d.apply(testmedia::ReadFile(DataFile("quillmar.ini"))));
        const std::string out = dir + "/out-" + d.name;
        std::string log;
        ASSERT_EQ(testmedia::Run(Quote(testmedia::CliPath()) + " convert --format 0 --settings " + Quote(settings) +
                                     " --output-dir " + Quote(out) + " " + Quote(testmedia::Fixture("short.mp4")),
                                 &log, true),
                  0)
            << log;
        std::string streams;
        EXPECT_EQ(testmedia::Run("ffprobe -v error -show_entries stream=codec_name,width -of csv=p=0 " +
                                     Quote(out + "/short_(new).mp4"),
                                 &streams),
                  0);
        // One CSV line per stream: the MPEG-4 picture is 320 wide and the AAC sound has no width,
        // hence the bare "aac".
        EXPECT_EQ(streams, "mpeg4,320\naac\n");
    }
}

}  // namespace
