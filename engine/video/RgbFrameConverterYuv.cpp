// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/video/RgbFrameConverterYuv.h"

#include <cstddef>

#include "base/Bgr24Avx2.h"

namespace {

// Luma weights x 65536, applied as (value << 8) * weight >> 16: the result keeps 8 fraction bits.
constexpr int kYR = 16829, kYG = 33039, kYB = 6416;
// Chroma weights x 32768, applied to the 2x2 sum << 5 with rounding: 7 fraction bits remain.
constexpr int kUR = -4857, kUG = -9535, kUB = 14392;
constexpr int kVR = 14392, kVG = -12052, kVB = -2341;
// Black (0,0,0) gives 4224 >> 8 = 16. White gives 16763 + 32909 + 6390 + 4224 = 60286, and 60286
// >> 8 = 235. That largest sum stays below 65536, which the vector path needs because it adds in
// 16-bit lanes and shifts them as unsigned.
constexpr int kLumaOffset = (16 << 8) + 128;      // 16 and the rounding half, 8 fraction bits
// Mid-grey 128 in all four pixels: each sum is 512, or 16384 after the shift. The U terms -2428,
// -4767 and 7196 add to 1, and 1 + 16448 = 16449, which >> 7 gives 128. The V terms 7196, -6026
// and -1170 add to 0, which also gives 128.
constexpr int kChromaOffset = (128 << 7) + 64;    // 128 and the rounding half, 7 fraction bits

// The vector instructions' arithmetic, one value at a time.
inline int LumaTerm(int value, int weight) { return (value * 256 * weight) >> 16; }
// Matches _mm256_mulhrs_epi16: the product plus 2^14, shifted right by 15. A 2x2 sum is at most
// 1020, so sum << 5 is at most 32640 and still fits a signed 16-bit lane.
inline int ChromaTerm(int sum, int weight) { return ((sum << 5) * weight + 16384) >> 15; }
// Saturates the way the vector pack instructions do.
inline uint8_t ClampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Pixel bytes are stored blue, green, red, so p[2] is red.
inline uint8_t Luma(const uint8_t* p) {
    return static_cast<uint8_t>((LumaTerm(p[2], kYR) + LumaTerm(p[1], kYG) + LumaTerm(p[0], kYB) + kLumaOffset) >> 8);
}

// Columns [from, width) of a row pair; from and width even.
void RowPairScalar(const uint8_t* row0, const uint8_t* row1, uint8_t* y0, uint8_t* y1, uint8_t* u, uint8_t* v,
                   int from, int width) {
    // Each step covers a 2x2 block: four luma values, plus one U and one V taken from the block's
    // channel sums. It handles the whole row pair on the scalar form and the tail after the vector
    // blocks otherwise.
    for (int x = from; x < width; x += 2) {
        const uint8_t* a = row0 + 3 * x;
        const uint8_t* b = row1 + 3 * x;
        y0[x] = Luma(a);
        y0[x + 1] = Luma(a + 3);
        y1[x] = Luma(b);
        y1[x + 1] = Luma(b + 3);
        const int sb = a[0] + a[3] + b[0] + b[3];
        const int sg = a[1] + a[4] + b[1] + b[4];
        const int sr = a[2] + a[5] + b[2] + b[5];
        u[x / 2] = ClampByte(
            (ChromaTerm(sr, kUR) + ChromaTerm(sg, kUG) + ChromaTerm(sb, kUB) + kChromaOffset) >> 7);
        v[x / 2] = ClampByte(
            (ChromaTerm(sr, kVR) + ChromaTerm(sg, kVG) + ChromaTerm(sb, kVB) + kChromaOffset) >> 7);
    }
}

// YUV 4:2:0 to BGR24 with the scaler's own fixed-point steps (values << 3, 16-bit products keeping
// their high half, no rounding), so the pictures come out as the scaler's vector path makes them.
constexpr int kCY = 9539, kCRV = 13075, kCBU = 16525, kCGU = -3209, kCGV = -6660;  // x 8192
// Like _mm256_mulhi_epi16: the top 16 bits of the signed product, which floors negative results
// instead of rounding them.
inline int HighHalf(int a, int b) { return (a * b) >> 16; }

// Columns [from, width) of one row; from and width even.
void YuvRowScalar(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* bgr, int from, int width) {
    for (int x = from; x < width; x += 2) {
        // Chroma 128 becomes 0, while 0 and 255 become -1024 and 1016, so neutral chroma adds
        // nothing to any channel.
        const int cu = u[x / 2] * 8 - 1024;
        const int cv = v[x / 2] * 8 - 1024;
        const int blue = HighHalf(cu, kCBU);
        const int green = HighHalf(cu, kCGU) + HighHalf(cv, kCGV);
        const int red = HighHalf(cv, kCRV);
        for (int k = 0; k < 2; ++k) {
            // Luma 16 gives 0, and luma 235 gives 1752 * 9539 >> 16 = 255, so the range 16..235
            // stretches to 0..255 before the chroma terms are added.
            const int luma = HighHalf(y[x + k] * 8 - 128, kCY);
            uint8_t* p = bgr + 3 * (x + k);
            p[0] = ClampByte(luma + blue);
            p[1] = ClampByte(luma + green);
            p[2] = ClampByte(luma + red);
        }
    }
}

#ifdef QUILLMAR_HAVE_AVX2_PATH

using bgr24avx2::SplitChannels;

// The inputs are byte values already shifted left by 8. The unsigned high multiply gives (value <<
// 8) * weight >> 16, the same as LumaTerm. It has to be unsigned because kYG is above 32767 and
// would be negative as a signed 16-bit weight.
__attribute__((target("avx2"))) inline __m256i LumaHalf(__m256i b, __m256i g, __m256i r) {
    const __m256i terms = _mm256_add_epi16(_mm256_mulhi_epu16(r, _mm256_set1_epi16(static_cast<short>(kYR))),
                                           _mm256_mulhi_epu16(g, _mm256_set1_epi16(static_cast<short>(kYG))));
    const __m256i sum = _mm256_add_epi16(
        terms, _mm256_add_epi16(_mm256_mulhi_epu16(b, _mm256_set1_epi16(static_cast<short>(kYB))),
                                _mm256_set1_epi16(static_cast<short>(kLumaOffset))));
    return _mm256_srli_epi16(sum, 8);
}

// Widens the 32 bytes to 16 bits in two halves within each 128-bit lane, converts each half, and
// packs them back in the same lane order.
__attribute__((target("avx2"))) inline __m256i Luma32(__m256i b, __m256i g, __m256i r) {
    // Unpacking with zero below each byte gives value << 8 in 16 bits.
    const __m256i z = _mm256_setzero_si256();
    const __m256i low = LumaHalf(_mm256_unpacklo_epi8(z, b), _mm256_unpacklo_epi8(z, g), _mm256_unpacklo_epi8(z, r));
    const __m256i high = LumaHalf(_mm256_unpackhi_epi8(z, b), _mm256_unpackhi_epi8(z, g), _mm256_unpackhi_epi8(z, r));
    return _mm256_packus_epi16(low, high);  // lane-wise, so the pixel order comes back
}

// Sums of the 2x2 blocks (horizontal pairs, then the two rows), << 5 for the rounding multiply.
__attribute__((target("avx2"))) inline __m256i BlockSum(__m256i top, __m256i bottom) {
    // maddubs multiplies each unsigned byte by 1 and adds neighbouring pairs, giving the
    // horizontal pair sums in 16-bit lanes.
    const __m256i ones = _mm256_set1_epi8(1);
    return _mm256_slli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(top, ones), _mm256_maddubs_epi16(bottom, ones)), 5);
}

// mulhrs_epi16 reproduces ChromaTerm. The arithmetic shift keeps negative sums negative, so the
// later unsigned pack clamps them to 0 as ClampByte does.
__attribute__((target("avx2"))) inline __m256i Chroma16(__m256i sb, __m256i sg, __m256i sr, int wr, int wg, int wb) {
    const __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(sr, _mm256_set1_epi16(static_cast<short>(wr))),
                                          _mm256_mulhrs_epi16(sg, _mm256_set1_epi16(static_cast<short>(wg)))),
                         _mm256_add_epi16(_mm256_mulhrs_epi16(sb, _mm256_set1_epi16(static_cast<short>(wb))),
                                          _mm256_set1_epi16(static_cast<short>(kChromaOffset))));
    return _mm256_srai_epi16(sum, 7);
}

// Each step handles 32 pixels of both rows: 32 luma bytes per row, and 16 U and 16 V samples.
__attribute__((target("avx2"))) void RowPairAvx2(const uint8_t* row0, const uint8_t* row1, uint8_t* y0, uint8_t* y1,
                                                 uint8_t* u, uint8_t* v, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i b0, g0, r0, b1, g1, r1;
        SplitChannels(row0 + 3 * x, b0, g0, r0);
        SplitChannels(row1 + 3 * x, b1, g1, r1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y0 + x), Luma32(b0, g0, r0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y1 + x), Luma32(b1, g1, r1));
        const __m256i sb = BlockSum(b0, b1), sg = BlockSum(g0, g1), sr = BlockSum(r0, r1);
        // packus works per 128-bit lane and leaves the qwords in the order U0-7, V0-7, U8-15,
        // V8-15. permute4x64 with 0xD8 reorders them to 0, 2, 1, 3, so the low half holds 16 U
        // samples and the high half 16 V samples.
        const __m256i uv = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(Chroma16(sb, sg, sr, kUR, kUG, kUB), Chroma16(sb, sg, sr, kVR, kVG, kVB)), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), _mm256_castsi256_si128(uv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), _mm256_extracti128_si256(uv, 1));
    }
    // The columns left after the last full 32-pixel block, for example 8 of a 40-pixel remainder.
    RowPairScalar(row0, row1, y0, y1, u, v, x, width);
}

__attribute__((target("avx2"))) void YuvRowAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* bgr,
                                                int width) {
    // Masks the low byte of each 16-bit lane, which holds the even-numbered pixels of the 32
    // loaded.
    const __m256i lowBytes = _mm256_set1_epi16(0xFF);
    const __m256i lumaOffset = _mm256_set1_epi16(128);
    const __m256i chromaOffset = _mm256_set1_epi16(1024);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + x));
        // Each lane: 16 pixels, their 8 chroma samples; even and odd pixels apart.
        const __m256i cu = _mm256_sub_epi16(
            _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x / 2))), 3),
            chromaOffset);
        const __m256i cv = _mm256_sub_epi16(
            _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x / 2))), 3),
            chromaOffset);
        const __m256i cy = _mm256_set1_epi16(kCY);
        // Even pixels come from the low byte of each 16-bit lane and odd pixels from the high
        // byte, both scaled as in YuvRowScalar. Each lane's pair shares that lane's chroma term,
        // since pixels 2k and 2k+1 use chroma sample k.
        const __m256i even = _mm256_mulhi_epi16(
            _mm256_sub_epi16(_mm256_slli_epi16(_mm256_and_si256(luma, lowBytes), 3), lumaOffset), cy);
        const __m256i odd =
            _mm256_mulhi_epi16(_mm256_sub_epi16(_mm256_slli_epi16(_mm256_srli_epi16(luma, 8), 3), lumaOffset), cy);
        const __m256i blue = _mm256_mulhi_epi16(cu, _mm256_set1_epi16(kCBU));
        const __m256i green = _mm256_add_epi16(_mm256_mulhi_epi16(cu, _mm256_set1_epi16(kCGU)),
                                               _mm256_mulhi_epi16(cv, _mm256_set1_epi16(kCGV)));
        const __m256i red = _mm256_mulhi_epi16(cv, _mm256_set1_epi16(kCRV));
        // Within each lane the pack puts 8 even-pixel results, then 8 odd-pixel results, saturated
        // to 0..255. StoreChannels is given the values in this even-then-odd arrangement.
        const __m256i b = _mm256_packus_epi16(_mm256_add_epi16(even, blue), _mm256_add_epi16(odd, blue));
        const __m256i g = _mm256_packus_epi16(_mm256_add_epi16(even, green), _mm256_add_epi16(odd, green));
        const __m256i r = _mm256_packus_epi16(_mm256_add_epi16(even, red), _mm256_add_epi16(odd, red));
        bgr24avx2::StoreChannels<bgr24avx2::TLaneOrder::EvenOdd>(bgr + 3 * x, b, g, r);
    }
    YuvRowScalar(y, u, v, bgr, x, width);
}

// The same in 512-bit registers, 64 pixels at a time.
__attribute__((target(QUILLMAR_VBMI_TARGET))) inline __m512i LumaHalf512(__m512i b, __m512i g, __m512i r) {
    // The same steps as LumaHalf, with 32 values per register.
    const __m512i terms = _mm512_add_epi16(_mm512_mulhi_epu16(r, _mm512_set1_epi16(static_cast<short>(kYR))),
                                           _mm512_mulhi_epu16(g, _mm512_set1_epi16(static_cast<short>(kYG))));
    const __m512i sum = _mm512_add_epi16(
        terms, _mm512_add_epi16(_mm512_mulhi_epu16(b, _mm512_set1_epi16(static_cast<short>(kYB))),
                                _mm512_set1_epi16(static_cast<short>(kLumaOffset))));
    return _mm512_srli_epi16(sum, 8);
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline __m512i Luma64(__m512i b, __m512i g, __m512i r) {
    const __m512i z = _mm512_setzero_si512();
    const __m512i low = LumaHalf512(_mm512_unpacklo_epi8(z, b), _mm512_unpacklo_epi8(z, g), _mm512_unpacklo_epi8(z, r));
    const __m512i high = LumaHalf512(_mm512_unpackhi_epi8(z, b), _mm512_unpackhi_epi8(z, g), _mm512_unpackhi_epi8(z, r));
    return _mm512_packus_epi16(low, high);
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline __m512i BlockSum512(__m512i top, __m512i bottom) {
    const __m512i ones = _mm512_set1_epi8(1);
    return _mm512_slli_epi16(_mm512_add_epi16(_mm512_maddubs_epi16(top, ones), _mm512_maddubs_epi16(bottom, ones)), 5);
}

__attribute__((target(QUILLMAR_VBMI_TARGET))) inline __m512i Chroma32(__m512i sb, __m512i sg, __m512i sr, int wr, int wg,
                                                                      int wb) {
    const __m512i sum =
        _mm512_add_epi16(_mm512_add_epi16(_mm512_mulhrs_epi16(sr, _mm512_set1_epi16(static_cast<short>(wr))),
                                          _mm512_mulhrs_epi16(sg, _mm512_set1_epi16(static_cast<short>(wg)))),
                         _mm512_add_epi16(_mm512_mulhrs_epi16(sb, _mm512_set1_epi16(static_cast<short>(wb))),
                                          _mm512_set1_epi16(static_cast<short>(kChromaOffset))));
    return _mm512_srai_epi16(sum, 7);
}

// Columns [0, done) of a row pair in 64-pixel blocks; returns done.
__attribute__((target(QUILLMAR_VBMI_TARGET))) int RowPairVbmi(const uint8_t* row0, const uint8_t* row1, uint8_t* y0,
                                                              uint8_t* y1, uint8_t* u, uint8_t* v, int width) {
    // Packing works per 128-bit lane (8 U, then 8 V of each): these gather the U lanes and the V lanes.
    const __m512i uLanes = _mm512_setr_epi64(0, 2, 4, 6, 0, 0, 0, 0);
    const __m512i vLanes = _mm512_setr_epi64(1, 3, 5, 7, 0, 0, 0, 0);
    int x = 0;
    // Only whole 64-pixel blocks are done here; the caller passes the rest to the 32-pixel form
    // and its scalar tail.
    for (; x + 64 <= width; x += 64) {
        __m512i b0, g0, r0, b1, g1, r1;
        bgr24vbmi::SplitChannels(row0 + 3 * x, b0, g0, r0);
        bgr24vbmi::SplitChannels(row1 + 3 * x, b1, g1, r1);
        _mm512_storeu_si512(y0 + x, Luma64(b0, g0, r0));
        _mm512_storeu_si512(y1 + x, Luma64(b1, g1, r1));
        const __m512i sb = BlockSum512(b0, b1), sg = BlockSum512(g0, g1), sr = BlockSum512(r0, r1);
        const __m512i uv =
            _mm512_packus_epi16(Chroma32(sb, sg, sr, kUR, kUG, kUB), Chroma32(sb, sg, sr, kVR, kVG, kVB));
        // The low 256 bits of each: 32 samples.
        _mm512_mask_storeu_epi64(u + x / 2, 0x0F, _mm512_maskz_permutexvar_epi64(0xFF, uLanes, uv));
        _mm512_mask_storeu_epi64(v + x / 2, 0x0F, _mm512_maskz_permutexvar_epi64(0xFF, vLanes, uv));
    }
    return x;
}

// Each step loads 64 luma bytes and 32 U and 32 V samples widened to 16 bits. It returns the
// number of columns done and leaves any remainder to YuvRowAvx2.
__attribute__((target(QUILLMAR_VBMI_TARGET))) int YuvRowVbmi(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                             uint8_t* bgr, int width) {
    const __m512i lowBytes = _mm512_set1_epi16(0xFF);
    const __m512i lumaOffset = _mm512_set1_epi16(128);
    const __m512i chromaOffset = _mm512_set1_epi16(1024);
    const __m512i cy = _mm512_set1_epi16(kCY);
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m512i luma = _mm512_loadu_si512(y + x);
        const __m512i cu = _mm512_sub_epi16(
            _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + x / 2))), 3),
            chromaOffset);
        const __m512i cv = _mm512_sub_epi16(
            _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + x / 2))), 3),
            chromaOffset);
        const __m512i even = _mm512_mulhi_epi16(
            _mm512_sub_epi16(_mm512_slli_epi16(_mm512_and_si512(luma, lowBytes), 3), lumaOffset), cy);
        const __m512i odd =
            _mm512_mulhi_epi16(_mm512_sub_epi16(_mm512_slli_epi16(_mm512_srli_epi16(luma, 8), 3), lumaOffset), cy);
        const __m512i blue = _mm512_mulhi_epi16(cu, _mm512_set1_epi16(kCBU));
        const __m512i green = _mm512_add_epi16(_mm512_mulhi_epi16(cu, _mm512_set1_epi16(kCGU)),
                                               _mm512_mulhi_epi16(cv, _mm512_set1_epi16(kCGV)));
        const __m512i red = _mm512_mulhi_epi16(cv, _mm512_set1_epi16(kCRV));
        const __m512i b = _mm512_packus_epi16(_mm512_add_epi16(even, blue), _mm512_add_epi16(odd, blue));
        const __m512i g = _mm512_packus_epi16(_mm512_add_epi16(even, green), _mm512_add_epi16(odd, green));
        const __m512i r = _mm512_packus_epi16(_mm512_add_epi16(even, red), _mm512_add_epi16(odd, red));
        bgr24vbmi::StoreChannels<bgr24avx2::TLaneOrder::EvenOdd>(bgr + 3 * x, b, g, r);
    }
    return x;
}

#endif  // QUILLMAR_HAVE_AVX2_PATH

}  // namespace

bool HasFastYuv420Conversion() {
#ifdef QUILLMAR_HAVE_AVX2_PATH
    // Checked on the first call only; later calls return the stored answer.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    // Without the vector build, FastYuv420 is always false and FormFor always chooses Scalar.
    return false;
#endif
}

// The widest form the processor has of those `kernel` allows.
enum class TForm { Scalar, Avx2, Vbmi };
// Scalar when asked for or when the processor lacks AVX2. The 512-bit form is chosen only for Best
// when bgr24vbmi reports it available; AVX2 otherwise.
TForm FormFor(TYuvKernel kernel) {
    if (kernel == TYuvKernel::Scalar || !HasFastYuv420Conversion()) return TForm::Scalar;
#ifdef QUILLMAR_HAVE_AVX2_PATH
    if (kernel == TYuvKernel::Best && bgr24vbmi::Available()) return TForm::Vbmi;
#endif
    return TForm::Avx2;
}

void BgrToYuv420(const uint8_t* bgr, int bgrStride, uint8_t* const planes[3], const int linesizes[3], int width,
                 int height, TYuvKernel kernel) {
    const TForm form = FormFor(kernel);
    // Rows go in pairs because each 2x2 block gives one chroma sample. With an odd height the last
    // row would not be written, but the converter calls this only for even heights.
    for (int y = 0; y + 1 < height; y += 2) {
        const uint8_t* row0 = bgr + static_cast<std::ptrdiff_t>(y) * bgrStride;
        const uint8_t* row1 = row0 + bgrStride;
        uint8_t* y0 = planes[0] + static_cast<std::ptrdiff_t>(y) * linesizes[0];
        uint8_t* y1 = y0 + linesizes[0];
        uint8_t* u = planes[1] + static_cast<std::ptrdiff_t>(y / 2) * linesizes[1];
        uint8_t* v = planes[2] + static_cast<std::ptrdiff_t>(y / 2) * linesizes[2];
#ifdef QUILLMAR_HAVE_AVX2_PATH
        if (form != TForm::Scalar) {
            // The 64-pixel blocks, then what is left in 32-pixel blocks and the scalar tail.
            const int done = form == TForm::Vbmi ? RowPairVbmi(row0, row1, y0, y1, u, v, width) : 0;
            RowPairAvx2(row0 + 3 * done, row1 + 3 * done, y0 + done, y1 + done, u + done / 2, v + done / 2,
                        width - done);
            continue;
        }
#endif
        RowPairScalar(row0, row1, y0, y1, u, v, 0, width);
    }
}

void Yuv420ToBgr(const uint8_t* const planes[3], const int linesizes[3], uint8_t* bgr, int bgrStride, int width,
                 int height, TYuvKernel kernel) {
    const TForm form = FormFor(kernel);
    // Rows 2k and 2k+1 read the same chroma row k.
    for (int y = 0; y < height; ++y) {
        const uint8_t* luma = planes[0] + static_cast<std::ptrdiff_t>(y) * linesizes[0];
        const uint8_t* u = planes[1] + static_cast<std::ptrdiff_t>(y / 2) * linesizes[1];
        const uint8_t* v = planes[2] + static_cast<std::ptrdiff_t>(y / 2) * linesizes[2];
        uint8_t* row = bgr + static_cast<std::ptrdiff_t>(y) * bgrStride;
#ifdef QUILLMAR_HAVE_AVX2_PATH
        if (form != TForm::Scalar) {
            // done is a multiple of 64, so the remaining width and the chroma offset done / 2 stay
            // aligned to pixel pairs.
            const int done = form == TForm::Vbmi ? YuvRowVbmi(luma, u, v, row, width) : 0;
            YuvRowAvx2(luma + done, u + done / 2, v + done / 2, row + 3 * done, width - done);
            continue;
        }
#endif
        YuvRowScalar(luma, u, v, row, 0, width);
    }
}
