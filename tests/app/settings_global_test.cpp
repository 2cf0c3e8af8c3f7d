// SPDX-License-Identifier: GPL-3.0-or-later
// The application-wide object, file locations, version text, settings rules and the message
// rule of the unhandled-exception handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Version.h"
#include "app/GlobalUnit.h"
#include "base/Types.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

using testmedia::FolderEntries;
using testmedia::ReadFile;
using testmedia::WriteFile;




// Sets an environment variable for one scope (nullptr: unset) and puts the old value back.
class ScopedEnv {
public:
    // Records the variable's previous value before changing it; a null value unsets the variable,
    // and the 1 passed to setenv overwrites a value already set.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The text is copied into a string at once, because the pointer getenv returns need not
        // stay valid after the setenv or unsetenv that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Puts back the recorded value, or unsets the variable when it had none on entry, so each test
    // leaves the environment as it found it; nested scopes undo in reverse order.
    ~ScopedEnv() { old_ ? ::setenv(name_.c_str(), old_->c_str(), 1) : ::unsetenv(name_.c_str()); }

private:
    std::string name_;
    // Empty when the variable was not set on entry.
    std::optional<std::string> old_;
};

// Rows run in order on one object through member pointers, so each row starts from whatever
// earlier accepted rows of its field stored; for example, the three refused SettingsFile values
// leave the starting path in place until "/a/b" replaces it.
TEST(GlobalObject, SettersIgnoreValuesThatCannotBeMeant) {
    TGlobalObject g(testmedia::TempDir());
    using Getter = const std::string& (TGlobalObject::*)() const;
    using Setter = void (TGlobalObject::*)(const std::string&);
    // One setter call: the field name for the trace, its getter and setter, the value offered, and
    // whether the setter must keep it.
    struct Case {
        const char* field;
        Getter get;
        Setter set;
        const char* value;
        bool taken;
    } cases[] = {
        {"HelpUrl", &TGlobalObject::HelpUrl, &TGlobalObject::SetHelpUrl, "", false},
        {"HelpUrl", &TGlobalObject::HelpUrl, &TGlobalObject::SetHelpUrl, "h", true},
        {"ProductTitle", &TGlobalObject::ProductTitle, &TGlobalObject::SetProductTitle, "", false},
        {"ProductTitle", &TGlobalObject::ProductTitle, &TGlobalObject::SetProductTitle, "Q", true},
        {"VersionText", &TGlobalObject::VersionText, &TGlobalObject::SetVersionText, "", false},
        {"VersionText", &TGlobalObject::VersionText, &TGlobalObject::SetVersionText, " 2 ", true},
        {"WebSiteUrl", &TGlobalObject::WebSiteUrl, &TGlobalObject::SetWebSiteUrl, "", false},
        {"WebSiteUrl", &TGlobalObject::WebSiteUrl, &TGlobalObject::SetWebSiteUrl, "w", true},
        {"SettingsFile", &TGlobalObject::SettingsFile, &TGlobalObject::SetSettingsFile, "", false},
        {"SettingsFile", &TGlobalObject::SettingsFile, &TGlobalObject::SetSettingsFile, "/a/", false},
        {"SettingsFile", &TGlobalObject::SettingsFile, &TGlobalObject::SetSettingsFile, "/é/", false},  // 3 characters, 4 bytes
        {"SettingsFile", &TGlobalObject::SettingsFile, &TGlobalObject::SetSettingsFile, "/a/b", true},
        {"FormatFile", &TGlobalObject::FormatFile, &TGlobalObject::SetFormatFile, "a.i", false},
        {"FormatFile", &TGlobalObject::FormatFile, &TGlobalObject::SetFormatFile, "a.in", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.value + "\"");
        const std::string before = (g.*c.get)();
        // If the offered value equalled the current one, a refusal would look like acceptance, so
        // every row must offer something new.
        ASSERT_NE(before, c.value);
        (g.*c.set)(c.value);
        EXPECT_EQ((g.*c.get)(), c.taken ? std::string(c.value) : before);
    }
}

TEST(GlobalObject, StartUpValuesAndCaption) {
    const std::string prefix = testmedia::TempDir();
    const std::string bin = prefix + "/bin";
    fs::create_directories(bin);

    // Points the per-user configuration into the temporary prefix, so the expected path is known
    // and the real user's configuration is never touched.
    ScopedEnv config("XDG_CONFIG_HOME", (prefix + "/config").c_str());
    TGlobalObject g(bin);  // no trailing '/' given
    // Installed in a writable bin folder (a user's prefix, or any prefix for root): the settings
    // are still the user's own.
    EXPECT_EQ(g.SettingsFile(), prefix + "/config/quillmar/quillmar.ini");
    // With no format file in bin yet, the format file is looked for in share/quillmar next to the
    // bin folder.
    EXPECT_EQ(g.FormatFile(), prefix + "/share/quillmar/quillmarformat.ini");
    EXPECT_EQ(g.ProductTitle(), "Quillmar");
    EXPECT_FALSE(g.HelpUrl().empty());
    EXPECT_FALSE(g.WebSiteUrl().empty());
    // Before any version text is set, the caption uses " ver 1.60 ". The caption is the product
    // title followed directly by the version text, which carries its own spaces on both sides.
    EXPECT_EQ(MainWindowCaption(g), "Quillmar ver 1.60 ");

    g.SetVersionText(GetFileVersionText());
    EXPECT_EQ(MainWindowCaption(g), std::string("Quillmar ") + QUILLMAR_VERSION_TEXT + " ");

    WriteFile(bin + "/quillmarformat.ini", "[formatInfo1]\n");
    // A format file beside the program takes precedence over the share folder, and a folder given
    // with a trailing '/' works the same as one without.
    EXPECT_EQ(TGlobalObject(bin + "/").FormatFile(), bin + "/quillmarformat.ini");

    // The default constructor finds the folder of this very test program.
    EXPECT_EQ(ProgramFolder(), fs::canonical("/proc/self/exe").parent_path().string() + "/");
    // ProgramFolder resolves /proc/self/exe and ends in '/'. The default constructor's settings
    // path follows from that folder through LocateSettingsFile.
    EXPECT_EQ(TGlobalObject().SettingsFile(), LocateSettingsFile(ProgramFolder()));
}

TEST(GlobalObject, VersionTextFromFourParts) {
    // Each of the four parts is printed in full and joined by dots, with one space before and
    // after. Called without arguments, it uses the build's version text, padded the same way.
    EXPECT_EQ(GetFileVersionText(1, 2, 3, 4), " 1.2.3.4 ");
    EXPECT_EQ(GetFileVersionText(65535, 0, 10, 65535), " 65535.0.10.65535 ");
    EXPECT_EQ(GetFileVersionText(), std::string(" ") + QUILLMAR_VERSION_TEXT + " ");
}

TEST(Locations, SettingsFileBesideTheProgramOrPerUser) {
    struct Case {
        const char* folder;
        bool exists, writable;
        const char* expected;
    } cases[] = {
        {"/opt/q", true, true, "/opt/q/quillmar.ini"},
        {"/opt/q", true, false, "/opt/q/quillmar.ini"},  // an existing file is used even where the folder is read-only
        {"/opt/q/", false, true, "/opt/q/quillmar.ini"},
        {"/opt/q", false, false, "/home/u/.config/quillmar/quillmar.ini"},
        {"/src/build/ui", false, true, "/src/build/ui/quillmar.ini"},
        // Installed: never beside the program, not even as root or with a file left there.
        {"/usr/bin/", true, true, "/home/u/.config/quillmar/quillmar.ini"},
        {"/usr/bin", false, true, "/home/u/.config/quillmar/quillmar.ini"},
        {"/home/u/.local/bin/", false, true, "/home/u/.config/quillmar/quillmar.ini"},
        {"/usr/local/bin/", true, false, "/home/u/.config/quillmar/quillmar.ini"},
        {"/opt/bin-tools/", false, true, "/opt/bin-tools/quillmar.ini"},
    };
    // The rows show the rule. A folder whose last component is bin ("/usr/bin", "/usr/local/bin/",
    // "/home/u/.local/bin/") counts as installed and always sends settings to the user folder,
    // while "/opt/bin-tools/" does not. Anywhere else, the file goes beside the program when it
    // already exists or the folder is writable, and to the user folder only when neither holds. A
    // trailing '/' on the folder makes no difference.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.exists) + std::to_string(c.writable));
        EXPECT_EQ(ChooseSettingsFile(c.folder, c.exists, c.writable, "/home/u/.config/quillmar/"), c.expected);
    }
    const std::string prog = testmedia::TempDir() + "/";
    // A writable temporary folder that holds no settings file yet gives the file beside the
    // program.
    EXPECT_EQ(LocateSettingsFile(prog), prog + "quillmar.ini");
    // Shipped data lives in share/quillmar next to the bin folder, whether or not the input has a
    // trailing '/'. The data folder result ends in '/'.
    EXPECT_EQ(ShippedSettingsFile("/usr/bin/"), "/usr/share/quillmar/quillmar.ini");
    EXPECT_EQ(InstalledDataFolder("/usr/local/bin"), "/usr/local/share/quillmar/");
}

TEST(Locations, UserFoldersFollowTheEnvironment) {
    // HOME is given with a trailing '/' to show that the derived paths below contain a single
    // separator.
    ScopedEnv home("HOME", "/home/tester/");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(UserConfigFolder(), "/srv/conf/quillmar/");
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require, and the
        // folder falls back to $HOME/.config.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/conf");
        EXPECT_EQ(UserConfigFolder(), "/home/tester/.config/quillmar/");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(UserConfigFolder(), "/home/tester/.config/quillmar/");
    }
    EXPECT_EQ(HomeFolder(), "/home/tester");
    EXPECT_EQ(DefaultOutputDir(), "/home/tester/quillmar");
    // With HOME unset, the home folder comes from the password database; a home of "/" gives
    // "/quillmar" rather than "//quillmar".
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_FALSE(HomeFolder().empty());  // from the password database
    EXPECT_EQ(DefaultOutputDir(), (HomeFolder() == "/" ? "" : HomeFolder()) + "/quillmar");
}

// EnsureSettingsFile returns true only when it copied the shipped file, and it creates missing
// parent folders on the way.
TEST(EnsureSettings, CopiesTheShippedFileOnlyWhenNoneExists) {
    const std::string dir = testmedia::TempDir();
    const std::string shipped = dir + "/shipped.ini";
    const std::string shippedText = "[settings]\r\nvolume=50\r\n[formatInfo1]\r\nparaZoom=0\r\n";
    WriteFile(shipped, shippedText);

    const std::string fresh = dir + "/user/config/quillmar.ini";  // folder made as needed
    EXPECT_TRUE(EnsureSettingsFile(fresh, shipped));
    // The copy is byte for byte, CRLF line endings included, and it leaves no other file in the
    // folder.
    EXPECT_EQ(ReadFile(fresh), shippedText);
    EXPECT_EQ(FolderEntries(dir + "/user/config"), std::vector<std::string>{"quillmar.ini"});

    // A change made after the copy must survive a second call, which finds an existing file and
    // returns false.
    TAppSettings(fresh).SetVolume(7);  // the user's own choice survives a second start
    EXPECT_FALSE(EnsureSettingsFile(fresh, shipped));
    EXPECT_EQ(TAppSettings(fresh).Volume(), 7);

    const std::string empty = dir + "/empty.ini";  // even an empty file is the user's
    WriteFile(empty, "");
    EXPECT_FALSE(EnsureSettingsFile(empty, shipped));
    EXPECT_EQ(ReadFile(empty), "");

    // When the shipped file does not exist, nothing is created and the settings fall back to their
    // defaults.
    const std::string none = dir + "/none.ini";  // nothing shipped: defaults apply, no file made
    EXPECT_FALSE(EnsureSettingsFile(none, dir + "/missing.ini"));
    EXPECT_FALSE(fs::exists(none));

    // A plain file standing where a folder is needed makes creation fail with a runtime_error
    // whose text names the target path. The final listing shows that none of the calls left stray
    // files behind.
    WriteFile(dir + "/plainfile", "x");
    try {
        EnsureSettingsFile(dir + "/plainfile/quillmar.ini", shipped);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(dir + "/plainfile/quillmar.ini"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"empty.ini", "plainfile", "shipped.ini", "user"}));
}

// Section and key names match whatever their case (SETTINGS, VOLUME, Mute). Volume keeps 0 to 128
// and turns anything outside that into 64; skin keeps 0 to 6 and otherwise gives 0. Mute is false
// or true only for 0 and 1 and empty for other numbers. "0x3" reads as 3, while unreadable text
// such as "loud" acts like a missing key.
TEST(AppSettings, StoredValuesAndTheirRules) {
    struct Case {
        const char* stored;  // nullptr: key missing
        int volume;
        int skin;
        std::optional<bool> mute;
    } cases[] = {
        {nullptr, 0, 0, false}, {"0", 0, 0, false},     {"1", 1, 1, true},         {"6", 6, 6, std::nullopt},
        {"7", 7, 0, std::nullopt}, {"9", 9, 0, std::nullopt}, {"128", 128, 0, std::nullopt},
        {"129", 64, 0, std::nullopt}, {"200", 64, 0, std::nullopt}, {"-1", 64, 0, std::nullopt},
        {"0x3", 3, 3, std::nullopt}, {"loud", 0, 0, false},
    };
    const std::string path = testmedia::TempDir() + "/rules.ini";
    // One object serves every row while the file is rewritten under it, so each getter must read
    // the current file rather than a cached copy.
    TAppSettings settings(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        WriteFile(path, c.stored ? std::string("[SETTINGS]\nVOLUME=") + c.stored + "\nSKININDEX=" + c.stored +
                                       "\nMute=" + c.stored + "\n"
                                 : std::string("[settings]\n"));
        EXPECT_EQ(settings.Volume(), c.volume);
        EXPECT_EQ(settings.SkinIndex(), c.skin);
        EXPECT_EQ(settings.Mute(), c.mute);
    }
}

// "Conversions at once": automatic (0) unless the file holds a number of 1 or more, which keeps
// meaning that number up to the cores.
TEST(AppSettings, ConversionsAtOnceStayWithinTheCores) {
    // Expected values are capped at the core count with min, so the rows hold on a one-core
    // machine too. Zero, negative and unreadable values all mean automatic.
    const int cores = MaxConversionsAtOnce();
    ASSERT_GE(cores, 1);
    const struct {
        const char* stored;  // nullptr: key missing
        int expected;
    } cases[] = {{nullptr, 0}, {"1", 1}, {"2", std::min(2, cores)}, {"999", cores}, {"0", 0}, {"-3", 0}, {"two", 0}};
    const std::string path = testmedia::TempDir() + "/conversions.ini";
    TAppSettings settings(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        WriteFile(path, c.stored ? std::string("[Settings]\nconversionsatonce=") + c.stored + "\n" : "[settings]\n");
        EXPECT_EQ(settings.ConversionsAtOnce(), c.expected);
    }
    // The setter stores the key in its all-lower-case spelling, which the find below relies on.
    settings.SetConversionsAtOnce(cores);
    EXPECT_EQ(settings.ConversionsAtOnce(), cores);
    EXPECT_NE(ReadFile(path).find("conversionsatonce=" + std::to_string(cores)), std::string::npos);
}

// With no settings file, every getter returns its default, and both output folders follow HOME.
TEST(AppSettings, DefaultsAndWriters) {
    ScopedEnv home("HOME", "/home/tester");
    const std::string path = testmedia::TempDir() + "/defaults.ini";
    TAppSettings settings(path);
    EXPECT_EQ(settings.OutPutDir(), "/home/tester/quillmar");
    EXPECT_EQ(settings.SnapOutPutDir(), "/home/tester/quillmar");
    EXPECT_EQ(settings.OutPutFormat(), 0);
    EXPECT_EQ(settings.FormatCode(), 1);
    EXPECT_EQ(settings.FormatName(), "iPod Video MPEG-4");
    EXPECT_EQ(settings.FormatName(kChooserDefaultFormatName), "Apple iPod Video MPEG-4 Movie (*.mp4)");
    EXPECT_EQ(settings.Priority(), 1);
    EXPECT_EQ(settings.JpgCmp(), 30);
    EXPECT_TRUE(settings.SnapFullSize() && settings.SnapSmallSize() && settings.SnapBmp() && settings.SnapJpg());
    EXPECT_FALSE(fs::exists(path));  // reading never creates the file

    // An empty snapshot folder is refused; the default folder is written in its place, as the file
    // check below shows.
    settings.SetSnapOutPutDir("");
    EXPECT_EQ(settings.SnapOutPutDir(), "/home/tester/quillmar");
    settings.SetJpgCmp(85);
    settings.SetJpgCmp(0);  // refused: the stored quality stays
    EXPECT_EQ(settings.JpgCmp(), 85);
    settings.SetSnapBmp(false);
    settings.SetMute(true);
    settings.SetFormatCode(403);
    // Writes create the file with a lower-case [settings] section, keys in the order they were
    // first written, LF line endings and booleans as 0 and 1. The refused jpgCmp=0 never reaches
    // the file.
    EXPECT_EQ(ReadFile(path),
              "[settings]\nSnapOutPutDir=/home/tester/quillmar\njpgCmp=85\nsnapBmp=0\nmute=1\nFormatCode=403\n");

    // Spellings other code uses reach the same entries.
    TIniStore& store = settings.Store();
    // Writes that use another case for the section or key replace the existing entry instead of
    // adding a second one, and the typed getters see the new values.
    store.WriteString("Settings", "snapOutPutDir", "/media/snaps");
    store.WriteInteger("settings", "Priority", 3);
    EXPECT_EQ(settings.SnapOutPutDir(), "/media/snaps");
    EXPECT_EQ(settings.Priority(), 3);
}

// A snapshot switch is on only when it holds 1, as the preference dialog shows it; a missing or
// unreadable one takes the default, on.
TEST(AppSettings, SnapshotSwitchesAreOnOnlyAtOne) {
    const std::string path = testmedia::TempDir() + "/snap.ini";
    TAppSettings settings(path);
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"-1", false}, {"yes", true}, {"", true}};
    // The rows show the rule: 1 and text that is not a number read as on, the default, while every
    // other number reads as off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        for (const char* key : {kKeySnapFullSize, kKeySnapSmallSize, kKeySnapBmp, kKeySnapJpg})
            settings.Store().WriteString("settings", key, c.stored);
        EXPECT_EQ(settings.SnapFullSize(), c.on);
        EXPECT_EQ(settings.SnapSmallSize(), c.on);
        EXPECT_EQ(settings.SnapBmp(), c.on);
        EXPECT_EQ(settings.SnapJpg(), c.on);
    }
}

// A full stop is added unless the message is empty or already ends in '.', '!', ')', ',', '-' or a
// tab. '?' and '/' still get one, and a multibyte letter such as é is followed by a single full
// stop.
TEST(ExceptionHandler, FullStopRule) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Disk full", "Disk full."}, {"Stop!", "Stop!"},  {"", ""},           {"Done.", "Done."},
        {"code 42", "code 42."},     {"(x)", "(x)"},      {"a,", "a,"},       {"a-", "a-"},
        {"path/", "path/."},         {"é", "é."},         {"tab\t", "tab\t"}, {"?", "?."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(AppExceptionMessage(c.message), c.shown);
    }
}

// An FFmpegException becomes a warning box with the full stop rule applied. Any other exception,
// even an int not derived from std::exception, gives an error box with a non-empty message, and
// "Out of space!" stays unchanged. A null exception pointer shows no box.
TEST(ExceptionHandler, EngineErrorsWarnOthersAreErrors) {
    const TExceptionReport engine = DescribeException(std::make_exception_ptr(FFmpegException("Codec not found")));
    EXPECT_EQ(engine.box, TExceptionBox::Warning);
    EXPECT_EQ(engine.message, "Codec not found.");

    const TExceptionReport other = DescribeException(std::make_exception_ptr(std::runtime_error("Out of space!")));
    EXPECT_EQ(other.box, TExceptionBox::Error);
    EXPECT_EQ(other.message, "Out of space!");

    const TExceptionReport odd = DescribeException(std::make_exception_ptr(42));
    EXPECT_EQ(odd.box, TExceptionBox::Error);
    EXPECT_FALSE(odd.message.empty());

    EXPECT_EQ(DescribeException(nullptr).box, TExceptionBox::None);
}

}  // namespace
