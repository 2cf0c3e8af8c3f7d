// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PictureEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "base/SystemResources.h"

namespace {

bool Usable(const TBitmapView& frame) {
    return !frame.Empty() && std::abs(static_cast<int64_t>(frame.stride)) >= static_cast<int64_t>(frame.width) * 3;
}

bool Usable(const TConstBitmapView& image) {
    return image.width > 0 && image.height > 0 && image.bits != nullptr &&
           std::abs(static_cast<int64_t>(image.stride)) >= static_cast<int64_t>(image.width) * 3;
}

uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// Rows of a big frame are split into bands that run at once on this thread and a few helpers.
// The table loops take milliseconds on a 1080p frame, so a band of about a quarter of a megapixel
// pays for its thread's start. The vector kernels do a 1080p frame in under a millisecond, and
// there a helper thread per frame measured no faster on a busy two-core machine, so they split
// only frames above 1080p.
constexpr int64_t kPixelsPerScalarBand = 256 * 1024;
constexpr int64_t kPixelsPerVectorBand = 2 * 1024 * 1024;
constexpr unsigned kMaxBands = 4;

// The cores the bands may use, read once: the bands are split for every picture.
unsigned BandCores() {
    static const unsigned cores = static_cast<unsigned>(UsableCores());
    return cores;
}

template <class Work>
void ForEachBand(const TBitmapView& frame, int64_t pixelsPerBand, const Work& work) {
    const int64_t pixels = static_cast<int64_t>(frame.width) * frame.height;
    const unsigned cores = BandCores();
    const int bands = static_cast<int>(
        std::clamp<int64_t>(pixels / pixelsPerBand, 1, std::min(cores, kMaxBands)));
    const auto bandStart = [&](int b) { return static_cast<int>(static_cast<int64_t>(frame.height) * b / bands); };
    std::vector<std::jthread> helpers;
    for (int b = 1; b < bands; ++b) {
        try {
            helpers.emplace_back([&work, from = bandStart(b), to = bandStart(b + 1)] { work(from, to); });
        } catch (const std::system_error&) {
            work(bandStart(b), bandStart(b + 1));  // no thread to be had: this band runs here
        }
    }
    work(0, bandStart(1));
}  // the helpers join here

}  // namespace

TConstBitmapView ImageView(const QImage& image) {
    if (image.isNull() || image.format() != QImage::Format_BGR888) return {};
    return {image.width(), image.height(), static_cast<int>(image.bytesPerLine()), image.constBits()};
}

TConstBitmapView ImageView(const TOverlayPicture& picture) {
    TConstBitmapView view = ImageView(picture.color);
    const QImage& a = picture.alpha;
    if (!a.isNull() && a.format() == QImage::Format_Alpha8 && a.size() == picture.color.size()) {
        view.alpha = a.constBits();
        view.alphaStride = static_cast<int>(a.bytesPerLine());
    }
    return view;
}

// ---- tables ----

std::array<uint8_t, 256> TPictureAdjust::ContrastTable(int32_t contrast) {
    // The curve divides by cos(c * pi / 200), which is zero at 100.
    const int32_t c = contrast == 100 ? 99 : contrast;
    const double f = c > 0 ? 1.0 / std::cos(c * 0.015707963267948966) : std::cos(c * 0.015708);
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // The pivot stays put even when an out-of-range contrast makes f infinite.
        const double level = (i == 170 ? 0.0 : (i - 170) * f) + 170.0;
        // nearbyint rounds halves to even in the default rounding mode.
        table[i] = static_cast<uint8_t>(std::clamp(std::nearbyint(level), 0.0, 255.0));
    }
    return table;
}

std::array<uint8_t, 256> TPictureAdjust::LevelTable(int32_t brightness, int32_t contrast) {
    const std::array<uint8_t, 256> contrastTable = ContrastTable(contrast);
    std::array<uint8_t, 256> table{};
    const int64_t b = brightness;
    for (int j = 0; j < 256; ++j) {
        const int64_t k = (b * j + 256 - b) / 256;  // truncates toward zero
        table[j] = contrastTable[ClampByte(k)];
    }
    return table;
}

std::array<uint8_t, 256> TPictureAdjust::ExposureTable(float exposure) {
    std::array<uint8_t, 256> table{};
    const bool off = exposure == 0.0f || !std::isfinite(exposure);
    const long double e = exposure;
    // Beyond this the result is 0 or 255 anyway; the bound keeps the integer conversion defined.
    constexpr long double kBound = 1099511627776.0L;  // 2^40
    for (int i = 0; i < 256; ++i) {
        if (off) {
            table[i] = static_cast<uint8_t>(i);
            continue;
        }
        const long double curve = (1.0L - std::exp((static_cast<long double>(i) / -128.0L) * (e / 128.0L))) * 256.0L;
        const int64_t k = static_cast<int64_t>(std::clamp(std::nearbyint(curve), -kBound, kBound));
        const int64_t level = e >= 0 ? i + ((k * (255 - i)) >> 8) : i - (((-k) * (255 - i)) >> 8);
        table[i] = ClampByte(level);
    }
    return table;
}

// ---- the fused adjustment ----

TPictureAdjust::TPictureAdjust(const PictureSettings& s)
    : TPictureAdjust(s.HasColorAdjust(), s.Brightness, s.Contrast, s.Saturation, static_cast<float>(s.Exposure)) {}

TPictureAdjust::TPictureAdjust(bool color, int32_t brightness, int32_t contrast, int32_t saturation,
                               float exposure) {
    std::array<uint8_t, 256> level{};
    for (int i = 0; i < 256; ++i) level[i] = static_cast<uint8_t>(i);
    if (color) level = LevelTable(brightness, contrast);
    if (exposure != 0.0f && std::isfinite(exposure)) {
        const std::array<uint8_t, 256> curve = ExposureTable(exposure);
        for (int i = 0; i < 256; ++i) level[i] = curve[level[i]];
    }
    rows_ = TAdjustRows(level, color, saturation);
}

void TPictureAdjust::Apply(const TBitmapView& frame, TAdjustKernel kernel) const {
    if (!Active() || !Usable(frame)) return;
    const int64_t pixelsPerBand = rows_.Vector(kernel) ? kPixelsPerVectorBand : kPixelsPerScalarBand;
    ForEachBand(frame, pixelsPerBand, [this, &frame, kernel](int from, int to) {
        for (int y = from; y < to; ++y) rows_.Apply(frame.Row(y), frame.width, kernel);
    });
}

void ApplyColorAdjust(const TBitmapView& frame, int32_t brightness, int32_t contrast, int32_t saturation) {
    TPictureAdjust(true, brightness, contrast, saturation, 0.0f).Apply(frame);
}

void ApplyExposure(const TBitmapView& frame, float exposure) {
    TPictureAdjust(false, 256, 0, 256, exposure).Apply(frame);
}

// ---- image blend ----

namespace {

// The blend of a picture with an opacity per pixel; an opaque pixel comes out exactly as in the
// blend without one. Style 1 weighs the picture by alpha * opacity / 255; any other style
// multiplies by the picture laid over white (I * o + 255 * (255 - o)) / 255.
void BlendWithOpacity(const TBitmapView& frame, const TConstBitmapView& image, int frameX, int frameY, int skipX,
                      int skipY, int columns, int rows, int32_t alpha, int32_t style) {
    const unsigned a = static_cast<unsigned>(alpha);
    for (int r = 0; r < rows; ++r) {
        uint8_t* f = frame.Row(frameY + r) + static_cast<std::ptrdiff_t>(frameX) * 3;
        const uint8_t* in = image.Row(skipY + r) + static_cast<std::ptrdiff_t>(skipX) * 3;
        const uint8_t* op = image.AlphaRow(skipY + r) + skipX;
        for (int q = 0; q < columns; ++q, f += 3, in += 3) {
            const unsigned o = op[q];
            if (o == 0) continue;
            if (style == 1) {
                const unsigned w = (a * o + 127) / 255;
                for (int c = 0; c < 3; ++c) f[c] = static_cast<uint8_t>(((256 - w) * f[c] + w * in[c]) >> 8);
            } else {
                for (int c = 0; c < 3; ++c) {
                    const unsigned over = (in[c] * o + 255 * (255 - o) + 127) / 255;
                    f[c] = static_cast<uint8_t>((unsigned{f[c]} * over) / 255u);
                }
            }
        }
    }
}

}  // namespace

void BlendOverlayImage(const TBitmapView& frame, const TConstBitmapView& image, int32_t x, int32_t y,
                       int32_t alpha, int32_t style) {
    if (!Usable(frame) || !Usable(image)) return;
    // The picture's rectangle cut by the frame's; 64-bit so far-off positions cannot overflow.
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + image.width, frame.width);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + image.height, frame.height);
    if (x1 <= x0 || y1 <= y0) return;
    const int skipX = static_cast<int>(x0 - x);
    const int skipY = static_cast<int>(y0 - y);
    const int bytes = static_cast<int>(x1 - x0) * 3;
    const int rows = static_cast<int>(y1 - y0);

    if (image.alpha) {
        BlendWithOpacity(frame, image, static_cast<int>(x0), static_cast<int>(y0), skipX, skipY, bytes / 3, rows,
                         std::clamp<int32_t>(alpha, 0, 255), style);
        return;
    }
    if (style == 1) {
        const unsigned a = static_cast<unsigned>(std::clamp<int32_t>(alpha, 0, 255));
        const unsigned keep = 256 - a;
        for (int r = 0; r < rows; ++r) {
            uint8_t* f = frame.Row(static_cast<int>(y0) + r) + x0 * 3;
            const uint8_t* in = image.Row(skipY + r) + skipX * 3;
            for (int i = 0; i < bytes; ++i) f[i] = static_cast<uint8_t>((keep * f[i] + a * in[i]) >> 8);
        }
        return;
    }
    for (int r = 0; r < rows; ++r) {
        uint8_t* f = frame.Row(static_cast<int>(y0) + r) + x0 * 3;
        const uint8_t* in = image.Row(skipY + r) + skipX * 3;
        for (int i = 0; i < bytes; ++i) f[i] = static_cast<uint8_t>((unsigned{f[i]} * in[i]) / 255u);
    }
}

// ---- decoration ----

namespace {

enum class TStep { Adjust, Text, Image };

// Indexed by ProcessText + 2 * ProcessImage.
constexpr TStep kOrders[4][3] = {
    {TStep::Adjust, TStep::Text, TStep::Image},
    {TStep::Text, TStep::Adjust, TStep::Image},
    {TStep::Image, TStep::Adjust, TStep::Text},
    {TStep::Text, TStep::Image, TStep::Adjust},
};

template <class GetImage>
TDecorateResult Decorate(const TBitmapView& frame, const PictureSettings& s, const TPictureAdjust& adjust,
                         GetImage&& getImage) {
    TDecorateResult result;
    auto fail = [&result](const std::string& text) {
        if (!result.errorText.empty()) result.errorText += ' ';
        result.errorText += text;
    };
    for (const TStep step : kOrders[(s.ProcessText ? 1 : 0) + (s.ProcessImage ? 2 : 0)]) {
        switch (step) {
        case TStep::Adjust:
            adjust.Apply(frame);
            break;
        case TStep::Text:
            if (!s.WaterText.empty()) {
                std::string error;
                if (!DrawOverlayText(frame, s.WaterText, s.WaterFont, s.TextX, s.TextY, &error)) fail(error);
            }
            break;
        case TStep::Image:
            if (!s.ImageFile.empty()) {
                std::string error;
                const std::shared_ptr<const TOverlayPicture> image = getImage(s.ImageFile, &error);
                if (image)
                    BlendOverlayImage(frame, ImageView(*image), s.ImageX, s.ImageY, s.ImageAlpha, s.ImageBlendStyle);
                else
                    fail(error);
            }
            break;
        }
    }
    return result;
}

}  // namespace

TDecorateResult DecorateFrame(const TBitmapView& frame, const PictureSettings& settings) {
    if (!settings.NeedsDecoration()) return {};
    return Decorate(frame, settings, TPictureAdjust(settings),
                    [](const std::string& path, std::string* error) { return LoadOverlayImage(path, error); });
}

TDecorateResult TPictureDecorator::Decorate(const TBitmapView& frame, const PictureSettings& settings) {
    if (!settings.NeedsDecoration()) return {};
    const TAdjustKey key{settings.HasColorAdjust(), settings.Brightness, settings.Contrast, settings.Saturation,
                         settings.Exposure};
    if (!haveAdjust_ || !(key == adjustKey_)) {
        adjust_ = TPictureAdjust(settings);
        adjustKey_ = key;
        haveAdjust_ = true;
    }
    return ::Decorate(frame, settings, adjust_,
                      [this](const std::string& path, std::string* error) { return images_.Get(path, error); });
}
