// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PictureAdjustRows.h"

#include <algorithm>

#include "base/Bgr24Avx2.h"

namespace {

uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

void LevelsScalar(uint8_t* p, int bytes, const uint8_t* levels) {
    for (int i = 0; i < bytes; ++i) p[i] = levels[p[i]];
}

void ColorScalar(uint8_t* p, int width, const uint8_t* byAverage) {
    for (int x = 0; x < width; ++x, p += 3) {
        const unsigned average = (unsigned{p[0]} + p[1] + p[2]) / 3;
        const uint8_t* row = byAverage + average * 256;
        const uint8_t b0 = row[p[0]];
        const uint8_t b1 = row[p[1]];
        const uint8_t b2 = row[p[2]];
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
    }
}

// The vector forms hold the saturation step in 16 bits: S[m] = ((m + 1) << 7) * (s << 1) >> 16
// needs s << 1 to fit, and a - S[a] + S[v] then stays within -257..767.
constexpr int32_t kMaxVectorSaturation = 512;

#ifdef QUILLMAR_HAVE_AVX2_PATH

using bgr24avx2::SplitChannels;
using bgr24avx2::StoreChannels;
using bgr24avx2::TLaneOrder;

// A 256-entry byte table through 16-entry shuffles: a shuffle gives 0 where its index byte has the
// top bit set, so counting down from the byte in steps of 16 (saturating) lets the rows up to its
// high nibble take part; they xor to its entry. The upper half does the same with the top bit
// flipped.
__attribute__((target("avx2"))) inline __m256i LookupAvx2(const TAdjustRows::TNibbleSteps& steps, __m256i index) {
    const auto* step = reinterpret_cast<const __m256i*>(steps.step);
    const __m256i sixteen = _mm256_set1_epi8(16);
    // The halves are two independent chains; unrolled so that they interleave.
    __m256i w[2] = {index, _mm256_xor_si256(index, _mm256_set1_epi8(static_cast<char>(0x80)))};
    __m256i r[2] = {_mm256_shuffle_epi8(_mm256_loadu_si256(step), w[0]),
                    _mm256_shuffle_epi8(_mm256_loadu_si256(step + 8), w[1])};
#pragma GCC unroll 8
    for (int h = 1; h < 8; ++h)
#pragma GCC unroll 2
        for (int half = 0; half < 2; ++half) {
            w[half] = _mm256_subs_epi8(w[half], sixteen);
            r[half] = _mm256_xor_si256(r[half], _mm256_shuffle_epi8(_mm256_loadu_si256(step + 8 * half + h), w[half]));
        }
    return _mm256_xor_si256(r[0], r[1]);
}

// The table in eight registers of 32 entries; permutes pick within pairs by the index's low six
// bits, its bits 6 and 7 pick the pair.
struct TPermuteTable {
    __m256i part[8];
};

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline TPermuteTable LoadPermuteTable(const uint8_t* levels) {
    TPermuteTable t;
    for (int i = 0; i < 8; ++i) t.part[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + 32 * i));
    return t;
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline __m256i LookupVbmi(const TPermuteTable& t, __m256i index) {
    const __m256i q0 = _mm256_permutex2var_epi8(t.part[0], index, t.part[1]);
    const __m256i q1 = _mm256_permutex2var_epi8(t.part[2], index, t.part[3]);
    const __m256i q2 = _mm256_permutex2var_epi8(t.part[4], index, t.part[5]);
    const __m256i q3 = _mm256_permutex2var_epi8(t.part[6], index, t.part[7]);
    const __mmask32 bit6 = _mm256_test_epi8_mask(index, _mm256_set1_epi8(0x40));
    const __mmask32 bit7 = _mm256_movepi8_mask(index);
    return _mm256_mask_blend_epi8(bit7, _mm256_mask_blend_epi8(bit6, q0, q1), _mm256_mask_blend_epi8(bit6, q2, q3));
}

// S[v] of 16 values 0..255; scale = saturation << 1.
__attribute__((target("avx2"))) inline __m256i Saturation16(__m256i v, __m256i scale) {
    return _mm256_mulhi_epu16(_mm256_slli_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(1)), 7), scale);
}

__attribute__((target("avx2"))) inline void SaturateHalf(__m256i& b, __m256i& g, __m256i& r, __m256i scale) {
    // sum * 21846 >> 16 is sum / 3 floored for every sum up to 765.
    const __m256i average = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(b, g), r), _mm256_set1_epi16(21846));
    const __m256i grey = _mm256_sub_epi16(average, Saturation16(average, scale));
    b = _mm256_add_epi16(grey, Saturation16(b, scale));
    g = _mm256_add_epi16(grey, Saturation16(g, scale));
    r = _mm256_add_epi16(grey, Saturation16(r, scale));
}

// The saturation step of 32 pixels, clamped to bytes.
__attribute__((target("avx2"))) inline void Saturate(__m256i& b, __m256i& g, __m256i& r, __m256i scale) {
    const __m256i z = _mm256_setzero_si256();
    __m256i bl = _mm256_unpacklo_epi8(b, z), gl = _mm256_unpacklo_epi8(g, z), rl = _mm256_unpacklo_epi8(r, z);
    __m256i bh = _mm256_unpackhi_epi8(b, z), gh = _mm256_unpackhi_epi8(g, z), rh = _mm256_unpackhi_epi8(r, z);
    SaturateHalf(bl, gl, rl, scale);
    SaturateHalf(bh, gh, rh, scale);
    // Lane-wise like the unpacking, so the pixel order comes back; packing clamps to 0..255.
    b = _mm256_packus_epi16(bl, bh);
    g = _mm256_packus_epi16(gl, gh);
    r = _mm256_packus_epi16(rl, rh);
}

// The table in four registers of 64 entries: two-register permutes by the index's low seven bits,
// its top bit picks the half.
struct TPermuteTable512 {
    __m512i part[4];
};

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline TPermuteTable512 LoadPermuteTable512(const uint8_t* levels) {
    TPermuteTable512 t;
    for (int i = 0; i < 4; ++i) t.part[i] = _mm512_loadu_si512(levels + 64 * i);
    return t;
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline __m512i Lookup512(const TPermuteTable512& t, __m512i index) {
    const __m512i low = _mm512_permutex2var_epi8(t.part[0], index, t.part[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.part[2], index, t.part[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline __m512i Saturation512(__m512i v, __m512i scale) {
    return _mm512_mulhi_epu16(_mm512_slli_epi16(_mm512_add_epi16(v, _mm512_set1_epi16(1)), 7), scale);
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline void SaturateHalf512(__m512i& b, __m512i& g, __m512i& r,
                                                                          __m512i scale) {
    const __m512i average = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_add_epi16(b, g), r), _mm512_set1_epi16(21846));
    const __m512i grey = _mm512_sub_epi16(average, Saturation512(average, scale));
    b = _mm512_add_epi16(grey, Saturation512(b, scale));
    g = _mm512_add_epi16(grey, Saturation512(g, scale));
    r = _mm512_add_epi16(grey, Saturation512(r, scale));
}

// Saturate for 64 pixels.
__attribute__((target(QUILLMAR_VBMI_TARGET))) inline void Saturate512(__m512i& b, __m512i& g, __m512i& r,
                                                                      __m512i scale) {
    const __m512i z = _mm512_setzero_si512();
    __m512i bl = _mm512_unpacklo_epi8(b, z), gl = _mm512_unpacklo_epi8(g, z), rl = _mm512_unpacklo_epi8(r, z);
    __m512i bh = _mm512_unpackhi_epi8(b, z), gh = _mm512_unpackhi_epi8(g, z), rh = _mm512_unpackhi_epi8(r, z);
    SaturateHalf512(bl, gl, rl, scale);
    SaturateHalf512(bh, gh, rh, scale);
    b = _mm512_packus_epi16(bl, bh);
    g = _mm512_packus_epi16(gl, gh);
    r = _mm512_packus_epi16(rl, rh);
}

// Each kernel does whole blocks of 32 bytes (levels) or 32 pixels (colour) and returns how many it
// did; the table loops do the rest of the row. The AVX2 and VBMI loops are written out twice: code
// shared between them would have to be compiled for the smaller instruction set, and the VBMI
// look-up cannot be inlined into it.
__attribute__((target("avx2"))) int LevelsAvx2(uint8_t* p, int bytes, const TAdjustRows::TNibbleSteps& steps) {
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(p + i);
        _mm256_storeu_si256(at, LookupAvx2(steps, _mm256_loadu_si256(at)));
    }
    return i;
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) int LevelsVbmi(uint8_t* p, int bytes, const uint8_t* levels) {
    const TPermuteTable512 wide = LoadPermuteTable512(levels);
    int i = 0;
    for (; i + 64 <= bytes; i += 64) _mm512_storeu_si512(p + i, Lookup512(wide, _mm512_loadu_si512(p + i)));
    const TPermuteTable table = LoadPermuteTable(levels);
    for (; i + 32 <= bytes; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(p + i);
        _mm256_storeu_si256(at, LookupVbmi(table, _mm256_loadu_si256(at)));
    }
    return i;
}

__attribute__((target("avx2"))) int ColorAvx2(uint8_t* p, int width, int32_t saturation, bool lookup,
                                              const TAdjustRows::TNibbleSteps& steps) {
    const __m256i scale = _mm256_set1_epi16(static_cast<short>(saturation << 1));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        uint8_t* at = p + 3 * x;
        __m256i b, g, r;
        SplitChannels(at, b, g, r);
        Saturate(b, g, r, scale);
        if (lookup) {
            b = LookupAvx2(steps, b);
            g = LookupAvx2(steps, g);
            r = LookupAvx2(steps, r);
        }
        StoreChannels<TLaneOrder::Pixel>(at, b, g, r);
    }
    return x;
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) int ColorVbmi(uint8_t* p, int width, int32_t saturation, bool lookup,
                                                            const uint8_t* levels) {
    int x = 0;
    {
        const __m512i scale = _mm512_set1_epi16(static_cast<short>(saturation << 1));
        const TPermuteTable512 table = LoadPermuteTable512(levels);
        for (; x + 64 <= width; x += 64) {
            uint8_t* at = p + 3 * x;
            __m512i b, g, r;
            bgr24vbmi::SplitChannels(at, b, g, r);
            Saturate512(b, g, r, scale);
            if (lookup) {
                b = Lookup512(table, b);
                g = Lookup512(table, g);
                r = Lookup512(table, r);
            }
            bgr24vbmi::StoreChannels<TLaneOrder::Pixel>(at, b, g, r);
        }
    }
    // A tail of 32 or more pixels in 256 bits.
    const __m256i scale = _mm256_set1_epi16(static_cast<short>(saturation << 1));
    const TPermuteTable table = LoadPermuteTable(levels);
    for (; x + 32 <= width; x += 32) {
        uint8_t* at = p + 3 * x;
        __m256i b, g, r;
        SplitChannels(at, b, g, r);
        Saturate(b, g, r, scale);
        if (lookup) {
            b = LookupVbmi(table, b);
            g = LookupVbmi(table, g);
            r = LookupVbmi(table, r);
        }
        StoreChannels<TLaneOrder::Pixel>(at, b, g, r);
    }
    return x;
}

#endif  // QUILLMAR_HAVE_AVX2_PATH

TAdjustKernel Resolve(TAdjustKernel kernel) {
    if (kernel == TAdjustKernel::Best) {
        if (HasAdjustKernel(TAdjustKernel::Avx512Vbmi)) return TAdjustKernel::Avx512Vbmi;
        if (HasAdjustKernel(TAdjustKernel::Avx2)) return TAdjustKernel::Avx2;
        return TAdjustKernel::Scalar;
    }
    return HasAdjustKernel(kernel) ? kernel : TAdjustKernel::Scalar;
}

}  // namespace

bool HasAdjustKernel(TAdjustKernel kernel) {
    switch (kernel) {
    case TAdjustKernel::Best:
    case TAdjustKernel::Scalar:
        return true;
#ifdef QUILLMAR_HAVE_AVX2_PATH
    case TAdjustKernel::Avx2: {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
    }
    case TAdjustKernel::Avx512Vbmi: {
        return bgr24vbmi::Available();
    }
#else
    case TAdjustKernel::Avx2:
    case TAdjustKernel::Avx512Vbmi:
        return false;
#endif
    }
    return false;
}

TAdjustRows::TAdjustRows(const std::array<uint8_t, 256>& levels, bool color, int32_t saturation)
    : color_(color),
      vectorColor_(color && saturation >= 0 && saturation <= kMaxVectorSaturation),
      saturation_(saturation),
      levels_(levels) {
    for (int i = 0; i < 256; ++i)
        if (levels_[i] != i) levelsIdentity_ = false;
    for (int half = 0; half < 2; ++half)
        for (int h = 0; h < 8; ++h)
            for (int k = 0; k < 16; ++k) {
                const int at = 128 * half + 16 * h + k;
                const uint8_t step = static_cast<uint8_t>(levels_[at] ^ (h ? levels_[at - 16] : 0));
                steps_.step[8 * half + h][k] = step;
                steps_.step[8 * half + h][k + 16] = step;
            }
    if (!color_) return;

    // A channel depends only on itself and on its pixel's floored average, so one table per average
    // holds the whole colour step: avg - S[avg] + S[v], clamped, through the levels.
    std::array<int64_t, 256> sat{};
    for (int m = 0; m < 256; ++m) sat[m] = ((m + 1) * static_cast<int64_t>(saturation)) >> 8;
    byAverage_.resize(256 * 256);
    for (int a = 0; a < 256; ++a) {
        const int64_t grey = a - sat[a];
        uint8_t* row = byAverage_.data() + a * 256;
        for (int v = 0; v < 256; ++v) row[v] = levels_[ClampByte(grey + sat[v])];
    }
}

bool TAdjustRows::Vector(TAdjustKernel kernel) const {
    return Resolve(kernel) != TAdjustKernel::Scalar && (!color_ || vectorColor_);
}

void TAdjustRows::Apply(uint8_t* row, int width, TAdjustKernel kernel) const {
    if (!Active() || width <= 0) return;
#ifdef QUILLMAR_HAVE_AVX2_PATH
    kernel = Resolve(kernel);
#else
    (void)kernel;
#endif
    if (!color_) {
        const int bytes = width * 3;
        int done = 0;
#ifdef QUILLMAR_HAVE_AVX2_PATH
        if (kernel == TAdjustKernel::Avx512Vbmi) done = LevelsVbmi(row, bytes, levels_.data());
        else if (kernel == TAdjustKernel::Avx2) done = LevelsAvx2(row, bytes, steps_);
#endif
        LevelsScalar(row + done, bytes - done, levels_.data());
        return;
    }
    int done = 0;
#ifdef QUILLMAR_HAVE_AVX2_PATH
    if (vectorColor_) {
        if (kernel == TAdjustKernel::Avx512Vbmi)
            done = ColorVbmi(row, width, saturation_, !levelsIdentity_, levels_.data());
        else if (kernel == TAdjustKernel::Avx2)
            done = ColorAvx2(row, width, saturation_, !levelsIdentity_, steps_);
    }
#endif
    ColorScalar(row + 3 * static_cast<std::ptrdiff_t>(done), width - done, byAverage_.data());
}
