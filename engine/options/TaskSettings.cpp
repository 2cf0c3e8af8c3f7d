// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/options/TaskSettings.h"

void TOutputSettings::TakeSourceDefaults(const TSourceDefaults& d) {
    // A zero aspect keeps the one already set, or falls back to 4/3. A 0/0 rate leaves the current
    // rate.
    if (d.picture) {
        frameWidth = d.frameWidth;
        frameHeight = d.frameHeight;
        if (d.frameAspectRatio != 0.0)
            frameAspectRatio = d.frameAspectRatio;
        else if (frameAspectRatio == 0.0)
            frameAspectRatio = 4.0 / 3.0;
        pixelFormat = d.pixelFormat;
        if (d.frameRate.num > 0 && d.frameRate.den > 0) frameRate = d.frameRate;
    }
    if (d.sound) {
        inputChannelLayout = d.channelLayout;
        // Zero channels or sample rate keep the current value.
        if (d.channels > 0) audioChannels = d.channels;
        if (d.sampleRate > 0) audioSampleRate = d.sampleRate;
        sampleFormat = d.sampleFormat;
    }
}

TOutputFileSettings TOutputSettings::TakeFile() {
    // Format, metadata and stream ids reset; timestamp and mux settings stay.
    TOutputFileSettings taken = file;
    file.formatName.clear();
    file.metadata.clear();
    file.streamIds.fill(0);
    return taken;
}

TInputSettings TTaskSettings::TakeInput() {
    // Clears the start time, output format and codec names so they do not carry over.
    TInputSettings taken = std::move(nextInput);
    nextInput = TInputSettings{};
    run.startTimeUs = 0;
    nextOutput.file.formatName.clear();
    for (TStreamKindSettings* kind : {&nextOutput.video, &nextOutput.audio, &nextOutput.subtitle}) kind->codecName.clear();
    return taken;
}
