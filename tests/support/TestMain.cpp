// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestMedia.h"

int main(int argc, char** argv) {
    // Tests never need a display or a sound card; a caller's own choice still wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Batch journals go to a private state folder, never the user's; the programs tests start inherit it.
    setenv("XDG_STATE_HOME", (testmedia::TempDir() + "/state").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
