// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-pixel step of the colour and exposure adjustment (PictureEffects.h), one row at a time:
// the plain table loops, which are the reference, and vector forms for x86 processors with AVX2
// (byte look-ups through nibble shuffles) or AVX-512 VBMI (byte look-ups through permutes), picked
// at run time. Every form gives the very same bytes.
//
// Threads: read-only after construction; Apply may run on several threads at once.
#include <array>
#include <cstdint>
#include <vector>

enum class TAdjustKernel {
    Best,        // the fastest form this processor has
    Scalar,      // the table loops the vector forms must match
    Avx2,        // 32 bytes at a time, look-ups through nibble shuffles
    Avx512Vbmi,  // 32 bytes at a time, look-ups through byte permutes
};

// Whether this processor (and build) runs a kernel; Best and Scalar always run.
bool HasAdjustKernel(TAdjustKernel kernel);

class TAdjustRows {
public:
    // Leaves every row alone.
    TAdjustRows() = default;
    // Every byte ends up through `levels`. With `color`, a channel v of a pixel whose bytes average
    // (floored) to a first becomes clamp(a - S[a] + S[v], 0, 255), S[m] = ((m + 1) * saturation) >> 8.
    TAdjustRows(const std::array<uint8_t, 256>& levels, bool color, int32_t saturation);

    bool Active() const { return color_ || !levelsIdentity_; }
    // Whether `kernel` runs these rows in vector code on this processor (most of each row).
    bool Vector(TAdjustKernel kernel) const;
    // Adjusts `width` pixels (3 bytes each) in place. A kernel the processor lacks runs as Scalar.
    void Apply(uint8_t* row, int width, TAdjustKernel kernel = TAdjustKernel::Best) const;

    // The nibble-shuffle form of a byte table: 16 rows of 16 bytes, each twice (one per 128-bit
    // lane). Rows 0..7 cover entries 0..127, rows 8..15 entries 128..255: the first row of a half
    // holds its first 16 entries, every later row its next 16 xor the 16 before them, so the rows of
    // a half up to an entry's own xor to it.
    struct TNibbleSteps {
        uint8_t step[16][32];
    };

private:
    bool color_ = false;
    bool levelsIdentity_ = true;
    bool vectorColor_ = false;  // the saturation fits the vector forms' 16-bit arithmetic
    int32_t saturation_ = 256;
    std::array<uint8_t, 256> levels_{};
    TNibbleSteps steps_{};
    // Colour pass of the table loops: byAverage_[a * 256 + v] = levels_[clamp(a - S[a] + S[v])].
    std::vector<uint8_t> byAverage_;
};
