// SPDX-License-Identifier: GPL-3.0-or-later
// Time a Pause or a Resume takes on the calling (GUI) thread, which takes no input meanwhile:
// alternate clicks on a playing file, before any seek and after one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/MainThread.h"
#include "player/FFPlayer.h"
#include "player/VideoSink.h"

namespace {

// A 60 s picture-and-sound file, made once with the ffmpeg tool.
const std::string& Media() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("quillmar-pause-bench-" + std::to_string(::getpid()) + ".mp4"))
                .string();
        const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=60 "
                                "-f lavfi -i sine=duration=60 -c:v mpeg4 -c:a aac -shortest " + p;
        return std::system(cmd.c_str()) == 0 ? p : std::string();
    }();
    return path;
}

void PauseResume(benchmark::State& state, bool seekFirst) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TFFPlayer player;
    TNullVideoSink sink;
    player.SetTriggerEventInMainThread(false);
    if (Media().empty() || !player.LoadLibraries("") || !player.Open(Media(), &sink)) {
        state.SkipWithError("cannot play the benchmark file");
        return;
    }
    if (seekFirst) player.Seek(0, true, 1000000);
    for (auto _ : state) {
        if (player.Paused())
            player.Resume();
        else
            player.Pause();
    }
    player.Stop(true);
}

void BM_PauseOrResumeBeforeAnySeek(benchmark::State& state) { PauseResume(state, false); }
BENCHMARK(BM_PauseOrResumeBeforeAnySeek)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PauseOrResumeAfterASeek(benchmark::State& state) { PauseResume(state, true); }
BENCHMARK(BM_PauseOrResumeAfterASeek)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
