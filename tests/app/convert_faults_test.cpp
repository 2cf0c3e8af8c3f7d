// SPDX-License-Identifier: GPL-3.0-or-later
// quillmar-cli convert when something is wrong around the conversion: sources that would block,
// an output folder that cannot be made or vanishes, settings files that are none, a killed run's
// leftovers, a full disk, a source cut while read, names that hold line breaks. Every case ends
// soon and says what happened.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestMedia.h"

namespace fs = std::filesystem;
using testmedia::Quote;

namespace {

using testmedia::Spawn;

// Waits (bounded) until pred holds or the child has exited; false when it exited first.
template <typename Pred>
bool WaitFor(pid_t pid, Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

int64_t SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A test's folder with a private home (the default output folder lives there) and settings.
struct TPlace {
    std::string dir = testmedia::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string home = dir + "/home";
    std::string out = dir + "/out";
    TPlace() {
        fs::create_directories(home);
        fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
    }
    // quillmar-cli convert with this place's home and settings (when settings is empty).
    std::string Convert(const std::string& args, const std::string& settings = "") const {
        return "env HOME=" + Quote(home) + " " + Quote(testmedia::CliPath()) + " convert --settings " +
               Quote(settings.empty() ? dir + "/quillmar.ini" : settings) + " " + args;
    }
    std::string Source(const std::string& name, int seconds) const {
        const std::string path = dir + "/" + name;
        const std::string d = std::to_string(seconds);
        EXPECT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=" + d +
                                 " -f lavfi -i sine=duration=" + d + " -c:v mpeg4 -q:v 4 -c:a pcm_s16le " + Quote(path)),
                  0);
        return path;
    }
};

// Runs a command that must end within two minutes (exit status 124 when it did not).
int RunBounded(const std::string& command, std::string* out, bool mergeStderr = true) {
    return testmedia::Run("timeout 120 " + command, out, mergeStderr);
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// A named pipe never ends up in a read that waits for a writer: refused at once, with and
// without a writer waiting at the other end, by info and by convert; the other sources convert.
TEST(ConvertFaults, NamedPipesAreRefusedAtOnce) {
    const TPlace place;
    const std::string fifo = place.dir + "/f.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string text;
    EXPECT_EQ(RunBounded(Quote(testmedia::CliPath()) + " info " + Quote(fifo), &text), 1) << text;
    EXPECT_NE(text.find(fifo + ": not a file but a named pipe (FIFO)"), std::string::npos) << text;

    for (const bool writer : {false, true}) {
        const pid_t cat = writer ? Spawn("cat " + Quote(testmedia::Fixture("av.avi")) + " > " + Quote(fifo)) : 0;
        const int status = RunBounded(
            place.Convert("--output-dir " + Quote(place.out) + " " + Quote(fifo) + " " + Quote(testmedia::Fixture("short.mp4"))),
            &text, true);
        if (writer) {
            ::kill(cat, SIGKILL);
            testmedia::WaitExit(cat);
        }
        EXPECT_EQ(status, 1) << text;  // 124 when it hung until the timeout
        EXPECT_NE(text.find("failed: " + fifo + ": not a file but a named pipe (FIFO), which would wait for another program"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("done: " + testmedia::Fixture("short.mp4")), std::string::npos) << text;
    }
    EXPECT_EQ(testmedia::FolderEntries(place.out), (std::vector<std::string>{"short_(new).mp4", "short_(new_1).mp4"}));
}

// Names the list does not take each get their own line: a folder fails with the reason, a file
// named twice is converted once and the repeat is skipped; the run's status says a file failed.
TEST(ConvertFaults, FoldersFailAndRepeatedNamesAreConvertedOnce) {
    const TPlace place;
    const std::string folder = place.dir + "/clips.mp4";
    fs::create_directories(folder);
    const std::string good = testmedia::Fixture("short.mp4");
    std::string text;
    EXPECT_EQ(RunBounded(place.Convert("--jobs 1 --output-dir " + Quote(place.out) + " " + Quote(good) + " " +
                                       Quote(folder) + " " + Quote(good)),
                         &text, false),
              1)
        << text;
    EXPECT_EQ(Count(text, "failed: " + folder + ": Is a directory\n"), 1u) << text;
    EXPECT_EQ(Count(text, "skipped: " + good + ": named twice; converted once\n"), 1u) << text;
    EXPECT_EQ(Count(text, "done: " + good + " -> "), 1u) << text;
    EXPECT_EQ(testmedia::FolderEntries(place.out), (std::vector<std::string>{"short_(new).mp4"}));
}

// A folder named with --output-dir that cannot be made ends the run; the default folder is not
// used in its place.
TEST(ConvertFaults, AnOutputFolderThatCannotBeMadeEndsTheRun) {
    const TPlace place;
    const std::string file = place.dir + "/file";
    testmedia::WriteFile(file, "x");
    struct Case {
        std::string folder;
        std::string why;
    };
    for (const Case& c : {Case{file, "something that is not a folder has that name"}, Case{file + "/sub", "Not a directory"}}) {
        std::string text;
        EXPECT_EQ(RunBounded(place.Convert("--output-dir " + Quote(c.folder) + " " + Quote(testmedia::Fixture("short.mp4"))),
                                 &text, true),
                  1)
            << text;
        EXPECT_NE(text.find("the output folder \"" + c.folder + "\" cannot be created: " + c.why), std::string::npos) << text;
        EXPECT_EQ(text.find("done:"), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(place.home + "/quillmar"));
}

// A --settings that is no settings file says what is wrong and what the run uses instead, and
// the conversion goes on with that.
TEST(ConvertFaults, SettingsFilesThatAreNoneAreNamedWithWhatStandsIn) {
    const TPlace place;
    const std::string folder = place.dir + "/d.ini";
    fs::create_directories(folder);
    std::string text;
    EXPECT_EQ(RunBounded(place.Convert("--format 205 --output-dir " + Quote(place.out) + " " +
                                               Quote(testmedia::Fixture("short.mp4")),
                                           folder),
                             &text, true),
              0)
        << text;
    EXPECT_NE(text.find("the settings file \"" + folder + "\" cannot be used: it is a folder, not a file; this run uses "
                        "a copy of the shipped settings"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("filesystem error"), std::string::npos) << text;
    EXPECT_TRUE(fs::is_directory(folder));

    struct Case {
        std::string name;
        std::string bytes;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"words.ini", "OutPutDir=/somewhere\nthis is no settings file\n", "it holds no \"[section]\" line"},
        {"random.ini", testmedia::ReadFile(testmedia::Fixture("random.bin")), "it is not a text file"},
    };
    for (const Case& c : cases) {
        const std::string path = place.dir + "/" + c.name;
        testmedia::WriteFile(path, c.bytes);
        EXPECT_EQ(RunBounded(place.Convert(Quote(testmedia::Fixture("short.mp4")), path), &text, true), 0) << text;
        EXPECT_NE(text.find("the settings file \"" + path + "\" is ignored: " + c.why), std::string::npos) << text;
        EXPECT_NE(text.find("this run uses format 1 and the output folder \"" + place.home + "/quillmar\""), std::string::npos)
            << text;
        EXPECT_EQ(testmedia::ReadFile(path), c.bytes) << "the file was changed";
    }
}

// A run killed after its first job: that job's "done:" line is in its report already (stdout a
// file), and its private settings copy is left where the next run finds it. The --resume that
// follows at once removes that copy, makes no default output folder (every destination is
// elsewhere) and leaves no lock file when it ends; nothing goes to /tmp.
TEST(ConvertFaults, AKilledRunsLooseEndsAreTiedUpByItsResume) {
    const TPlace place;
    const std::string state = place.dir + "/state";
    const std::string journals = state + "/quillmar";
    const std::string first = place.Source("first.mkv", 1);
    const std::string second = place.Source("long.mkv", 30);
    const std::string report = place.dir + "/report";
    const auto copies = [&] {
        std::vector<std::string> found;
        std::error_code ec;
        if (!fs::is_directory(journals, ec)) return found;
        for (const std::string& name : testmedia::FolderEntries(journals))
            if (name.find("convert-settings-") != std::string::npos) found.push_back(journals + "/" + name);
        return found;
    };
    const std::string env = "env XDG_STATE_HOME=" + Quote(state) + " ";
    const pid_t pid = Spawn(env + place.Convert("--jobs 1 --format 205 --output-dir " + Quote(place.out) + " " +
                                                Quote(first) + " " + Quote(second)) +
                            " >" + Quote(report) + " 2>/dev/null");
    ASSERT_GT(pid, 0);
    const std::string done = "done: " + first + " -> " + place.out + "/first_(new).mp4\n";
    ASSERT_TRUE(WaitFor(pid, [&] {
        return testmedia::ReadFile(report).find(done) != std::string::npos && SizeOf(place.out + "/long_(new).mp4.partial") > 0;
    })) << "no done line before the second job began: " << testmedia::ReadFile(report);
    ::kill(pid, SIGKILL);
    testmedia::WaitExit(pid);
    EXPECT_EQ(testmedia::ReadFile(report), done);
    ASSERT_EQ(copies().size(), 1u) << "the run made no settings copy beside its journal";

    std::string text;
    EXPECT_EQ(RunBounded(env + "env HOME=" + Quote(place.home) + " " + Quote(testmedia::CliPath()) + " convert --resume", &text,
                         true),
              0)
        << text;
    EXPECT_NE(text.find("done: " + second + " -> " + place.out + "/long_(new).mp4"), std::string::npos) << text;
    EXPECT_TRUE(copies().empty()) << "left: " << (copies().empty() ? "" : copies()[0]);
    EXPECT_FALSE(fs::exists(place.home + "/quillmar")) << "the resume made the default output folder";
    EXPECT_EQ(testmedia::FolderEntries(journals), std::vector<std::string>{}) << "left in the state folder";
}

// A full disk names the output file and its folder.
TEST(ConvertFaults, AFullDiskNamesTheFileAndItsFolder) {
    const TPlace place;
    const std::string tiny = place.dir + "/tiny";
    fs::create_directories(tiny);
    if (testmedia::Run("mount -t tmpfs -o size=96k tmpfs " + Quote(tiny) + " 2>/dev/null") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    std::string text;
    const int status = RunBounded(place.Convert("--output-dir " + Quote(tiny) + " " + Quote(place.Source("big.mkv", 10))),
                                      &text, true);
    testmedia::Run("umount " + Quote(tiny));
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("Cannot write the output file \"" + tiny + "/big_(new).mp4\" in the folder \"" + tiny +
                        "\": No space left on device"),
              std::string::npos)
        << text;
}

// The output folder removed while the batch runs: the running job and the ones after it end as
// soon as that shows, saying so, rather than being encoded in full for nothing.
TEST(ConvertFaults, AnOutputFolderRemovedMidBatchEndsItsJobsSayingSo) {
    const TPlace place;
    std::string sources;
    for (const char* name : {"a.mkv", "b.mkv", "c.mkv"}) sources += " " + Quote(place.Source(name, 20));
    const pid_t pid = Spawn(place.Convert("--jobs 1 --output-dir " + Quote(place.out) + sources) + " >" +
                            Quote(place.dir + "/report") + " 2>&1");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(pid, [&] { return SizeOf(place.out + "/a_(new).mp4.partial") > 0; }))
        << testmedia::ReadFile(place.dir + "/report");
    fs::remove_all(place.out);
    EXPECT_EQ(testmedia::WaitExit(pid), 1);
    const std::string text = testmedia::ReadFile(place.dir + "/report");
    EXPECT_GE(Count(text, "was deleted while it was written: the output folder \"" + place.out + "\" is gone"), 2u) << text;
    EXPECT_EQ(text.find("incomplete"), std::string::npos) << text;
}

// A source cut short while it is converted: the job fails with the cut as its cause.
TEST(ConvertFaults, ASourceCutWhileConvertedIsTheNamedCause) {
    const TPlace place;
    const std::string source = place.Source("cut.mkv", 40);
    const int64_t size = SizeOf(source);
    const pid_t pid = Spawn(place.Convert("--output-dir " + Quote(place.out) + " " + Quote(source)) + " >" +
                            Quote(place.dir + "/report") + " 2>&1");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(pid, [&] { return SizeOf(place.out + "/cut_(new).mp4.partial") > 0; }))
        << testmedia::ReadFile(place.dir + "/report");
    fs::resize_file(source, static_cast<uintmax_t>(size / 3));
    EXPECT_EQ(testmedia::WaitExit(pid), 1);
    const std::string text = testmedia::ReadFile(place.dir + "/report");
    EXPECT_NE(text.find("the output is incomplete"), std::string::npos) << text;
    EXPECT_NE(text.find(source + ": the file was cut from " + std::to_string(size) + " to " + std::to_string(size / 3) +
                        " bytes while it was converted"),
              std::string::npos)
        << text;
}

// A source name with a line break stays on its job's one line, quoted with C escapes.
TEST(ConvertFaults, NamesWithLineBreaksKeepToTheirLine) {
    const TPlace place;
    const std::string source = place.dir + "/two\nlines.mp4";
    fs::copy_file(testmedia::Fixture("short.mp4"), source);
    std::string text;
    ASSERT_EQ(RunBounded(place.Convert("--output-dir " + Quote(place.out) + " " + Quote(source)), &text, false), 0) << text;
    EXPECT_EQ(text, "done: \"" + place.dir + "/two\\nlines.mp4\" -> \"" + place.out + "/two\\nlines_(new).mp4\"\n");
}
