// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerTypes.h"

// Returns each state's own enumerator name as a static string, for logs.
const char* PlayStateName(TPlayState state) {
    switch (state) {
        case psPlay: return "psPlay";
        case psPause: return "psPause";
        case psResume: return "psResume";
        case psStep: return "psStep";
        case psStop: return "psStop";
        case psEnd: return "psEnd";
    }
    // Reached only for a value outside the six enumerators, such as a cast integer.
    return "?";
}

const char* AudioDriverName(TAudioDriver driver) {
    switch (driver) {
        case adDefault: return nullptr;
        case adDirectSound: return "pulseaudio";
        case adWaveOut: return "alsa";
        case adSilent: return "dummy";
    }
    // A value outside the enumeration gets nullptr, the same as adDefault.
    return nullptr;
}
