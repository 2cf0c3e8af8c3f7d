// SPDX-License-Identifier: GPL-3.0-or-later
// The trim and crop dialogs' rules without windows: time texts, the shortened source name, what a
// trim range stores, the fitting of a frame into the preview, source margins and the crop outline.
#include <gtest/gtest.h>

#include <cstring>

#include "app/TrimCrop.h"

namespace {

TEST(TrimCropTexts, TimesAndSourceName) {
    EXPECT_EQ(FormatTimeMicro(83456789), "00:01:23.456");
    EXPECT_EQ(FormatTimeMicro(0), "00:00:00.000");
    EXPECT_EQ(FormatTimeMicro(3723999999), "01:02:03.999");
    EXPECT_EQ(FormatTimeHMS(83456789), "0:01:23");
    EXPECT_EQ(FormatTimeHMS(3723600000), "1:02:04");
    EXPECT_EQ(FormatSeconds(83456789), "83.456 Second");

    // 8 + 38 + 4 characters make exactly 50, and a name of that length comes back unchanged.
    const QString fifty = "/videos/" + QString(38, 'a') + ".mp4";
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_EQ(ShortSourceName(fifty), fifty);
    // This name has 8 + 40 + 1 + 4 = 53 characters; the result is its first 44 characters, then
    // "...mkv" and two spaces.
    const QString longer = "/videos/" + QString(40, 'b') + "é.mkv";
    EXPECT_EQ(ShortSourceName(longer), longer.left(44) + "...mkv  ");
}

// Values are microseconds. A real range ends at least 1 ms before the file's end and lasts at
// least 1 ms; only then is trimLength set to end minus start, and otherwise it is 0. columnSeconds
// is the range in truncated whole seconds (5.9 s gives 5, 59.999 s gives 59), or the full duration
// when the end is unusable. setColumn is false only for a zero duration.
TEST(TrimToStore, RangesAndTheWholeFileRules) {
    constexpr int64_t s = 1000000, dur = 60 * s;
    struct Case {
        const char* what;
        int64_t start, end, duration;
        int64_t trimStart, trimLength;
        bool column;
        int64_t columnSeconds;
    } cases[] = {
        {"a range", 10 * s, 15 * s, dur, 10 * s, 5 * s, true, 5},
        {"seconds truncated", 0, 5900000, dur, 0, 5900000, true, 5},
        {"end within 1 ms of the file's end", 0, dur - 999, dur, 0, 0, true, 59},
        {"the whole file", 0, dur, dur, 0, 0, true, 60},
        {"less than 1 ms keeps the start", 5 * s, 5 * s + 999, dur, 5 * s, 0, true, 0},
        {"end before start: whole file from start", 8 * s, 3 * s, dur, 8 * s, 0, true, 60},
        {"end beyond the duration", 2 * s, dur + 1, dur, 2 * s, 0, true, 60},
        {"end 0", 0, 0, dur, 0, 0, true, 60},
        {"no duration", 0, 0, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TTrimStore r = TrimToStore(c.start, c.end, c.duration);
        EXPECT_EQ(r.trimStart, c.trimStart);
        EXPECT_EQ(r.trimLength, c.trimLength);
        EXPECT_EQ(r.setColumn, c.column);
        EXPECT_EQ(r.columnSeconds, c.columnSeconds);
    }
}

// Rects read as left, top, width, height. The frame fills one side; the other side's margin is
// rounded with halves to even, and the size is the area less both margins. For 720x576:
// 253*720/576 = 316.25, margin 26.875 gives 27, and width is 370 - 54 = 316. For 1920x800: height
// 154.17, margin 49.4 gives 49, and height is 155.
TEST(FitFrame, SpansWidthOrHeightCentredWithHalvesToEven) {
    struct Case {
        int bw, bh, cw, ch;
        TFitRect expect;
    } cases[] = {
        {720, 576, 370, 253, {27, 0, 316, 253}},
        {320, 240, 370, 253, {16, 0, 338, 253}},
        {1920, 800, 370, 253, {0, 49, 370, 155}},
        {10, 5, 10, 10, {0, 2, 10, 6}},  // margin 2.5 rounds to 2
        {10, 7, 10, 10, {0, 2, 10, 6}},  // margin 1.5 rounds to 2
        {370, 253, 370, 253, {0, 0, 370, 253}},
        {0, 240, 370, 253, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bw << "x" << c.bh);
        EXPECT_EQ(FitFrame(c.bw, c.bh, c.cw, c.ch), c.expect);
    }
}

// The margin is scaled by source size over area size and rounded with halves to even. An odd
// result is then lowered by one, as 23 -> 22 and 7 -> 6 show.
TEST(CropSourceMargin, ScaledRoundedAndEven) {
    EXPECT_EQ(CropSourceMargin(10, 576, 251), 22);  // 22.9 -> 23 -> 22
    EXPECT_EQ(CropSourceMargin(0, 576, 251), 0);
    EXPECT_EQ(CropSourceMargin(7, 240, 240), 6);    // same size: taken as it is, then even
    EXPECT_EQ(CropSourceMargin(5, 480, 240), 10);
    EXPECT_EQ(CropSourceMargin(1, 5, 2), 2);        // 2.5 -> 2
    EXPECT_EQ(CropSourceMargin(1, 7, 2), 4);        // 3.5 -> 4
    EXPECT_EQ(CropSourceMargin(3, 100, 0), 0);      // no area: nothing
    for (int m = 0; m < 60; ++m) EXPECT_EQ(CropSourceMargin(m, 1080, 251) % 2, 0) << m;
}

TEST(OutlineCrop, TwoPixelGreenRectangleAroundTheKeptPart) {
    TBitmap24 bmp(20, 16);
    // Only the Width * 3 pixel bytes of each row are set white, so any row padding is left as it
    // is.
    const auto fill = [&] {
        for (int y = 0; y < bmp.Height(); ++y) std::memset(bmp.Bits() + y * bmp.Stride(), 0xFF, bmp.Width() * 3);
    };
    const auto isGreen = [&](int x, int y) {
        const uint8_t* p = bmp.Bits() + y * bmp.Stride() + x * 3;
        // 0, 0x80, 0 reads the same in either byte order.
        return p[0] == 0 && p[1] == 0x80 && p[2] == 0;
    };
    const auto isWhite = [&](int x, int y) {
        const uint8_t* p = bmp.Bits() + y * bmp.Stride() + x * 3;
        return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
    };
    fill();
    OutlineCrop(bmp.View(), TCropMargins{3, 2, 4, 5});  // rectangle (2,3) to (15,12)
    // Corners, the pixel diagonally next to two of them, and a point on each side must be green,
    // which shows a line two pixels wide.
    for (auto [x, y] : {std::pair{2, 3}, {1, 2}, {15, 12}, {14, 11}, {8, 3}, {2, 8}, {15, 8}, {8, 12}})
        EXPECT_TRUE(isGreen(x, y)) << x << "," << y;
    // Points just inside the line, the picture's corners, a point above the top side and one right
    // of the right side stay white.
    for (auto [x, y] : {std::pair{3, 4}, {13, 10}, {8, 8}, {0, 0}, {19, 15}, {8, 1}, {17, 8}})
        EXPECT_TRUE(isWhite(x, y)) << x << "," << y;

    // No crop: the outline runs along the frame's edges, cut at them.
    fill();
    OutlineCrop(bmp.View(), TCropMargins{});
    // With no margins, only one pixel of the line's width remains at each edge, so the pixel one
    // step inward is white.
    EXPECT_TRUE(isGreen(0, 0));
    EXPECT_TRUE(isGreen(19, 15));
    EXPECT_TRUE(isWhite(1, 1));
    EXPECT_TRUE(isWhite(18, 14));
}

}  // namespace
