// SPDX-License-Identifier: GPL-3.0-or-later
// Watermark text, watermark picture files, the picture cache and the decoration order.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/PictureEffects.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

using Px = std::array<int, 3>;

// Reads one pixel through the view's Row, so it follows the view's stride, negative strides
// included; bytes come as blue, green, red.
Px PixelAt(const TBitmapView& f, int x, int y) {
    const uint8_t* p = f.Row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

// Writes every pixel through the view's rows, so any row padding keeps what the constructor left
// in it.
TBitmap24 Uniform(int w, int h, Px bgr) {
    TBitmap24 f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) f.View().Row(y)[x * 3 + c] = static_cast<uint8_t>(bgr[c]);
    return f;
}

// Copies the whole buffer, padding included, so comparisons also catch writes outside the visible
// pixels.
std::vector<uint8_t> Bytes(const TBitmap24& f) { return {f.Bits(), f.Bits() + f.Stride() * f.Height()}; }

// Saves a solid picture (colour given as red, green, blue) and returns its path.
std::string SavePicture(const std::string& dir, const std::string& name, int w, int h, QColor color,
                        const char* format = "BMP") {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(img.save(QString::fromStdString(path), format)) << path;
    return path;
}

// Bounding box of the pixels that differ between two frames of one size; empty when none do.
struct Box {
    // Starts inverted so that the first differing pixel sets all four edges; a right edge below
    // zero means nothing differed.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive
    bool Empty() const { return right < 0; }
};
// Addresses the raw buffer through Bits and Stride rather than through a view.
Px PixelOf(const TBitmap24& f, int x, int y) {
    const uint8_t* p = f.Bits() + y * f.Stride() + x * 3;
    return {p[0], p[1], p[2]};
}
// Both frames must have the same size, since only a's dimensions are scanned.
Box ChangedBox(const TBitmap24& a, const TBitmap24& b) {
    Box box;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (PixelOf(a, x, y) != PixelOf(b, x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Uses the same point-to-pixel conversion as the overlay, so these metrics predict the drawn
// text's extent.
QFont QtFontOf(const TWaterFont& f) {
    QFont q(QString::fromStdString(f.Name));
    q.setPixelSize(WaterFontPixelSize(f.Size));
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    return q;
}

// ---- text ----

TEST(OverlayText, PointSizesAtScreenResolution) {
    // The expected values are points times 96/72, rounded: 8 gives 10.67, so 11, and 7 gives 9.33,
    // so 9; zero and negative sizes give 11, the same as 8; INT_MAX caps at 1333 instead of
    // overflowing.
    const std::vector<std::pair<int, int>> cases = {{8, 11}, {7, 9}, {12, 16}, {70, 93}, {0, 11}, {-4, 11}, {INT_MAX, 1333}};
    for (auto [points, pixels] : cases) EXPECT_EQ(WaterFontPixelSize(points), pixels) << points;
}

TEST(OverlayText, ChangesPixelsNearItsPositionOnly) {
    struct Case {
        const char* what;
        int x, y;
        bool drawsSomething;
    };
    const int w = 160, h = 90;
    // Text placed partly above and left of the frame still shows its lower right part. Text wholly
    // right of or below the frame draws nothing. The far position checks that huge coordinates
    // neither wrap nor crash.
    const std::vector<Case> cases = {
        {"inside", 40, 30, true},
        {"cut at the right and bottom edges", w - 12, h - 6, true},
        {"above and left of the frame", -10, -6, true},
        {"right of the frame", w + 5, 10, false},
        {"below the frame", 10, h + 1, false},
        {"far away", INT_MAX - 10, INT_MIN + 10, false},
    };
    TWaterFont font;
    font.Name = "DejaVu Sans";
    font.Size = 14;
    font.Color = 0x000000FF;
    const std::string text = "Quillmar";
    const QFontMetrics fm(QtFontOf(font));
    // 64-bit so that `k.x + textW` cannot overflow when x is INT_MAX - 10.
    const int64_t textW = fm.horizontalAdvance(QString::fromStdString(text)), textH = fm.height();
    // Slack of three pixels around the metrics box for antialiased or overhanging glyph edges.
    const int margin = 3;
    const TBitmap24 base = Uniform(w, h, {255, 255, 255});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TBitmap24 f = base;
        std::string error;
        // Drawing must report success even when the text lies wholly outside the frame.
        ASSERT_TRUE(DrawOverlayText(f.View(), text, font, k.x, k.y, &error)) << error;
        const Box box = ChangedBox(base, f);
        EXPECT_EQ(!box.Empty(), k.drawsSomething);
        if (box.Empty()) continue;
        EXPECT_GE(box.left, k.x - margin);
        EXPECT_GE(box.top, k.y - margin);
        EXPECT_LE(box.right, k.x + textW + margin);
        EXPECT_LE(box.bottom, k.y + textH + margin);
    }
    // The glyphs fill a good part of their cell, so the position is the cell's top-left corner.
    TBitmap24 f = base;
    // Checks that the drawn ink starts near (40, 30) and covers most of the advance width, so the
    // position is the text cell's top-left corner and not its baseline.
    ASSERT_TRUE(DrawOverlayText(f.View(), text, font, 40, 30));
    const Box box = ChangedBox(base, f);
    EXPECT_LE(box.left, 40 + 3);
    EXPECT_LE(box.top, 30 + fm.ascent() / 2);
    EXPECT_GE(box.right, 40 + textW * 3 / 4);
}

TEST(OverlayText, ColourIsBgrAndStylesShow) {
    struct Case {
        uint32_t color;  // 0x00BBGGRR
        int strongByte;  // the frame byte (blue, green, red) that stays high in the ink
    };
    // 0x000000FF is red in the 0x00BBGGRR layout and lands in frame byte 2 because frame pixels
    // are stored blue, green, red.
    const std::vector<Case> colours = {{0x000000FF, 2}, {0x0000FF00, 1}, {0x00FF0000, 0}};
    const TBitmap24 black = Uniform(120, 40, {0, 0, 0});
    for (const Case& k : colours) {
        TBitmap24 f = black;
        TWaterFont font;
        font.Size = 20;
        font.Bold = true;
        font.Color = k.color;
        ASSERT_TRUE(DrawOverlayText(f.View(), "HH", font, 4, 4));
        // The brightest ink pixel is the pure colour.
        Px best{};
        // Keeps the pixel whose strong channel is highest; antialiased edges are weaker, so this
        // is a fully covered ink pixel.
        for (int y = 0; y < f.Height(); ++y)
            for (int x = 0; x < f.Width(); ++x) {
                const Px p = PixelAt(f.View(), x, y);
                if (p[k.strongByte] > best[k.strongByte]) best = p;
            }
        SCOPED_TRACE(k.color);
        // Pure colour means the strong byte is 255 and the other two are 0, so no channel was
        // swapped.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(best[c], c == k.strongByte ? 255 : 0);
    }

    // Every style draws something other than the plain text, and a larger size a taller text.
    auto draw = [&](TWaterFont font) {
        TBitmap24 f = Uniform(200, 60, {255, 255, 255});
        EXPECT_TRUE(DrawOverlayText(f.View(), "Style", font, 5, 5));
        return f;
    };
    const TBitmap24 plain = draw(TWaterFont{"DejaVu Sans", 12});
    // The four style flags that follow the colour in aggregate order, each set alone.
    const std::vector<TWaterFont> styled = {
        {"DejaVu Sans", 12, 0, true}, {"DejaVu Sans", 12, 0, false, true},
        {"DejaVu Sans", 12, 0, false, false, true}, {"DejaVu Sans", 12, 0, false, false, false, true}};
    for (size_t i = 0; i < styled.size(); ++i) EXPECT_NE(Bytes(draw(styled[i])), Bytes(plain)) << "style " << i;
    TBitmap24 big = draw(TWaterFont{"DejaVu Sans", 24});
    TBitmap24 blank = Uniform(200, 60, {255, 255, 255});
    TBitmap24 small = draw(TWaterFont{"DejaVu Sans", 12});
    const Box bigBox = ChangedBox(blank, big), smallBox = ChangedBox(blank, small);
    // Doubling the size must make the ink more than 1.5 times as tall.
    EXPECT_GT(bigBox.bottom - bigBox.top, (smallBox.bottom - smallBox.top) * 3 / 2);
}

TEST(OverlayText, BottomUpFrameGetsUprightText) {
    TBitmap24 topDown = Uniform(90, 30, {200, 180, 160});
    TBitmap24 storage = topDown;
    // Same pixels seen bottom-up: the view starts at the last row and steps back, so its row 0 is
    // the buffer's last row.
    TBitmapView bottomUp{storage.Width(), storage.Height(), -storage.Stride(), storage.View().Row(storage.Height() - 1)};
    TWaterFont font;
    font.Size = 12;
    ASSERT_TRUE(DrawOverlayText(topDown.View(), "Up", font, 10, 6));
    ASSERT_TRUE(DrawOverlayText(bottomUp, "Up", font, 10, 6));
    // Proves the text drew something, so the equal comparison below cannot pass on two untouched
    // frames.
    ASSERT_NE(Bytes(topDown), Bytes(Uniform(90, 30, {200, 180, 160})));
    // Read through each view, the two results must match pixel for pixel, so the text stays
    // upright in view coordinates whatever the stride's sign.
    for (int y = 0; y < topDown.Height(); ++y)
        for (int x = 0; x < topDown.Width(); ++x)
            ASSERT_EQ(PixelAt(bottomUp, x, y), PixelAt(topDown.View(), x, y)) << x << "," << y;
}

TEST(OverlayText, WorkerThreadsDrawWhatTheMainThreadDraws) {
    // The conversion decorates on its worker thread and the player on its video thread.
    PictureSettings s;
    s.WaterText = "Threads 123";
    s.WaterFont.Size = 15;
    s.WaterFont.Italic = true;
    s.WaterFont.Color = 0x00336699;
    s.TextX = 7;
    s.TextY = 5;
    const TBitmap24 base = Uniform(140, 36, {30, 60, 90});
    TBitmap24 mainResult = base;
    ASSERT_TRUE(DecorateFrame(mainResult.View(), s).Ok());
    ASSERT_NE(Bytes(mainResult), Bytes(base));
    // Three threads, each with its own decorator over 20 frames and keeping only the last, so
    // reuse of a decorator across frames is covered too.
    std::vector<TBitmap24> results(3, base);
    std::vector<std::thread> workers;
    for (TBitmap24& r : results)
        workers.emplace_back([&s, &r] {
            TPictureDecorator decorator;
            for (int frame = 0; frame < 20; ++frame) {
                TBitmap24 f = Uniform(140, 36, {30, 60, 90});
                decorator.Decorate(f.View(), s);
                if (frame == 19) r = f;
            }
        });
    for (std::thread& t : workers) t.join();
    // Every worker's last frame must match the main thread's result byte for byte.
    for (const TBitmap24& r : results) EXPECT_EQ(Bytes(r), Bytes(mainResult));
}

// ---- picture files ----

TEST(OverlayImage, LoadsBmpPngJpegAs24BitBgr) {
    const std::string dir = testmedia::TempDir();
    struct Case {
        const char* format;
        int tolerance;
    };
    // JPEG is lossy, so its channels may differ by up to 12.
    for (const Case& k : {Case{"BMP", 0}, Case{"PNG", 0}, Case{"JPG", 12}}) {
        SCOPED_TRACE(k.format);
        // Saved under a misleading name: the content decides.
        const std::string path = SavePicture(dir, std::string("pic_") + k.format + ".dat", 16, 8, QColor(250, 20, 5), k.format);
        std::string error;
        const std::shared_ptr<const TOverlayPicture> img = LoadOverlayImage(path, &error);
        ASSERT_TRUE(img) << error;
        EXPECT_EQ(img->color.format(), QImage::Format_BGR888);
        EXPECT_EQ(img->color.size(), QSize(16, 8));
        const TConstBitmapView v = ImageView(*img);
        // QColor(250, 20, 5) in RGB becomes the bytes 5, 20, 250 in the loaded BGR picture.
        const Px want = {5, 20, 250};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(v.Row(4)[9 * 3 + c], want[c], k.tolerance);
    }
    // A picture with an alpha channel keeps its colours.
    QImage argb(4, 4, QImage::Format_ARGB32);
    argb.fill(QColor(0, 0, 255, 40));
    ASSERT_TRUE(argb.save(QString::fromStdString(dir + "/alpha.png")));
    const std::shared_ptr<const TOverlayPicture> img = LoadOverlayImage(dir + "/alpha.png", nullptr);
    ASSERT_TRUE(img);
    // Blue at alpha 40 keeps a blue byte of 255, so colours are not premultiplied by their alpha.
    EXPECT_EQ(ImageView(*img).Row(0)[0], 255);
}

// A PNG's transparency arrives as an opacity plane beside straight colours, whether it comes from an
// alpha channel or from a palette's transparent entry; a picture that is opaque everywhere has none.
TEST(OverlayImage, PngTransparencyBecomesOpacity) {
    const std::string dir = testmedia::TempDir();
    QImage argb(3, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(250, 20, 5, 255));
    argb.setPixel(1, 0, qRgba(250, 20, 5, 128));
    argb.setPixel(2, 0, qRgba(250, 20, 5, 0));
    ASSERT_TRUE(argb.save(QString::fromStdString(dir + "/argb.png")));
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(0, 0, 255, 255), qRgba(0, 255, 0, 0)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    ASSERT_TRUE(indexed.save(QString::fromStdString(dir + "/indexed.png")));
    QImage opaque(2, 2, QImage::Format_ARGB32);
    opaque.fill(qRgba(1, 2, 3, 255));
    ASSERT_TRUE(opaque.save(QString::fromStdString(dir + "/opaque.png")));

    std::string error;
    const auto a = LoadOverlayImage(dir + "/argb.png", &error);
    ASSERT_TRUE(a) << error;
    const TConstBitmapView av = ImageView(*a);
    ASSERT_NE(av.alpha, nullptr);
    // Opacity values come through exactly, including the half value 128.
    EXPECT_EQ((std::vector<int>{av.AlphaRow(0)[0], av.AlphaRow(0)[1], av.AlphaRow(0)[2]}), (std::vector<int>{255, 128, 0}));
    EXPECT_EQ((Px{av.Row(0)[3], av.Row(0)[4], av.Row(0)[5]}), (Px{5, 20, 250}));  // not premultiplied

    const auto p = LoadOverlayImage(dir + "/indexed.png", &error);
    ASSERT_TRUE(p) << error;
    const TConstBitmapView pv = ImageView(*p);
    ASSERT_NE(pv.alpha, nullptr);
    EXPECT_EQ(pv.AlphaRow(0)[0], 255);
    EXPECT_EQ(pv.AlphaRow(0)[1], 0);
    // The palette's opaque blue entry gives the BGR bytes 255, 0, 0; its transparent green entry
    // shows only as opacity 0.
    EXPECT_EQ((Px{pv.Row(0)[0], pv.Row(0)[1], pv.Row(0)[2]}), (Px{255, 0, 0}));

    const auto o = LoadOverlayImage(dir + "/opaque.png", &error);
    ASSERT_TRUE(o) << error;
    // A fully opaque PNG gets no opacity plane, so it blends as a BMP does.
    EXPECT_EQ(ImageView(*o).alpha, nullptr);
}

// Opacity scales each style's blend: a transparent pixel leaves the frame, an opaque one blends
// exactly as a picture without transparency, a half transparent one lies in between by the formula.
TEST(OverlayImage, OpacityScalesTheBlendInBothStyles) {
    struct Case {
        int frame, image, opacity, alpha, style, want;
    };
    // Fields are frame, image, opacity, alpha, style and expected byte. In style 1, 100 +
    // 100·168/255 ≈ 165.9 gives 165; with opacity 128, 168·128/255 gives 84, then 100 + 100·84/255
    // ≈ 132.9 gives 132. In style 2 the frame is multiplied by the image (100 by 128 gives 50) and
    // mixed by opacity alone, so 100 − 100·128/255 ≈ 49.8 gives 49; here alpha leaves style 2
    // unchanged.
    const std::vector<Case> cases = {
        {100, 200, 0, 255, 1, 100},   {100, 200, 255, 168, 1, 165}, {100, 200, 128, 255, 1, 150},
        {100, 200, 128, 168, 1, 132}, {100, 128, 0, 0, 2, 100},     {100, 128, 255, 0, 2, 50},
        {100, 0, 128, 99, 2, 49},     {77, 0, 255, 255, 2, 0},
    };
    for (const Case& k : cases) {
        TBitmap24 f(1, 1), img(1, 1);
        for (int c = 0; c < 3; ++c) {
            f.Bits()[c] = static_cast<uint8_t>(k.frame);
            img.Bits()[c] = static_cast<uint8_t>(k.image);
        }
        const uint8_t opacity = static_cast<uint8_t>(k.opacity);
        // A 1x1 picture whose opacity plane is the single byte `opacity`.
        BlendOverlayImage(f.View(), {1, 1, img.Stride(), img.Bits(), &opacity, 1}, 0, 0, k.alpha, k.style);
        EXPECT_EQ(f.Bits()[0], k.want) << k.frame << " " << k.image << " " << k.opacity << " " << k.alpha << " "
                                       << k.style;
    }
}

// Through a whole decoration: the transparent part of a PNG leaves the frame byte for byte, its
// opaque part gives what the same colours from a BMP give.
TEST(OverlayImage, TransparentPngDecoratesOnlyWhereItIsOpaque) {
    const std::string dir = testmedia::TempDir();
    QImage png(20, 10, QImage::Format_ARGB32);
    png.fill(qRgba(0, 0, 0, 0));
    // Opaque block of 10x6 at (5, 2) inside a transparent picture; placed at (7, 4), it covers
    // frame pixels x 12 to 21 and y 6 to 11.
    for (int y = 2; y < 8; ++y)
        for (int x = 5; x < 15; ++x) png.setPixel(x, y, qRgba(240, 200, 10, 255));
    ASSERT_TRUE(png.save(QString::fromStdString(dir + "/mark.png")));
    const std::string bmp = SavePicture(dir, "mark.bmp", 20, 10, QColor(240, 200, 10));
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        PictureSettings s;
        s.ImageX = 7;
        s.ImageY = 4;
        s.ImageAlpha = 190;
        s.ImageBlendStyle = style;
        TBitmap24 base(40, 30);
        // Varied bytes make each pixel blend differently, so a misplaced or mis-weighted blend
        // shows up.
        for (int i = 0; i < base.Stride() * base.Height(); ++i) base.Bits()[i] = static_cast<uint8_t>(i * 13 + 7);
        TBitmap24 withPng = base, withBmp = base;
        s.ImageFile = dir + "/mark.png";
        ASSERT_TRUE(DecorateFrame(withPng.View(), s).Ok());
        s.ImageFile = bmp;
        ASSERT_TRUE(DecorateFrame(withBmp.View(), s).Ok());
        int wrong = 0, changed = 0;
        for (int y = 0; y < base.Height(); ++y)
            for (int x = 0; x < base.Width(); ++x) {
                // Inside the opaque block the PNG result must equal the BMP result; everywhere
                // else it must equal the untouched base.
                const bool opaque = x >= 7 + 5 && x < 7 + 15 && y >= 4 + 2 && y < 4 + 8;
                const Px want = opaque ? PixelAt(withBmp.View(), x, y) : PixelAt(base.View(), x, y);
                wrong += PixelAt(withPng.View(), x, y) != want;
                changed += opaque && want != PixelAt(base.View(), x, y);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(changed, 50);  // the opaque part did show
    }
}

TEST(OverlayImage, WhiteImageInStyle2LeavesTheFrame) {
    const std::string path = SavePicture(testmedia::TempDir(), "white.bmp", 50, 40, Qt::white);
    for (int alpha : {0, 168, 255}) {
        TBitmap24 f = Uniform(64, 48, {13, 130, 250});
        // Overwrites every byte with a pattern so the identity check covers many values, not one
        // colour.
        for (int i = 0; i < f.Stride() * f.Height(); ++i) f.Bits()[i] = static_cast<uint8_t>(i * 7);
        const std::vector<uint8_t> before = Bytes(f);
        PictureSettings s;
        s.ImageFile = path;
        s.ImageX = 30;
        s.ImageY = 11;
        s.ImageBlendStyle = 2;
        s.ImageAlpha = alpha;
        EXPECT_TRUE(DecorateFrame(f.View(), s).Ok());
        // Multiplying by white changes nothing at any alpha: 0, 168 and 255 all leave the frame
        // byte for byte.
        EXPECT_EQ(Bytes(f), before) << alpha;
    }
}

TEST(OverlayImage, FailureNamesTheFileAndTheRestIsStillApplied) {
    const std::string dir = testmedia::TempDir();
    {
        // Starts like a BMP header but holds no picture; the explicit length keeps the bytes after
        // the embedded zero.
        std::ofstream(dir + "/noise.bmp", std::ios::binary) << std::string("BM\x10\x00garbage that is no picture", 30);
        std::ofstream(dir + "/empty.png");
        fs::create_directory(dir + "/folder.bmp");
    }
    // Missing file, undecodable bytes, an empty file, a directory and a path through missing
    // directories must all fail the same way.
    for (const std::string& path : {dir + "/missing.bmp", dir + "/noise.bmp", dir + "/empty.png", dir + "/folder.bmp",
                                   dir + "/no/such/dir/x.bmp"}) {
        SCOPED_TRACE(path);
        PictureSettings s;
        s.Saturation = 0;
        s.ImageFile = path;
        TBitmap24 expected = Uniform(20, 10, {10, 100, 200});
        // The expected frame is the one from the colour adjustment alone: a failed picture load
        // still lets the other steps run.
        ApplyColorAdjust(expected.View(), 255, 0, 0);

        TBitmap24 f = Uniform(20, 10, {10, 100, 200});
        const TDecorateResult r = DecorateFrame(f.View(), s);
        EXPECT_FALSE(r.Ok());
        // The error text names the failing file in double quotes.
        EXPECT_NE(r.errorText.find("\"" + path + "\""), std::string::npos) << r.errorText;
        EXPECT_EQ(Bytes(f), Bytes(expected));

        // A decorator reports it on every frame, not only the first.
        TPictureDecorator decorator;
        for (int frame = 0; frame < 2; ++frame) {
            TBitmap24 g = Uniform(20, 10, {10, 100, 200});
            EXPECT_EQ(decorator.Decorate(g.View(), s).errorText, r.errorText);
            EXPECT_EQ(Bytes(g), Bytes(expected));
        }
    }
}

TEST(OverlayImage, CacheRereadsOnlyAChangedFile) {
    const std::string dir = testmedia::TempDir();
    const std::string path = SavePicture(dir, "mark.bmp", 10, 10, Qt::red);
    const fs::file_time_type stamp = fs::last_write_time(path);
    TOverlayImageCache cache;
    // Returns the top-left pixel's blue byte, 0 for red and 255 for blue, or -1 when the cache
    // reports an error.
    auto firstByte = [&](int* width = nullptr) {
        std::string error;
        const std::shared_ptr<const TOverlayPicture> img = cache.Get(path, &error);
        if (!img) return -1;
        if (width) *width = img->color.width();
        return static_cast<int>(ImageView(*img).Row(0)[0]);  // blue byte
    };
    EXPECT_EQ(firstByte(), 0);

    // Same size, same time: the kept picture is used, the file is not decoded again.
    SavePicture(dir, "mark.bmp", 10, 10, Qt::blue);
    // Restoring the old time keeps size and time as the cache saw them, so the stale red picture
    // must still be returned.
    fs::last_write_time(path, stamp);
    EXPECT_EQ(firstByte(), 0);
    // A newer time shows the new content.
    fs::last_write_time(path, stamp + std::chrono::seconds(5));
    EXPECT_EQ(firstByte(), 255);
    // A new size shows it too, even with the time put back.
    SavePicture(dir, "mark.bmp", 12, 10, Qt::red);
    fs::last_write_time(path, stamp + std::chrono::seconds(5));
    int width = 0;
    EXPECT_EQ(firstByte(&width), 0);
    EXPECT_EQ(width, 12);
    // A removed file is an error; once back, it loads again.
    fs::remove(path);
    std::string error;
    // A removed file yields no picture and an error naming the path; the cache must not serve the
    // old picture.
    EXPECT_FALSE(cache.Get(path, &error));
    EXPECT_NE(error.find(path), std::string::npos);
    SavePicture(dir, "mark.bmp", 10, 10, Qt::blue);
    EXPECT_EQ(firstByte(), 255);
    // Another path is another picture.
    const std::string other = SavePicture(dir, "other.bmp", 3, 3, Qt::black);
    const std::shared_ptr<const TOverlayPicture> img = cache.Get(other, nullptr);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->color.size(), QSize(3, 3));
}

// ---- decoration order ----

TEST(DecorateFrame, OrderFollowsTheProcessFlags) {
    const std::string dir = testmedia::TempDir();
    const std::string imagePath = SavePicture(dir, "orange.bmp", 40, 24, QColor(255, 160, 0));
    const TBitmap24 base = Uniform(96, 48, {200, 140, 90});
    PictureSettings s;
    s.Brightness = 280;
    s.Saturation = 0;
    s.Exposure = 40;
    s.WaterText = "WWW";
    s.WaterFont.Name = "DejaVu Sans";
    s.WaterFont.Size = 16;
    s.WaterFont.Bold = true;
    s.WaterFont.Color = 0x000000FF;
    s.TextX = 10;
    s.TextY = 8;
    s.ImageFile = imagePath;
    s.ImageX = 24;
    s.ImageY = 12;
    s.ImageAlpha = 200;

    std::string error;
    const std::shared_ptr<const TOverlayPicture> image = LoadOverlayImage(imagePath, &error);
    ASSERT_TRUE(image) << error;
    enum Step { A, T, I };
    auto compose = [&](std::array<Step, 3> order) {
        TBitmap24 f = base;
        for (Step step : order) {
            if (step == A) {
                ApplyColorAdjust(f.View(), s.Brightness, s.Contrast, s.Saturation);
                ApplyExposure(f.View(), static_cast<float>(s.Exposure));
            } else if (step == T) {
                EXPECT_TRUE(DrawOverlayText(f.View(), s.WaterText, s.WaterFont, s.TextX, s.TextY));
            } else {
                BlendOverlayImage(f.View(), ImageView(*image), s.ImageX, s.ImageY, s.ImageAlpha, s.ImageBlendStyle);
            }
        }
        return Bytes(f);
    };
    struct Case {
        bool processText, processImage;
        std::array<Step, 3> order;
    };
    // Neither flag runs adjust, text, picture. Each process flag moves its overlay before the
    // adjustment so the adjustment also changes it. With both flags the order is text, picture,
    // adjust.
    const std::vector<Case> cases = {
        {false, false, {A, T, I}}, {true, false, {T, A, I}}, {false, true, {I, A, T}}, {true, true, {T, I, A}}};
    std::vector<std::vector<uint8_t>> results;
    // One decorator for every case, so the settings of one case must not leak into the next.
    TPictureDecorator decorator;  // one decorator for the whole sequence, as a conversion keeps it
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.processText << k.processImage);
        PictureSettings ks = s;
        ks.ProcessText = k.processText;
        ks.ProcessImage = k.processImage;
        const std::vector<uint8_t> want = compose(k.order);
        TBitmap24 f = base;
        EXPECT_TRUE(DecorateFrame(f.View(), ks).Ok());
        EXPECT_EQ(Bytes(f), want);
        TBitmap24 g = base;
        EXPECT_TRUE(decorator.Decorate(g.View(), ks).Ok());
        EXPECT_EQ(Bytes(g), want);
        results.push_back(want);
    }
    // The fixture tells the four orders apart.
    for (size_t i = 0; i < results.size(); ++i)
        for (size_t j = i + 1; j < results.size(); ++j) EXPECT_NE(results[i], results[j]) << i << " " << j;

    // A changed setting shows on the decorator's next frame.
    PictureSettings brighter = s;
    // The same decorator must pick up the brighter setting on its very next frame.
    brighter.Brightness = 400;
    TBitmap24 want = base, got = base;
    DecorateFrame(want.View(), brighter);
    decorator.Decorate(got.View(), brighter);
    EXPECT_EQ(Bytes(got), Bytes(want));
}

TEST(DecorateFrame, ProcessedRedTextTurnsGreyWhileTheImageKeepsItsColour) {
    const std::string imagePath = SavePicture(testmedia::TempDir(), "green.bmp", 20, 20, QColor(0, 200, 40));
    PictureSettings s;
    // Saturation 0 with ProcessText set turns the red text grey; the picture is not processed and
    // keeps its green.
    s.Saturation = 0;
    s.ProcessText = true;
    s.WaterText = "MM";
    s.WaterFont.Size = 18;
    s.WaterFont.Color = 0x000000FF;
    s.TextX = 2;
    s.TextY = 2;
    s.ImageFile = imagePath;
    s.ImageX = 60;
    s.ImageY = 4;
    s.ImageAlpha = 255;
    const TBitmap24 base = Uniform(100, 40, {240, 240, 240});
    TBitmap24 f = base;
    ASSERT_TRUE(DecorateFrame(f.View(), s).Ok());
    int ink = 0, coloured = 0;
    for (int y = 0; y < f.Height(); ++y)
        for (int x = 0; x < f.Width(); ++x) {
            const Px p = PixelAt(f.View(), x, y);
            // The 20x20 picture at (60, 4) covers 400 pixels, and each must stay clearly green.
            const bool inImage = x >= 60 && x < 80 && y >= 4 && y < 24;
            if (inImage) {
                coloured += p[1] > p[0] + 100 && p[1] > p[2] + 100;
            } else {
                // Outside the picture every pixel is grey, and ink is counted as any pixel darker
                // than 200 against the 240 background.
                ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
                ink += p[0] < 200;
            }
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(coloured, 400);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Falls back to the offscreen platform when none is set, so the tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and text drawing need a QGuiApplication created before any test runs.
    QGuiApplication app(argc, argv);  // fonts need it
    return RUN_ALL_TESTS();
}
