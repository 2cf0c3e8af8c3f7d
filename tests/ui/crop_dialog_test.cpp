// SPDX-License-Identifier: GPL-3.0-or-later
// The crop dialog offscreen: the fitting rule, the spin edits' rules, dragging the rubber band,
// Reset, what Ok stores (and does not store without a picture), the decorated preview, and a
// conversion with the stored crop.
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <array>

#include "base/FFUtils.h"
#include "tests/ui/TrimCropTestSupport.h"
#include "ui/CropDialog.h"
#include "widgets/RectTracker.h"

using namespace dialogtest;

namespace {

constexpr int kStageMargin = 10;  // where the preview sits inside the band's parent

// 720x576, one second, its top 40 rows red.
const std::string& RedTopSource() {
    static const std::string path = [] {
        const std::string p = testmedia::TempDir() + "/redtop.mp4";
        EXPECT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x536:rate=25:duration=1 -vf "
                                 "pad=720:576:0:40:red -c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
                                 testmedia::Quote(p)),
                  0);
        return p;
    }();
    return path;
}

QSpinBox* Spin(TfrmCrop& dlg, const char* name) { return Find<QSpinBox>(dlg, name); }

void Step(QSpinBox* spin, int times) {
    for (int i = 0; i < std::abs(times); ++i) uitest::Key(spin, times > 0 ? Qt::Key_Up : Qt::Key_Down);
}

std::array<int, 4> Margins(TfrmCrop& dlg) {
    return {Spin(dlg, "spedUp")->value(), Spin(dlg, "spedDown")->value(), Spin(dlg, "spedLeft")->value(),
            Spin(dlg, "spedRight")->value()};
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), w->mapToGlobal(QPointF(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses the left button at `local` on the band, moves the pointer by (dx, dy) in `steps` equal
// moves, and releases it.
void Drag(RectTracker* band, QPoint local, int dx, int dy, int steps = 1) {
    const QPoint startInParent = band->pos() + local;
    SendMouse(band, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        const QPoint pointer = startInParent + QPoint(dx * i / steps, dy * i / steps);
        SendMouse(band, QEvent::MouseMove, pointer - band->pos(), Qt::NoButton, Qt::LeftButton);
    }
    SendMouse(band, QEvent::MouseButtonRelease, startInParent + QPoint(dx, dy) - band->pos(), Qt::LeftButton,
              Qt::NoButton);
}

struct OpenCrop {
    explicit OpenCrop(const std::string& source = RedTopSource(), int64_t durationUs = 1000000)
        : one(source, durationUs), dlg(one.Job()) {
        dlg.show();
    }
    OneJob one;
    TfrmCrop dlg;
};

TEST(CropDialog, FitsThePictureAndTheSpinsMoveTheBand) {
    OpenCrop c;
    TfrmCrop& dlg = c.dlg;
    ASSERT_TRUE(dlg.Player().Playing());
    // 720x576 in 370x253: full height, margin 27, area 314x251 one pixel inside.
    const QRect area(kStageMargin + 28, kStageMargin + 1, 314, 251);
    EXPECT_EQ(dlg.PictureArea(), area);
    EXPECT_EQ(dlg.Band()->geometry(), area);
    EXPECT_EQ(Find<QLabel>(dlg, "lblLength")->text(), "1.000 Second");
    EXPECT_FALSE(Find<QToolButton>(dlg, "imgbtnPlay")->isEnabled());

    Step(Spin(dlg, "spedUp"), 10);
    Step(Spin(dlg, "spedLeft"), 4);
    EXPECT_EQ(dlg.Band()->geometry(), QRect(area.left() + 4, area.top() + 10, 310, 241));
    // Typing does nothing: the edits only step.
    uitest::Type(Spin(dlg, "spedUp"), "5");
    EXPECT_EQ(Spin(dlg, "spedUp")->value(), 10);
    // Below 0 the margin stays 0.
    Step(Spin(dlg, "spedDown"), -1);
    EXPECT_EQ(Spin(dlg, "spedDown")->value(), 0);

    // At the minimum height of 10, Up and Down refuse to grow; shrinking them is allowed.
    Spin(dlg, "spedUp")->setValue(120);
    Spin(dlg, "spedDown")->setValue(121);
    EXPECT_EQ(dlg.Band()->height(), RectTracker::kMinSize);
    Step(Spin(dlg, "spedUp"), 1);
    Step(Spin(dlg, "spedDown"), 1);
    EXPECT_EQ(Spin(dlg, "spedUp")->value(), 120);
    EXPECT_EQ(Spin(dlg, "spedDown")->value(), 121);
    Step(Spin(dlg, "spedUp"), -1);
    EXPECT_EQ(dlg.Band()->height(), 11);
    EXPECT_EQ(dlg.Band()->y(), area.top() + 119);

    uitest::Click(Find<QPushButton>(dlg, "btnReset"));
    EXPECT_EQ(Margins(dlg), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(dlg.Band()->geometry(), area);
    Spin(dlg, "spedRight")->setValue(7);
    uitest::Click(Find<QPushButton>(dlg, "btnDefault"));
    EXPECT_EQ(dlg.Band()->geometry(), area);
}

TEST(CropDialog, DraggingTheBandFollowsTheEdgeRules) {
    OpenCrop c;
    TfrmCrop& dlg = c.dlg;
    RectTracker* band = dlg.Band();
    const QRect area = dlg.PictureArea();
    for (const char* s : {"spedUp", "spedDown", "spedLeft", "spedRight"}) Spin(dlg, s)->setValue(30);
    ASSERT_EQ(band->geometry(), area.adjusted(30, 30, -30, -30));

    // Moving inside the picture: the margins follow.
    Drag(band, QPoint(band->width() / 2, band->height() / 2), 10, 5, 3);
    EXPECT_EQ(Margins(dlg), (std::array<int, 4>{35, 25, 40, 20}));
    EXPECT_EQ(band->geometry(), area.adjusted(40, 35, -20, -25));

    // The bottom edge dragged below the picture: Down becomes 0.
    Drag(band, band->HandleRect(RectTracker::hzBottom).center(), 0, 60);
    EXPECT_EQ(Margins(dlg)[1], 0);
    EXPECT_EQ(band->y() + band->height(), area.bottom() + 1);

    // The right edge dragged past the picture at once: Right keeps its value ...
    Drag(band, band->HandleRect(RectTracker::hzRight).center(), 60, 0);
    EXPECT_EQ(Margins(dlg)[3], 20);
    EXPECT_EQ(band->x() + band->width(), area.right() + 1 - 20);
    // ... while an edge moved up to the border in small steps ends there.
    Drag(band, band->HandleRect(RectTracker::hzRight).center(), 60, 0, 12);
    EXPECT_EQ(Margins(dlg)[3], 0);

    // The left edge dragged across the band leaves it 10 pixels wide.
    Drag(band, band->HandleRect(RectTracker::hzLeft).center(), 400, 0, 80);
    EXPECT_EQ(band->width(), RectTracker::kMinSize);
    EXPECT_EQ(Margins(dlg)[2] + Margins(dlg)[3] + RectTracker::kMinSize, area.width());
    EXPECT_TRUE(area.contains(band->geometry()));
}

TEST(CropDialog, OkStoresEvenSourceMarginsAndTheConversionCutsThem) {
    OpenCrop c;
    TfrmCrop& dlg = c.dlg;
    Step(Spin(dlg, "spedUp"), 20);
    Step(Spin(dlg, "spedLeft"), 10);
    uitest::Click(Find<QPushButton>(dlg, "btnOk"));
    const TlvFilesRecord& job = c.one.Job();
    EXPECT_EQ(job.CropViewTop, 20);
    EXPECT_EQ(job.CropViewLeft, 10);
    EXPECT_EQ(job.CropViewBottom, 0);
    EXPECT_EQ(job.CropViewRight, 0);
    EXPECT_EQ(job.CropTop, 46);   // 576 / 251 x 20 = 45.9 -> 46
    EXPECT_EQ(job.CropLeft, 22);  // 720 / 314 x 10 = 22.9 -> 23 -> 22
    EXPECT_EQ(job.CropBottom, 0);
    EXPECT_EQ(job.CropRight, 0);

    const auto redRows = [](const std::string& file, int w, int h) {
        const auto frames = DecodedFrames(file, w, h);
        if (frames.empty()) return -1;
        int rows = 0;
        for (int y = 0; y < h; ++y) {
            const auto* p = reinterpret_cast<const uint8_t*>(frames[0].data()) + y * w * 3 + w / 2 * 3;
            rows += p[2] > 180 && p[1] < 70 && p[0] < 70 ? 1 : 0;
        }
        return rows;
    };
    const int cutW = 720 - job.CropLeft - job.CropRight, cutH = 576 - job.CropTop - job.CropBottom;
    const std::string crop = Format("--zoom full --crop %d,%d,%d,%d", job.CropTop, job.CropBottom, job.CropLeft,
                                    job.CropRight);
    const std::string out = Convert(RedTopSource(), crop, Format("%dx%d", cutW, cutH));
    ASSERT_EQ(VideoSize(out), std::make_pair(cutW, cutH));
    EXPECT_EQ(redRows(out, cutW, cutH), 0) << "the red band was not cut";
    // The same source uncut keeps its red band.
    const std::string uncut = Convert(RedTopSource(), "--zoom full", "720x576");
    EXPECT_GE(redRows(uncut, 720, 576), 36);
}

TEST(CropDialog, PreviewShowsTheJobsCropInGreenAndCancelStoresNothing) {
    OneJob one(RedTopSource(), 1000000);
    TlvFilesRecord& job = one.Job();
    job.CropTop = 100;
    job.CropLeft = 200;
    job.CropBottom = 50;
    job.CropRight = 60;
    job.CropViewTop = 44;
    TfrmCrop dlg(job);
    dlg.show();
    EXPECT_EQ(Spin(dlg, "spedUp")->value(), 44);
    EXPECT_EQ(dlg.Band()->y(), dlg.PictureArea().top() + 44);
    // The picture on screen carries the outline: a green line along the kept part's left edge.
    const auto green = [&] {
        const TBitmap24 f = dlg.Player().CurrentFrame();
        if (f.Width() != 720) return false;
        const uint8_t* p = f.Bits() + 300 * f.Stride() + 200 * 3;
        return p[1] > 100 && p[0] < 60 && p[2] < 60;
    };
    ASSERT_TRUE(WaitFor(green));
    // The preview draws the copy within 100 ms: light blue beside the picture.
    auto* preview = Find<QWidget>(dlg, "imgPreview");
    ASSERT_TRUE(WaitFor([&] {
        const QImage shot = preview->grab().toImage();
        return shot.pixelColor(5, 100) == QColor(166, 203, 240) && shot.pixelColor(185, 126) != QColor(166, 203, 240);
    }));
    Step(Spin(dlg, "spedUp"), 5);
    uitest::Click(Find<QPushButton>(dlg, "btnCancel"));
    EXPECT_EQ(job.CropViewTop, 44);
    EXPECT_EQ(job.CropTop, 100);
}

TEST(CropDialog, WithoutAPictureNothingIsStored) {
    OneJob one(testmedia::Fixture("audio.wav"), 2000000);
    one.Job().CropTop = 8;
    TfrmCrop dlg(one.Job());
    dlg.show();
    EXPECT_FALSE(dlg.Band()->isVisible());
    EXPECT_FALSE(Spin(dlg, "spedUp")->isEnabled());
    EXPECT_EQ(Margins(dlg), (std::array<int, 4>{0, 0, 0, 0}));
    uitest::Click(Find<QPushButton>(dlg, "btnOk"));
    EXPECT_EQ(one.Job().CropTop, 8);

    // A file the player cannot open: play and pause are off, nothing is stored.
    OneJob broken(testmedia::Fixture("random.bin"), 0);
    broken.Job().CropLeft = 6;
    TfrmCrop dlg2(broken.Job());
    dlg2.show();
    EXPECT_FALSE(Find<QToolButton>(dlg2, "imgbtnPlay")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(dlg2, "imgbtnpause")->isEnabled());
    EXPECT_TRUE(dlg2.PictureArea().isEmpty());
    Spin(dlg2, "spedLeft")->setValue(30);
    uitest::Click(Find<QPushButton>(dlg2, "btnOk"));
    EXPECT_EQ(broken.Job().CropLeft, 6);
    EXPECT_EQ(broken.Job().CropViewLeft, 0);
}

}  // namespace
