// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-batch benchmark of the "Conversions at once" preference: the same batch of four 20 s
// 720p sources converted to format 0 through the batch control, once with the stored count 1 and
// once with N (default 2), in paired runs whose order alternates. Prints each pair's wall times,
// the ratio of the medians (goal on 2 cores: at most 0.85) and whether the outputs of the two
// counts are the same, byte for byte and as decoded pictures and sound. The processor time of each
// batch (all threads) is printed too: on a machine that others load, it shows whether running
// several at once costs extra work, which the wall times alone cannot tell.
//
// usage: conversions_at_once_bench [runs (default 3)] [N (default 2)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "app/BatchControl.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/OutputNames.h"
#include "app/ParameterLists.h"
#include "base/MainThread.h"
#include "engine/EngineComponent.h"
#include "tests/support/SilentUi.h"

namespace fs = std::filesystem;

namespace {

class TSilentPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
};

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TTimes {
    double wall = -1;  // -1: a job failed
    double cpu = 0;    // user + system time of every thread of the process
};

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Converts the sources with the stored count.
TTimes RunBatch(const std::vector<std::string>& sources, const std::string& settingsPath, const std::string& outDir,
                int atOnce) {
    TAppSettings settings(settingsPath);
    settings.SetOutPutDir(outDir);
    settings.SetFormatCode(0);
    settings.SetConversionsAtOnce(atOnce);
    const TIniStore formats(LocateFormatFile(ProgramFolder()));
    TSilentPrompt prompt;
    testmedia::TSilentView view;
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    TTimes times;
    {
        ZAReravIRE engine;
        TJobList jobs(engine, settings.Store(), formats, [&](const std::string& source, const std::string& suffix) {
            return BuildOutputName(settings, prompt, source, suffix);
        });
        jobs.Add(sources, "");
        TBatchControl batch(engine, jobs, settings, formats, prompt, view);
        bool ended = false;
        int completed = 0;
        batch.OnTaskEnded = [&](const TTerminateInfo& info, int) { completed += info.Completed && !info.Failed; };
        batch.OnBatchEnded = [&] { ended = true; };
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (batch.Start()) dispatcher->ServeUntil([&] { return ended; });
        const auto t1 = std::chrono::steady_clock::now();
        times.cpu = ProcessCpuSeconds() - cpu0;
        if (completed == static_cast<int>(sources.size())) times.wall = std::chrono::duration<double>(t1 - t0).count();
    }
    SetMainThreadDispatcher(nullptr);
    return times;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int atOnce = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2;
    const fs::path work = fs::temp_directory_path() / ("quillmar_at_once_" + std::to_string(::getpid()));
    fs::create_directories(work);
    std::fprintf(stderr, "making four 20 s 720p sources in %s ...\n", work.c_str());
    std::vector<std::string> sources;
    for (int i = 0; i < 4; ++i) {
        const std::string path = (work / ("src" + std::to_string(i) + ".mp4")).string();
        const std::string tone = std::to_string(330 + 110 * i);
        if (Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=20 -f lavfi -i "
                  "sine=frequency=" + tone + ":sample_rate=44100:duration=20 -ac 2 -c:v libx264 -preset veryfast "
                  "-pix_fmt yuv420p -c:a aac " + Quote(path)) != 0) {
            std::fprintf(stderr, "could not make the sources\n");
            return 2;
        }
        sources.push_back(path);
    }
    const std::string shipped = ShippedSettingsFile(ProgramFolder());

    std::vector<double> one, many, oneCpu, manyCpu;
    std::printf("%-6s %12s %12s %8s %10s %10s\n", "pair", "1_at_once_s", "N_at_once_s", "ratio", "1_cpu_s", "N_cpu_s");
    for (int r = 0; r < runs; ++r) {
        TTimes t[2];
        // Alternate the order so that neither count profits from a warmer cache.
        for (int k = 0; k < 2; ++k) {
            const int which = (r % 2 == 0) ? k : 1 - k;
            const int count = which == 0 ? 1 : atOnce;
            const std::string tag = std::to_string(count) + "_" + std::to_string(r);
            const std::string settingsPath = (work / ("settings_" + tag + ".ini")).string();
            fs::copy_file(shipped, settingsPath, fs::copy_options::overwrite_existing);
            t[which] = RunBatch(sources, settingsPath, (work / ("out_" + tag)).string(), count);
            if (t[which].wall < 0) {
                std::fprintf(stderr, "a conversion failed (%d at once)\n", count);
                return 1;
            }
        }
        one.push_back(t[0].wall);
        many.push_back(t[1].wall);
        oneCpu.push_back(t[0].cpu);
        manyCpu.push_back(t[1].cpu);
        std::printf("%-6d %12.3f %12.3f %8.3f %10.3f %10.3f\n", r + 1, t[0].wall, t[1].wall, t[1].wall / t[0].wall,
                    t[0].cpu, t[1].cpu);
    }
    std::printf("median %12.3f %12.3f %8.3f %10.3f %10.3f   (%d at once vs 1, goal <= 0.85)\n", Median(one),
                Median(many), Median(many) / Median(one), Median(oneCpu), Median(manyCpu), atOnce);

    // The outputs of both counts, file by file.
    bool sameBytes = true, sameDecoded = true;
    const fs::path a = work / "out_1_0", b = work / ("out_" + std::to_string(atOnce) + "_0");
    for (const auto& entry : fs::directory_iterator(a)) {
        const fs::path other = b / entry.path().filename();
        sameBytes = sameBytes && fs::exists(other) && Bytes(entry.path()) == Bytes(other);
        const auto md5 = [&](const fs::path& p) {
            const fs::path sum = work / (p.parent_path().filename().string() + p.filename().string() + ".md5");
            Shell("ffmpeg -nostdin -v error -y -i " + Quote(p.string()) + " -f framemd5 " + Quote(sum.string()));
            return Bytes(sum);
        };
        sameDecoded = sameDecoded && fs::exists(other) && md5(entry.path()) == md5(other);
    }
    std::printf("outputs: bytes %s, decoded pictures and sound %s\n", sameBytes ? "identical" : "DIFFER",
                sameDecoded ? "identical" : "DIFFER");
    fs::remove_all(work);
    return sameDecoded ? 0 : 1;
}
