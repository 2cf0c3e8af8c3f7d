// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a file the preview player opens and plays for a moment without a display: its
// read, decode and clock threads must take them, then stop cleanly.
#include <cstdlib>
#include <memory>

#include "base/MainThread.h"
#include "fuzz/FuzzSupport.h"
#include "player/FFPlayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fuzz::QuietMediaLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratch("play.bin", data, size);
    static const auto dispatcher = [] {
        auto d = std::make_shared<TQueueDispatcher>();
        SetMainThreadDispatcher(d);
        return d;
    }();
    TFFPlayer player;
    player.SetMute(true);
    if (player.LoadLibraries("") && player.Open(path, nullptr)) {
        // Long enough for the threads to read and decode the first packets.
        dispatcher->ServeUntil([] { return false; }, 150);
        player.Stop(true);
    }
    return 0;
}
