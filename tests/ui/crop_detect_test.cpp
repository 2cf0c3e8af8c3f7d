// The crop dialog's Detect button, clicked through the dialog's window: it finds the black bars of
// the source, shows them in the spin edits, and Ok stores them exactly in source pixels.
#include <QPushButton>
#include <QSpinBox>

#include <array>

#include "probe/BlackBars.h"
#include "tests/ui/TrimCropTestSupport.h"
#include "ui/CropDialog.h"
#include "widgets/RectTracker.h"

using namespace dialogtest;

namespace {

void ClickThroughWindow(QWidget& window, QWidget* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_NE(window.windowHandle(), nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(&window, button->rect().center()));
}

std::array<int, 4> Margins(TfrmCrop& dlg) {
    std::array<int, 4> m{};
    int i = 0;
    for (const char* name : {"spedUp", "spedDown", "spedLeft", "spedRight"}) m[i++] = Find<QSpinBox>(dlg, name)->value();
    return m;
}

struct TDetectCase {
    const char* fixture;
    int64_t durationUs;
};
// Names the case in test listings by its fixture.
void PrintTo(const TDetectCase& c, std::ostream* os) { *os << c.fixture; }

class CropDetect : public ::testing::TestWithParam<TDetectCase> {};

TEST_P(CropDetect, FindsTheBarsAndOkStoresThemExactly) {
    const std::string source = testmedia::Fixture(GetParam().fixture);
    const TBlackBarsResult expected = DetectBlackBars(source);
    ASSERT_TRUE(expected.Ok) << expected.Error;
    OneJob one(source, GetParam().durationUs);
    TfrmCrop dlg(one.Job());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_FALSE(dlg.PictureArea().isEmpty());
    const QRect area = dlg.PictureArea();

    ClickThroughWindow(dlg, Find<QPushButton>(dlg, "btnDetect"));
    const TBlackBars& b = expected.Bars;
    const std::array<int, 4> shown = {
        CropViewMargin(b.Top, b.Height, area.height()), CropViewMargin(b.Bottom, b.Height, area.height()),
        CropViewMargin(b.Left, b.Width, area.width()), CropViewMargin(b.Right, b.Width, area.width())};
    EXPECT_EQ(Margins(dlg), shown);
    EXPECT_EQ(dlg.Band()->geometry(),
              area.adjusted(shown[2], shown[0], -shown[3], -shown[1]));

    ClickThroughWindow(dlg, Find<QPushButton>(dlg, "btnOk"));
    const TlvFilesRecord& job = one.Job();
    EXPECT_EQ(job.CropTop, b.Top);
    EXPECT_EQ(job.CropBottom, b.Bottom);
    EXPECT_EQ(job.CropLeft, b.Left);
    EXPECT_EQ(job.CropRight, b.Right);
    EXPECT_EQ(job.CropViewLeft, shown[2]);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CropDetect,
                         ::testing::Values(TDetectCase{"pillarbox.mp4", 2000000}, TDetectCase{"letterbox.mp4", 3000000},
                                           TDetectCase{"short.mp4", 1000000}));

// A margin changed after Detect is a choice of the user's: Ok converts the spin edits as always.
TEST(CropDetectThenChange, OkConvertsTheChangedMargins) {
    OneJob one(testmedia::Fixture("pillarbox.mp4"), 2000000);
    TfrmCrop dlg(one.Job());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QRect area = dlg.PictureArea();
    ClickThroughWindow(dlg, Find<QPushButton>(dlg, "btnDetect"));
    QSpinBox* left = Find<QSpinBox>(dlg, "spedLeft");
    left->setValue(left->value() + 10);
    ClickThroughWindow(dlg, Find<QPushButton>(dlg, "btnOk"));
    EXPECT_EQ(one.Job().CropLeft, CropSourceMargin(left->value(), 640, area.width()));
}

}  // namespace
