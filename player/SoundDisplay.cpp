// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/SoundDisplay.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {
// Luma for the waveform bars; FillBlack uses 16 for black, so the bars are full studio-range white
// on black.
constexpr uint8_t kWhite = 235;
}

void TSampleRing::Append(const int16_t* samples, int count) {
    while (count > 0) {
        // Copies only up to the end of the array and wraps the write index to 0 for the rest, e.g.
        // with writeIndex_ at kSize - 2 and count 5 the loop copies 2 entries, then 3 from index
        // 0.
        const int n = std::min(count, kSize - writeIndex_);
        std::memcpy(samples_.data() + writeIndex_, samples, static_cast<size_t>(n) * sizeof(int16_t));
        samples += n;
        count -= n;
        writeIndex_ = (writeIndex_ + n) % kSize;
    }
}

int WaveformStart(const TSampleRing& ring, int channels, int delaySamples) {
    // Entries are interleaved, so going back delaySamples frames means going back delaySamples *
    // channels entries.
    const int x = TSampleRing::Wrap(ring.WriteIndex() - delaySamples * channels);
    int best = x;
    int bestScore = INT_MIN;
    // Steps by channels so every candidate k keeps the same channel alignment as x; at most 1000
    // entries back are searched.
    for (int i = 0; i < 1000; i += channels) {
        const int k = TSampleRing::Wrap(x - i);
        const int a = ring.At(k), b = ring.At(k + 4 * channels), c = ring.At(k + 5 * channels),
                  d = ring.At(k + 9 * channels);
        const int score = a - d;
        // Only candidates whose samples 4 and 5 frames later differ in sign qualify; if none do,
        // best stays x. The strict > keeps the newest candidate on a tie.
        if (score > bestScore && ((b < 0) != (c < 0))) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}

void DrawWaveform(TYuvPicture& area, const TSampleRing& ring, int start, int channels) {
    area.FillBlack();
    if (channels <= 0 || area.Empty()) return;
    const int w = area.width;
    const int h = area.height / channels;
    // Example: with a band height of 200, scale is 90, so a full-scale sample of 32767 gives
    // (32767 * 90) >> 15 = 89 rows.
    const int scale = h * 9 / 20;
    auto set = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < area.height) area.y[static_cast<size_t>(y) * w + x] = kWhite;
    };
    for (int c = 0; c < channels; ++c) {
        const int y0 = c * h + h / 2;
        int i = start + c;
        for (int x = 0; x < w; ++x, i += channels) {
            const int v = (ring.At(i) * scale) >> 15;
            // Negative values draw from y0 + v up to the band's centre and positive ones from the
            // centre down.
            const int from = v >= 0 ? y0 : y0 + v;
            for (int y = from; y < from + (v >= 0 ? v : -v); ++y) set(x, y);
        }
    }
    // Separator lines are drawn last, at the top edge of each band after the first.
    for (int c = 1; c < channels; ++c)
        for (int x = 0; x < w; ++x) set(x, c * h);
}
