// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/video/SubtitleOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

TPictureKind PictureKindOf(const AVFrame* picture) {
    return {picture->width, picture->height, picture->format, picture->colorspace, picture->color_range};
}

// Only formats whose components are plain integers that TComponentRow can read and write are
// accepted. Each component must have 8 bits or more and must fit in 16 bits once shifted. For
// example, yuv420p10le (10 bits, shift 0) passes, while rgb565 (5-bit components) does not.
bool CanDrawSubtitlesOn(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (!d || d->nb_components < 1) return false;
    if (d->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT))
        return false;
    for (int c = 0; c < d->nb_components; ++c)
        if (d->comp[c].depth < 8 || d->comp[c].shift + d->comp[c].depth > 16) return false;
    return true;
}

namespace {

// One component of a picture's row (the libraries' line writer adds bits to what is there).
struct TComponentRow {
    // `at` is the component's sample at the given x on the given row, and `step` is the number of
    // bytes between neighbouring samples.
    uint8_t* at;
    int step, shift;
    unsigned mask;
    bool wide, bigEndian;

    TComponentRow(AVFrame* picture, const AVPixFmtDescriptor* d, int c, int x, int y) {
        const AVComponentDescriptor& comp = d->comp[c];
        at = picture->data[comp.plane] + static_cast<ptrdiff_t>(y) * picture->linesize[comp.plane] +
             static_cast<ptrdiff_t>(x) * comp.step + comp.offset;
        step = comp.step;
        shift = comp.shift;
        // The component's bits within its byte or 16-bit word; for example, depth 10 with shift 6
        // gives 0xFFC0.
        mask = ((1u << comp.depth) - 1) << comp.shift;
        // The sample spans two bytes, read in the order the format's endianness flag gives.
        wide = comp.shift + comp.depth > 8;
        bigEndian = d->flags & AV_PIX_FMT_FLAG_BE;
    }
    unsigned Raw(int i) const {
        const uint8_t* p = at + static_cast<ptrdiff_t>(i) * step;
        if (!wide) return p[0];
        return bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    }
    uint16_t Get(int i) const { return static_cast<uint16_t>((Raw(i) & mask) >> shift); }
    // Bits outside the mask belong to other components sharing the word, and they are written back
    // unchanged.
    void Set(int i, uint16_t v) {
        const unsigned raw = (Raw(i) & ~mask) | ((static_cast<unsigned>(v) << shift) & mask);
        uint8_t* p = at + static_cast<ptrdiff_t>(i) * step;
        if (!wide) {
            p[0] = static_cast<uint8_t>(raw);
        } else if (bigEndian) {
            p[0] = static_cast<uint8_t>(raw >> 8);
            p[1] = static_cast<uint8_t>(raw);
        } else {
            p[0] = static_cast<uint8_t>(raw);
            p[1] = static_cast<uint8_t>(raw >> 8);
        }
    }
};

// The rectangle's palette pixels as RGBA bytes.
std::vector<uint8_t> RgbaOf(const AVSubtitleRect& rect) {
    // The bytes are palette indices, and palette entries are packed as ARGB. Entries beyond
    // nb_colors stay 0 and so are transparent black. The clamp keeps the copy within the 256-entry
    // table.
    std::vector<uint8_t> rgba(static_cast<size_t>(rect.w) * rect.h * 4);
    uint32_t palette[256] = {};
    std::memcpy(palette, rect.data[1], sizeof(uint32_t) * std::clamp(rect.nb_colors, 0, 256));
    for (int y = 0; y < rect.h; ++y) {
        const uint8_t* row = rect.data[0] + static_cast<ptrdiff_t>(y) * rect.linesize[0];
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * rect.w * 4;
        for (int x = 0; x < rect.w; ++x) {
            const uint32_t argb = palette[row[x]];
            out[4 * x + 0] = (argb >> 16) & 0xFF;
            out[4 * x + 1] = (argb >> 8) & 0xFF;
            out[4 * x + 2] = argb & 0xFF;
            out[4 * x + 3] = argb >> 24;
        }
    }
    return rgba;
}

// RGBA scaled to width x height (smooth: a DVD subtitle is often blown up to HD).
std::vector<uint8_t> Scaled(const std::vector<uint8_t>& rgba, int w, int h, int width, int height) {
    // An equal size returns the input as it is. An empty result means the scaler could not be set
    // up, and MakeSubtitleOverlay treats that as failure.
    if (w == width && h == height) return rgba;
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    av::SwsPtr sws(sws_getContext(w, h, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr));
    if (!sws) return {};
    const uint8_t* src[4] = {rgba.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {w * 4, 0, 0, 0};
    uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {width * 4, 0, 0, 0};
    sws_scale(sws.get(), src, srcStride, 0, h, dst, dstStride);
    return out;
}

// Turns R, G, B (0..255) into the picture's three components at its depth.
struct TColourCoding {
    bool rgb = false;
    int depth = 8;
    bool fullRange = false;
    double kr = 0.299, kb = 0.114;

    // `kind.format` must be a known pixel format, because its descriptor is used without a null
    // check. BT.2020 coefficients are used when tagged, BT.709 when tagged or when untagged with a
    // height of 720 or more, and the BT.601 defaults otherwise. Full range applies when the
    // picture is tagged JPEG range or its format's name starts with "yuvj".
    explicit TColourCoding(const TPictureKind& kind) {
        const auto format = static_cast<AVPixelFormat>(kind.format);
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
        rgb = d->flags & AV_PIX_FMT_FLAG_RGB;
        depth = d->comp[0].depth;
        const bool jpegFormat = std::strncmp(d->name, "yuvj", 4) == 0;
        fullRange = kind.range == AVCOL_RANGE_JPEG || jpegFormat;
        const bool hd = kind.colorspace == AVCOL_SPC_UNSPECIFIED ? kind.height >= 720 : kind.colorspace == AVCOL_SPC_BT709;
        if (kind.colorspace == AVCOL_SPC_BT2020_NCL || kind.colorspace == AVCOL_SPC_BT2020_CL) {
            kr = 0.2627;
            kb = 0.0593;
        } else if (hd) {
            kr = 0.2126;
            kb = 0.0722;
        }
    }

    // For YUV, y runs 0..255 and cb and cr run -127.5..127.5 before coding. For white at depth 8
    // in limited range, y is 255 and becomes 16 + 219 = 235, and cb is 0 and becomes 128. At depth
    // 10, the unit of 4 gives 940 and 512.
    void Code(double r, double g, double b, uint16_t out[3]) const {
        const double top = (1 << depth) - 1;
        auto put = [&](int i, double v) { out[i] = static_cast<uint16_t>(std::clamp(std::lround(v), 0L, static_cast<long>(top))); };
        if (rgb) {
            put(0, r / 255 * top);
            put(1, g / 255 * top);
            put(2, b / 255 * top);
            return;
        }
        const double y = kr * r + (1 - kr - kb) * g + kb * b;
        const double cb = (b - y) / (2 * (1 - kb)), cr = (r - y) / (2 * (1 - kr));
        if (fullRange) {
            put(0, y / 255 * top);
            put(1, (cb / 255 + 0.5) * top);
            put(2, (cr / 255 + 0.5) * top);
        } else {
            const double unit = 1 << (depth - 8);
            put(0, (16 + 219 * y / 255) * unit);
            put(1, (128 + 224 * cb / 255) * unit);
            put(2, (128 + 224 * cr / 255) * unit);
        }
    }
};

}  // namespace

bool MakeSubtitleOverlay(const AVSubtitleRect& rect, int canvasWidth, int canvasHeight, const TPictureKind& kind,
                         const TBurnArea& area, TSubtitleOverlay& overlay) {
    // Returns false for anything but a non-empty bitmap with both index and palette planes, and
    // also when scaling fails.
    if (rect.type != SUBTITLE_BITMAP || rect.w <= 0 || rect.h <= 0 || !rect.data[0] || !rect.data[1]) return false;
    const TBurnArea a = ClampedArea(area, kind.width, kind.height);
    // The canvas covers the whole picture; the subtitle keeps its proportions when it must shrink
    // to fit the area.
    const double sx = canvasWidth > 0 ? static_cast<double>(kind.width) / canvasWidth : 1.0;
    const double sy = canvasHeight > 0 ? static_cast<double>(kind.height) / canvasHeight : 1.0;
    double w = std::max(1.0, rect.w * sx), h = std::max(1.0, rect.h * sy);
    // The fit factor shrinks both axes alike, and only when the subtitle is too big for the area;
    // it never enlarges.
    const double fit = std::min({1.0, a.width / w, a.height / h});
    const int width = std::max(1, static_cast<int>(std::lround(w * fit)));
    const int height = std::max(1, static_cast<int>(std::lround(h * fit)));
    overlay.width = std::min(width, a.width);
    overlay.height = std::min(height, a.height);
    // The position is clamped so the whole overlay lies inside the area; a subtitle placed partly
    // outside slides to the nearest edge.
    overlay.x = std::clamp(static_cast<int>(std::lround(rect.x * sx)), a.x, a.x + a.width - overlay.width);
    overlay.y = std::clamp(static_cast<int>(std::lround(rect.y * sy)), a.y, a.y + a.height - overlay.height);

    const std::vector<uint8_t> rgba = Scaled(RgbaOf(rect), rect.w, rect.h, overlay.width, overlay.height);
    if (rgba.empty()) return false;
    // There is one sample per picture pixel, at full resolution even for subsampled chroma,
    // already coded in the picture's colours, with alpha from 0 to 255.
    const size_t count = static_cast<size_t>(overlay.width) * overlay.height;
    const TColourCoding coding(kind);
    for (auto& c : overlay.component) c.assign(count, 0);
    overlay.alpha.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        uint16_t v[3];
        coding.Code(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], v);
        for (int c = 0; c < 3; ++c) overlay.component[c][i] = v[c];
        overlay.alpha[i] = rgba[4 * i + 3];
    }
    return true;
}

// The overlay is clipped to the picture. Each sample of each colour component that the overlay
// touches becomes an alpha-weighted mix of its old value and the overlay pixels it covers. Pixels
// of that sample outside the overlay count as uncovered and keep the old value's weight.
void DrawSubtitleOverlay(const TSubtitleOverlay& o, AVFrame* picture) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture->format));
    if (!d || o.width <= 0 || o.height <= 0) return;
    const bool rgb = d->flags & AV_PIX_FMT_FLAG_RGB;
    const int x0 = std::max(0, o.x), y0 = std::max(0, o.y);
    const int x1 = std::min(picture->width, o.x + o.width), y1 = std::min(picture->height, o.y + o.height);
    if (x0 >= x1 || y0 >= y1) return;
    // Colour components only: grey formats have one, the alpha of YUVA and RGBA formats stays.
    const int colours = d->nb_components >= 3 ? 3 : 1;
    for (int c = 0; c < colours; ++c) {
        const bool chroma = !rgb && c > 0;
        const int shiftX = chroma ? d->log2_chroma_w : 0, shiftY = chroma ? d->log2_chroma_h : 0;
        // cx0 and cx1 are the first and last samples touched. Using x1 - 1 includes a sample that
        // is only partly covered on the right; for example, x0 = 3 and x1 = 6 with shift 1 give
        // samples 1 to 2.
        const int cx0 = x0 >> shiftX, cx1 = (x1 - 1) >> shiftX;
        const int n = cx1 - cx0 + 1;
        const int64_t block = 255LL << (shiftX + shiftY);  // full coverage of one sample
        for (int cy = y0 >> shiftY; cy <= (y1 - 1) >> shiftY; ++cy) {
            TComponentRow row(picture, d, c, cx0, cy);
            const int py0 = std::max(y0, cy << shiftY), py1 = std::min(y1, (cy + 1) << shiftY);
            for (int i = 0; i < n; ++i) {
                const int cx = cx0 + i;
                const int px0 = std::max(x0, cx << shiftX), px1 = std::min(x1, (cx + 1) << shiftX);
                int64_t covered = 0, paint = 0;
                for (int py = py0; py < py1; ++py)
                    for (int px = px0; px < px1; ++px) {
                        // The index is relative to the overlay's own origin; px and py stay within
                        // the clipped overlay.
                        const size_t at = static_cast<size_t>(py - o.y) * o.width + (px - o.x);
                        covered += o.alpha[at];
                        paint += static_cast<int64_t>(o.alpha[at]) * o.component[c][at];
                    }
                // Samples no overlay pixel covers with any alpha are left exactly as they were.
                if (covered == 0) continue;
                // The mix is (old * (block - covered) + paint) / block, rounded. For example, with
                // 4:2:0 chroma block is 1020; two opaque pixels of 200 over an old value of 100
                // give (51000 + 102000 + 510) / 1020 = 150.
                row.Set(i, static_cast<uint16_t>((row.Get(i) * (block - covered) + paint + block / 2) / block));
            }
        }
    }
}
