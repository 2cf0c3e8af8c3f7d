// SPDX-License-Identifier: GPL-3.0-or-later
// Any option names and values through the engine's dispatcher, then the task's set-up and a
// short run on a tiny source: each step must work or fail with its message.
#include <cstdlib>
#include <filesystem>

#include "engine/task/CustomFFmpeg.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::string gSource;
}

// Full stacks for leaks, so that the suppression of a leak inside the filter libraries (which have
// no frame pointers) sees the call that reached it.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietMediaLibraries();
    // Files that options name (two-pass logs, statistics) land in the scratch folder.
    std::filesystem::current_path(fuzz::ScratchDir());
    gSource = fuzz::ScratchDir() + "/source.mkv";
    const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=64x48:rate=10:duration=0.3 "
                             "-f lavfi -i sine=sample_rate=8000:duration=0.3 -c:v mpeg4 -c:a pcm_s16le " + gSource;
    if (std::system(make.c_str()) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // NUL-separated: NAME, VALUE, NAME, VALUE, ... ; the last field picks the output's extension.
    const std::vector<std::string> fields = fuzz::Fields(data, size, 17);
    static const char* const kExtensions[] = {"mkv", "mp4", "avi", "nut", "wav", "mp3", "3gp", "flv", "mpg", "ts"};
    const std::string ext = kExtensions[fields.empty() || fields.back().empty()
                                            ? 0
                                            : static_cast<unsigned char>(fields.back()[0]) % std::size(kExtensions)];
    const std::string output = fuzz::ScratchDir() + "/out." + ext;
    std::filesystem::remove(output);

    TCustomFFmpeg task;
    task.Reset();
    try {
        for (size_t i = 0; i + 1 < fields.size(); i += 2) {
            // Values naming other folders would let the fuzzer write anywhere.
            if (fields[i + 1].find('/') != std::string::npos) continue;
            task.SetOption(fields[i], fields[i + 1]);
        }
        task.SetOption("t", "0.3");
        if (task.OpenInput(gSource) && task.AddOutput(output, false) >= 0) task.Transcode();
    } catch (const FFmpegException&) {
        // a refused option or a failed set-up, with its message
    }
    task.CloseCodecs();
    task.Cleanup();
    std::filesystem::remove(output);
    return 0;
}
