// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a source through the engine's demux and decode path: open, a short run into a
// cheap output, close. Time is bounded by the run's length and frame limits.
#include <filesystem>

#include "engine/task/CustomFFmpeg.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietMediaLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source = fuzz::WriteScratch("source.bin", data, size);
    const std::string output = fuzz::ScratchDir() + "/out.nut";
    std::filesystem::remove(output);
    TCustomFFmpeg task;
    task.Reset();
    try {
        if (task.OpenInput(source)) {
            task.SetOption("t", "1");
            task.SetOption("vframes", "8");
            task.SetOption("aframes", "16");
            task.SetOption("s", "32x32");
            task.SetOption("vcodec", "rawvideo");
            task.SetOption("acodec", "pcm_s16le");
            if (task.AddOutput(output, false) >= 0) task.Transcode();
        }
    } catch (const FFmpegException&) {
        // the failure's message is the outcome
    }
    task.CloseCodecs();
    task.Cleanup();
    std::filesystem::remove(output);
    return 0;
}
