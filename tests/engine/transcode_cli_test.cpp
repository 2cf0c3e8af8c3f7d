// SPDX-License-Identifier: GPL-3.0-or-later
// quillmar-cli engine running whole tasks: exit status, progress on stderr, Ctrl-C.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/transcode_support.h"

// Declared by hand for posix_spawn below, so that the child gets this process's environment.
extern char** environ;

using namespace transcodetest;

namespace {

// Every test here runs the CLI through a shell command line that begins with the quoted program
// path and its engine subcommand; the tests append arguments and redirections.
std::string Cli() { return testmedia::Quote(testmedia::CliPath()) + " engine "; }

TEST(TranscodeCli, CompletedTaskExitsZeroAndReportsProgress) {
    const std::string output = testmedia::TempDir() + "/out.avi";
    std::string err;
    // The redirections apply in order: first stderr is joined to the captured output, and only
    // then is stdout sent to /dev/null. The capture therefore holds only what the program writes
    // on stderr.
    const int rc = testmedia::Run(Cli() + "-i " + testmedia::Quote(testmedia::Fixture("av.mp4")) +
                                      " -s 160x120 -vcodec mpeg4 -acodec libmp3lame " + testmedia::Quote(output) +
                                      " 2>&1 >/dev/null",
                                  &err);
    EXPECT_EQ(rc, 0) << err;
    // The final progress line pads the frame count to five places. 50 frames and 2.000 s match 2 s
    // of pictures at 25 per second.
    EXPECT_NE(err.find("done: frame=   50 "), std::string::npos) << err;
    EXPECT_NE(err.find("time=00:00:02.000"), std::string::npos) << err;
    const TFileFacts out = Probe(output);
    ASSERT_TRUE(out.readable);
    EXPECT_EQ(out.Stream("video")->width, 160);
}

TEST(TranscodeCli, FailuresExitNonZeroWithTheMessage) {
    struct Case {
        std::string args;
        std::string message;
    };
    const std::string dir = testmedia::TempDir();
    const std::string input = testmedia::Quote(testmedia::Fixture("av.mp4"));
    // Each case pairs arguments with a piece of the message expected on stderr. Every output is
    // named inside the one folder, so the final emptiness check covers all seven cases.
    const Case cases[] = {
        {"-i " + input + " -map 0.3 -map 0.1 " + dir + "/a.mkv", "Could not find input stream #0.3"},
        {"-i " + dir + "/missing.mp4 " + dir + "/b.mkv", "missing.mp4: "},
        {"-i " + input + " -vcodec nosuch " + dir + "/c.mkv", "new_video_stream fail: Unknown encoder 'nosuch'"},
        {"-i " + input, "At least one output file must be specified"},
        // A folder, and library error numbers without a text of their own, by the library's text.
        {"-i " + testmedia::Quote(testmedia::FixtureDir()) + " " + dir + "/d.mkv", "Is a directory"},
        // The PSP container needs sound: what it cannot be written with fails, and leaves no file.
        {"-i " + testmedia::Quote(testmedia::Fixture("silent.mp4")) + " -an -f psp " + dir + "/e.mp4",
         "Could not write header for output file #0"},
        {"-i " + testmedia::Quote(testmedia::Fixture("silent.mp4")) + " -vn " + dir + "/f.mp3",
         "Output file #0 does not contain any stream: the source has no sound"},
    };
    for (const Case& c : cases) {
        std::string err;
        // Every failure must give exit status 1 exactly, not just any nonzero status.
        EXPECT_EQ(testmedia::Run(Cli() + c.args + " 2>&1 >/dev/null", &err), 1) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // This includes e.mp4, whose header could not be written after its file was opened.
    EXPECT_TRUE(std::filesystem::is_empty(dir));  // no empty outputs left behind
}

// Ctrl-C while the task runs (read at the input's own rate): the output is finished properly.
TEST(TranscodeCli, InterruptStopsWithAPlayableFile) {
    const std::string dir = testmedia::TempDir();
    const std::string source = MakeMedia(
        dir, "long.mkv",
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=20 -f lavfi -i sine=duration=20 -c:v mpeg4 -c:a libvorbis");
    const std::string output = dir + "/stopped.mkv";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stderr goes to the pipe's write end and the read end is closed. The pipe then
    // reaches end of file only when the child exits.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string cli = testmedia::CliPath();
    // -re reads the 20 s source at its own rate, so the run takes about 20 s. That leaves time to
    // interrupt once a second of output has been written.
    std::vector<std::string> args = {cli, "engine", "-re", "-i", source, "-vcodec", "mpeg4", "-acodec", "libvorbis", output};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's copy of the write end is needed; without it, read would never return 0
    // and the loop would never end.
    close(pipeFds[1]);

    // Wait for a progress line past one second of output, then interrupt.
    std::string err;
    bool interrupted = false;
    char buf[4096];
    // Reads until the child exits. SIGINT is sent only once, at the first progress text showing a
    // time of 00:00:01.
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) {
        err.append(buf, static_cast<size_t>(n));
        if (!interrupted && err.find("time=00:00:01.") != std::string::npos) {
            kill(pid, SIGINT);
            interrupted = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(interrupted) << err;
    // WIFEXITED is false when a signal ended the process, so this tells a handled interrupt apart
    // from the default SIGINT action.
    ASSERT_TRUE(WIFEXITED(status)) << "the interrupt killed the program instead of stopping the task";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find("Stopped before the end"), std::string::npos) << err;
    const TFileFacts out = Probe(output);
    ASSERT_TRUE(out.readable);
    // The output ends after the 1 s mark and well before the 20 s end of the source.
    EXPECT_GE(out.duration, 1.0);
    EXPECT_LT(out.duration, 19.0);
    EXPECT_TRUE(DecodesCleanly(output));
}

}  // namespace
