// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AVX2 helpers that take 32 BGR24 pixels (96 bytes) apart into one register per channel and lay
// them out again (AVX-512 VBMI ones for 64 pixels below). Each 128-bit lane of a channel register
// holds 16 pixels: lane 0 the first 16, lane 1 the next 16. Callers compile these only into
// functions marked target("avx2") (or the VBMI target) and run them only after a runtime check of
// the processor.
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILLMAR_HAVE_AVX2_PATH 1
#endif

#ifdef QUILLMAR_HAVE_AVX2_PATH

namespace bgr24avx2 {

// Byte shuffles that gather one channel of 16 pixels out of one of the three 16-byte chunks that
// hold them (-1 = from another chunk), the same in both 128-bit lanes.
struct alignas(32) TChannelMasks {
    int8_t mask[3][3][32];  // [channel][chunk]
};
constexpr TChannelMasks MakeChannelMasks() {
    TChannelMasks t{};
    for (int channel = 0; channel < 3; ++channel)
        for (int chunk = 0; chunk < 3; ++chunk)
            for (int k = 0; k < 16; ++k) {
                const int at = 3 * k + channel;
                const int8_t index = static_cast<int8_t>(at / 16 == chunk ? at % 16 : -1);
                t.mask[channel][chunk][k] = index;
                t.mask[channel][chunk][k + 16] = index;
            }
    return t;
}
inline constexpr TChannelMasks kChannelMasks = MakeChannelMasks();

// How the 16 pixels of a lane are ordered in the channel registers handed to StoreChannels.
enum class TLaneOrder {
    Pixel,    // in pixel order, as SplitChannels gives them
    EvenOdd,  // the 8 even pixels first, then the 8 odd ones
};

// Byte shuffles that lay out 16 pixels as BGR24 from their three channel registers:
// [output chunk][channel].
struct alignas(32) TPackMasks {
    int8_t mask[3][3][32];
};
constexpr TPackMasks MakePackMasks(TLaneOrder order) {
    TPackMasks t{};
    for (int chunk = 0; chunk < 3; ++chunk)
        for (int channel = 0; channel < 3; ++channel)
            for (int j = 0; j < 16; ++j) {
                const int at = chunk * 16 + j;
                const int pixel = at / 3;
                const int from = order == TLaneOrder::Pixel ? pixel : pixel % 2 ? 8 + pixel / 2 : pixel / 2;
                const int8_t index = static_cast<int8_t>(at % 3 == channel ? from : -1);
                t.mask[chunk][channel][j] = index;
                t.mask[chunk][channel][j + 16] = index;
            }
    return t;
}
inline constexpr TPackMasks kPackMasks[2] = {MakePackMasks(TLaneOrder::Pixel), MakePackMasks(TLaneOrder::EvenOdd)};

__attribute__((target("avx2"))) inline __m256i LoadLanes(const uint8_t* low, const uint8_t* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

__attribute__((target("avx2"))) inline __m256i Gather(const __m256i chunks[3], int channel) {
    const auto* m = reinterpret_cast<const __m256i*>(kChannelMasks.mask[channel]);
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(chunks[0], _mm256_load_si256(m)),
                                           _mm256_shuffle_epi8(chunks[1], _mm256_load_si256(m + 1))),
                           _mm256_shuffle_epi8(chunks[2], _mm256_load_si256(m + 2)));
}

// 32 pixels into their blue, green and red bytes, in pixel order.
__attribute__((target("avx2"))) inline void SplitChannels(const uint8_t* p, __m256i& b, __m256i& g, __m256i& r) {
    const __m256i chunks[3] = {LoadLanes(p, p + 48), LoadLanes(p + 16, p + 64), LoadLanes(p + 32, p + 80)};
    b = Gather(chunks, 0);
    g = Gather(chunks, 1);
    r = Gather(chunks, 2);
}

__attribute__((target("avx2"))) inline __m256i PackChunk(__m256i b, __m256i g, __m256i r, const TPackMasks& masks,
                                                         int chunk) {
    const auto* m = reinterpret_cast<const __m256i*>(masks.mask[chunk]);
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(b, _mm256_load_si256(m)), _mm256_shuffle_epi8(g, _mm256_load_si256(m + 1))),
        _mm256_shuffle_epi8(r, _mm256_load_si256(m + 2)));
}

// Writes 32 pixels (96 bytes) from their channel registers.
template <TLaneOrder order>
__attribute__((target("avx2"))) inline void StoreChannels(uint8_t* p, __m256i b, __m256i g, __m256i r) {
    const TPackMasks& masks = kPackMasks[order == TLaneOrder::Pixel ? 0 : 1];
    // Lane 0 of the chunks holds bytes 0..47 of the 96, lane 1 bytes 48..95.
    const __m256i c0 = PackChunk(b, g, r, masks, 0), c1 = PackChunk(b, g, r, masks, 1),
                  c2 = PackChunk(b, g, r, masks, 2);
    auto* out = reinterpret_cast<__m256i*>(p);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(c0, c1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(c2, c0, 0x30));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(c1, c2, 0x31));
}

}  // namespace bgr24avx2

// The same for 64 pixels (192 bytes) in 512-bit registers on processors with AVX-512 VBMI, with
// byte permutes: a channel's bytes in the first two of the three registers come with one
// two-register permute, those in the third with a masked one; laying them out goes the same way
// round. Channel registers hold their 64 pixels in pixel order, or (EvenOdd) per 128-bit lane the
// 8 even pixels of its 16 before the 8 odd ones.
#define QUILLMAR_VBMI_TARGET "avx2,avx512f,avx512bw,avx512vl,avx512vbmi"

namespace bgr24vbmi {

using bgr24avx2::TLaneOrder;

inline bool Available() {
    static const bool vbmi = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                             __builtin_cpu_supports("avx512vbmi");
    return vbmi;
}

struct alignas(64) TPermutes {
    uint8_t low[3][64];  // [channel]: index into the first two registers (bit 6: the second)
    uint8_t high[3][64];  // [channel]: index into the third
    uint64_t fromHigh[3];
    uint8_t blueGreen[2][3][64];  // [order][output register]: index into blue and green (bit 6: green)
    uint8_t red[2][3][64];
    uint64_t fromRed[3];
};
constexpr TPermutes MakePermutes() {
    TPermutes t{};
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i) {
            const int at = 3 * i + ch;
            t.low[ch][i] = static_cast<uint8_t>(at < 128 ? at : 0);
            t.high[ch][i] = static_cast<uint8_t>(at < 128 ? 0 : at - 128);
            if (at >= 128) t.fromHigh[ch] |= uint64_t{1} << i;
        }
    for (int order = 0; order < 2; ++order)
        for (int o = 0; o < 3; ++o)
            for (int j = 0; j < 64; ++j) {
                const int at = 64 * o + j, pixel = at / 3, ch = at % 3;
                const int q = pixel % 16;
                const int from = order == 0 ? pixel : pixel - q + (q % 2 ? 8 + q / 2 : q / 2);
                t.blueGreen[order][o][j] = static_cast<uint8_t>(ch == 1 ? 64 + from : ch == 0 ? from : 0);
                t.red[order][o][j] = static_cast<uint8_t>(ch == 2 ? from : 0);
                if (order == 0 && ch == 2) t.fromRed[o] |= uint64_t{1} << j;
            }
    return t;
}
inline constexpr TPermutes kPermutes = MakePermutes();

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline __m512i Load(const uint8_t* p) { return _mm512_loadu_si512(p); }

// 64 pixels into their blue, green and red bytes, in pixel order.
__attribute__((target(QUILLMAR_VBMI_TARGET))) inline void SplitChannels(const uint8_t* p, __m512i& b, __m512i& g,
                                                                        __m512i& r) {
    const __m512i c0 = Load(p), c1 = Load(p + 64), c2 = Load(p + 128);
    __m512i* out[3] = {&b, &g, &r};
    for (int ch = 0; ch < 3; ++ch) {
        const __m512i low = _mm512_permutex2var_epi8(c0, Load(kPermutes.low[ch]), c1);
        *out[ch] = _mm512_mask_permutexvar_epi8(low, kPermutes.fromHigh[ch], Load(kPermutes.high[ch]), c2);
    }
}

// Writes 64 pixels (192 bytes) from their channel registers.
template <TLaneOrder order>
__attribute__((target(QUILLMAR_VBMI_TARGET))) inline void StoreChannels(uint8_t* p, __m512i b, __m512i g, __m512i r) {
    constexpr int k = order == TLaneOrder::Pixel ? 0 : 1;
    for (int o = 0; o < 3; ++o) {
        const __m512i bg = _mm512_permutex2var_epi8(b, Load(kPermutes.blueGreen[k][o]), g);
        _mm512_storeu_si512(p + 64 * o,
                            _mm512_mask_permutexvar_epi8(bg, kPermutes.fromRed[o], Load(kPermutes.red[k][o]), r));
    }
}

}  // namespace bgr24vbmi

#endif  // QUILLMAR_HAVE_AVX2_PATH
