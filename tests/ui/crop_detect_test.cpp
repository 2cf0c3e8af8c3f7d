// SPDX-License-Identifier: GPL-3.0-or-later
// The crop dialog's Detect button, clicked through the dialog's window: it finds the black bars of
// the source on a pool thread while the dialog stays usable, shows them in the spin edits, and Ok
// stores them exactly in source pixels. The button stops a search that runs.
#include <QPushButton>
#include <QProgressBar>
#include <QSpinBox>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "probe/BlackBars.h"
#include "tests/ui/EventLoopGuard.h"
#include "tests/ui/HoldGate.h"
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

    uitest::EventLoopGuard guard;
    ClickThroughWindow(dlg, Find<QPushButton>(dlg, "btnDetect"));
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return !dlg.Detecting(); }, 60000)) << "Detect did not end";
    std::printf("Detect on %s: longest stretch away from the event loop %lld ms\n", GetParam().fixture,
                static_cast<long long>(guard.LongestMs()));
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
    ASSERT_TRUE(WaitFor([&] { return !dlg.Detecting(); }, 60000));
    QSpinBox* left = Find<QSpinBox>(dlg, "spedLeft");
    left->setValue(left->value() + 10);
    ClickThroughWindow(dlg, Find<QPushButton>(dlg, "btnOk"));
    EXPECT_EQ(one.Job().CropLeft, CropSourceMargin(left->value(), 640, area.width()));
}

// A search the test holds until it lets it go: which thread it ran on, whether it was told to stop.
struct HeldSearch : THoldGate {
    bool sawCancel = false;
    QThread* thread = nullptr;
    TBlackBarsResult result;

    TfrmCrop::TBarFinder Finder() {
        return [this](const std::string&, const std::atomic<bool>& cancel) {
            std::unique_lock lock(mutex);
            entered = true;
            thread = QThread::currentThread();
            changed.notify_all();
            // Bounded: a window that waited for the search on its own thread fails the test
            // instead of hanging it. The cancel flag is polled: nothing signals its change.
            for (int i = 0; i < 2000 && !released && !cancel; ++i)
                changed.wait_for(lock, std::chrono::milliseconds(10));
            sawCancel = cancel;
            TBlackBarsResult r = result;
            r.Cancelled = cancel;
            return r;
        };
    }
};

struct HeldDetect : ::testing::Test {
    HeldDetect() {
        search.result.Ok = true;
        search.result.Bars = {40, 40, 0, 0, 640, 480};
        dlg.SetBarFinder(search.Finder());
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    ~HeldDetect() override {
        search.Release();
        QThreadPool::globalInstance()->waitForDone();  // the search leaves before it goes
    }
    OneJob one{testmedia::Fixture("letterbox.mp4"), 3000000};
    HeldSearch search;
    TfrmCrop dlg{one.Job()};
};

// While the search runs the dialog answers: the busy bar shows, the button stops the search,
// the spin edits take clicks. The search runs on another thread and its result arrives after.
TEST_F(HeldDetect, TheDialogStaysUsableWhileTheSearchRuns) {
    QPushButton* detect = Find<QPushButton>(dlg, "btnDetect");
    const std::array<int, 4> before = Margins(dlg);
    ClickThroughWindow(dlg, detect);
    // The click has returned while the search is held: it did not wait for it.
    EXPECT_TRUE(dlg.Detecting());
    EXPECT_TRUE(Find<QProgressBar>(dlg, "pbDetect")->isVisible());
    EXPECT_EQ(detect->text(), "Stop");
    ASSERT_TRUE(WaitFor([&] { return search.Entered(); }));
    EXPECT_NE(search.thread, QThread::currentThread());
    EXPECT_EQ(Margins(dlg), before) << "a result shown before the search ended";

    // The spin edits still take the user's input meanwhile.
    QSpinBox* up = Find<QSpinBox>(dlg, "spedUp");
    up->setFocus();
    QTest::keyClick(dlg.windowHandle(), Qt::Key_Up);
    EXPECT_EQ(up->value(), before[0] + 1);

    search.Release();
    ASSERT_TRUE(WaitFor([&] { return !dlg.Detecting(); }));
    EXPECT_FALSE(Find<QProgressBar>(dlg, "pbDetect")->isVisible());
    EXPECT_EQ(detect->text(), "Detect");
    const QRect area = dlg.PictureArea();
    EXPECT_EQ(Margins(dlg)[0], CropViewMargin(40, 480, area.height()));
    EXPECT_FALSE(search.sawCancel);
}

// Stop ends the busy state at once, tells the search to stop, and nothing it finds later shows.
TEST_F(HeldDetect, StopEndsTheSearchAndKeepsTheMargins) {
    QPushButton* detect = Find<QPushButton>(dlg, "btnDetect");
    const std::array<int, 4> before = Margins(dlg);
    ClickThroughWindow(dlg, detect);
    ASSERT_TRUE(WaitFor([&] { return search.Entered(); }));
    ClickThroughWindow(dlg, detect);
    EXPECT_FALSE(dlg.Detecting());
    EXPECT_EQ(detect->text(), "Detect");
    EXPECT_FALSE(Find<QProgressBar>(dlg, "pbDetect")->isVisible());
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(search.mutex);
        return search.sawCancel;
    })) << "the search was not told to stop";
    // Whatever was posted has been served by now: the margins are the user's.
    QTest::qWait(50);
    EXPECT_EQ(Margins(dlg), before);
}

// Closing the dialog while the search runs stops it; its late end reaches nothing.
TEST(HeldDetectClose, CancelWhileSearchingClosesAtOnce) {
    OneJob one(testmedia::Fixture("letterbox.mp4"), 3000000);
    HeldSearch search;
    {
        TfrmCrop dlg(one.Job());
        dlg.SetBarFinder(search.Finder());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ClickThroughWindow(dlg, Find<QPushButton>(dlg, "btnDetect"));
        ASSERT_TRUE(WaitFor([&] { return search.Entered(); }));
        ClickThroughWindow(dlg, Find<QPushButton>(dlg, "btnCancel"));
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.Detecting());
    }
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(search.mutex);
        return search.sawCancel;
    }));
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(20);
    EXPECT_EQ(one.Job().CropTop, 0);
}

}  // namespace
