// SPDX-License-Identifier: GPL-3.0-or-later
// The trim dialog offscreen: loading a job's times, taking the start and the end from the picture
// on screen (after precise seeks and frame steps), the rules of Ok, the end of the file, and a
// conversion of the trimmed job that starts at the picture the preview showed.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "base/FFUtils.h"
#include "tests/ui/TrimCropTestSupport.h"
#include "ui/TrimDialog.h"
#include "widgets/SelectionSeekBar.h"

using namespace dialogtest;

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t kFrameUs = kSecond / 24;  // keyint.mp4: 24 pictures a second, key frames 8.33 s apart

QString Text(TfrmTrim& dlg, const char* edit) { return Find<QLineEdit>(dlg, edit)->text(); }

void Click(TfrmTrim& dlg, const char* name) { uitest::Click(Find<QAbstractButton>(dlg, name)); }

// Clicks the seek bar at the place of `fraction` of its length; returns the bar's value there.
int ClickSeekBar(TfrmTrim& dlg, double fraction) {
    auto* bar = Find<SelectionSeekBar>(dlg, "trcPreview");
    const int x = static_cast<int>(bar->width() * fraction);
    uitest::Click(bar, QPoint(x, bar->height() / 2));
    return bar->value();
}

bool ShowsNear(TfrmTrim& dlg, int64_t us, int64_t tolerance) {
    return WaitFor([&] { return std::llabs(dlg.Player().ShownPictureUs() - us) <= tolerance; });
}

// Shows the dialog for the job, waits for a picture and pauses with the "pause" button.
bool ShowPaused(TfrmTrim& dlg, OneJob& one) {
    dlg.SetJob(one.jobs, 0);
    dlg.show();
    if (!WaitFor([&] { return dlg.Player().ShownPictureUs() > 0; })) return false;
    Click(dlg, "imgbtnpause");
    return WaitFor([&] { return dlg.Player().Paused(); });
}

TEST(TrimDialog, OpensWithTheJobsTimesAndCancelKeepsThem) {
    OneJob one(testmedia::Fixture("keyint.mp4"), 20 * kSecond);
    one.Job().TrimStart = 10 * kSecond;
    one.Job().TrimLength = 5 * kSecond;
    TfrmTrim dlg;
    dlg.SetJob(one.jobs, 0);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.Player().Playing(); }));
    EXPECT_EQ(Text(dlg, "edtStart"), "00:00:10.000");
    EXPECT_EQ(Text(dlg, "edtEnd"), "00:00:15.000");
    EXPECT_EQ(Text(dlg, "edtTrimLength"), "00:00:05.000");
    EXPECT_TRUE(Find<QLabel>(dlg, "lblLength")->text().startsWith("Duration:    00:00:20."));
    EXPECT_EQ(Find<QLabel>(dlg, "lblSourceName")->text(), QString::fromStdString(one.Job().SourceFile));
    auto* bar = Find<SelectionSeekBar>(dlg, "trcPreview");
    EXPECT_EQ(bar->maximum(), bar->width());
    EXPECT_EQ(bar->SelectionStart(), static_cast<int>(int64_t(bar->maximum()) * 10 * kSecond / dlg.Duration()));
    EXPECT_EQ(bar->SelectionEnd(), static_cast<int>(int64_t(bar->maximum()) * 15 * kSecond / dlg.Duration()));
    EXPECT_FALSE(Find<QToolButton>(dlg, "imgbtnPlay")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(dlg, "imgbtnpause")->isEnabled());

    // Nothing has been shown long enough for a position: the start stays.
    Click(dlg, "btnReset");
    EXPECT_EQ(Text(dlg, "edtStart"), "00:00:00");
    EXPECT_EQ(Text(dlg, "edtEnd"), QString::fromStdString(FormatTimeMicro(dlg.Duration())));
    EXPECT_EQ(bar->SelectionEnd(), bar->maximum());
    Click(dlg, "btnCancel");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(one.Job().TrimStart, 10 * kSecond);
    EXPECT_EQ(one.Job().TrimLength, 5 * kSecond);

    // Shown again, the instance takes the job's values afresh.
    one.Job().TrimStart = 2 * kSecond;
    one.Job().TrimLength = 0;
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.Player().Playing(); }));
    EXPECT_EQ(Text(dlg, "edtStart"), "00:00:02.000");
    EXPECT_EQ(Text(dlg, "edtEnd"), QString::fromStdString(FormatTimeMicro(dlg.Duration())));
    Click(dlg, "btnCancel");
}

TEST(TrimDialog, StartAndEndComeFromThePictureOnScreenAndTheConversionStartsThere) {
    const std::string source = testmedia::Fixture("keyint.mp4");
    OneJob one(source, 20 * kSecond);
    TfrmTrim dlg;
    ASSERT_TRUE(ShowPaused(dlg, one));
    EXPECT_TRUE(Find<QToolButton>(dlg, "imgbtnPlay")->isEnabled());

    // A click on the seek bar shows the picture at that time (between key frames), not the key
    // frame before it; Right steps on by one picture, with the focus on the seek bar too.
    auto* bar = Find<SelectionSeekBar>(dlg, "trcPreview");
    const int startValue = ClickSeekBar(dlg, 0.26);
    const int64_t sought = static_cast<int64_t>(static_cast<double>(startValue) / bar->maximum() * dlg.Duration());
    ASSERT_TRUE(ShowsNear(dlg, sought, kFrameUs / 2)) << "shows " << dlg.Player().ShownPictureUs() << " for " << sought;
    const int64_t landed = dlg.Player().ShownPictureUs();
    uitest::WindowKey(dlg, Qt::Key_Right);
    uitest::WindowKey(dlg, Qt::Key_Right);
    ASSERT_TRUE(ShowsNear(dlg, landed + 2 * kFrameUs, 1000)) << landed << " -> " << dlg.Player().ShownPictureUs();
    const int64_t start = dlg.Player().ShownPictureUs();
    ASSERT_TRUE(WaitFor([&] { return Find<QLabel>(dlg, "lblPTS")->text() == "Time:    " + QString::fromStdString(FormatTimeMicro(start)); }))
        << Find<QLabel>(dlg, "lblPTS")->text().toStdString();
    Click(dlg, "btnOk1");
    EXPECT_EQ(dlg.Start(), start);
    EXPECT_EQ(Text(dlg, "edtStart"), QString::fromStdString(FormatTimeMicro(start)));
    EXPECT_EQ(bar->SelectionStart(), startValue);

    // The preview's picture at the start and the one after it.
    int64_t pts = -1;
    const TBitmap24 atStart = dlg.Player().CurrentFrame(&pts);
    ASSERT_EQ(pts, start);
    uitest::WindowKey(dlg, Qt::Key_Right);
    ASSERT_TRUE(ShowsNear(dlg, start + kFrameUs, 1000));
    const TBitmap24 next = dlg.Player().CurrentFrame();

    const int endValue = ClickSeekBar(dlg, 0.42);
    const int64_t soughtEnd = static_cast<int64_t>(static_cast<double>(endValue) / bar->maximum() * dlg.Duration());
    ASSERT_TRUE(ShowsNear(dlg, soughtEnd, kFrameUs / 2));
    const int64_t end = dlg.Player().ShownPictureUs();
    Click(dlg, "btnOk2");
    EXPECT_EQ(dlg.End(), end);
    EXPECT_EQ(Text(dlg, "edtEnd"), QString::fromStdString(FormatTimeMicro(end)));
    EXPECT_EQ(Text(dlg, "edtTrimLength"), QString::fromStdString(FormatTimeMicro(end - start)));
    EXPECT_EQ(bar->SelectionEnd(), endValue);

    Click(dlg, "btnOk");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(one.Job().TrimStart, start);
    EXPECT_EQ(one.Job().TrimLength, end - start);
    EXPECT_EQ(one.jobs.Row(0).TrimmedLength, std::to_string((end - start) / kSecond));

    // The conversion of the trimmed job: the trimmed length, starting at the picture shown.
    const std::string out = Convert(source, Format("--trim-start %.6f --trim-length %.6f", start / 1e6,
                                                   (end - start) / 1e6));
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(VideoSize(out), std::make_pair(320, 240));
    const auto frames = DecodedFrames(out, 320, 240);
    const double expectFrames = static_cast<double>(end - start) / kFrameUs;
    EXPECT_NEAR(static_cast<double>(frames.size()), expectFrames, 1.0);
    ASSERT_FALSE(frames.empty());
    const auto* first = reinterpret_cast<const uint8_t*>(frames[0].data());
    const double toStart = MeanDifference(first, 320 * 3, atStart.Bits(), atStart.Stride(), 320, 240, 2);
    const double toNext = MeanDifference(first, 320 * 3, next.Bits(), next.Stride(), 320, 240, 2);
    EXPECT_LT(toStart, 8.0);
    EXPECT_LT(toStart * 2, toNext) << "the output starts at another picture";
}

TEST(TrimDialog, OkRulesForTinyAndWholeRanges) {
    OneJob one(testmedia::Fixture("keyint.mp4"), 20 * kSecond);
    TfrmTrim dlg;
    ASSERT_TRUE(ShowPaused(dlg, one));
    // An end on the start's picture is refused: Ok keeps the start and converts to the end.
    ClickSeekBar(dlg, 0.5);
    ASSERT_TRUE(WaitFor([&] { return std::llabs(dlg.Player().ShownPictureUs() - 10 * kSecond) < 2 * kFrameUs; }));
    Click(dlg, "btnOk1");
    Click(dlg, "btnOk2");
    const int64_t start = dlg.Start();
    EXPECT_EQ(dlg.End(), dlg.Duration());
    Click(dlg, "btnOk");
    EXPECT_EQ(one.Job().TrimStart, start);
    EXPECT_EQ(one.Job().TrimStart + one.Job().TrimLength, dlg.Duration());
    EXPECT_EQ(one.jobs.Row(0).TrimmedLength, std::to_string((dlg.Duration() - start) / kSecond));

    // Reset stores the whole file.
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.Player().Playing(); }));
    EXPECT_EQ(Text(dlg, "edtStart"), QString::fromStdString(FormatTimeMicro(start)));
    Click(dlg, "btnDefault");
    Click(dlg, "btnOk");
    EXPECT_EQ(one.Job().TrimStart, 0);
    EXPECT_EQ(one.Job().TrimLength, 0);
}

TEST(TrimDialog, AtTheEndItRestsAtTheStartUndecoratedUntilPlay) {
    OneJob one(testmedia::Fixture("short.mp4"), kSecond);
    one.Job().Saturation = 0;  // decorated pictures are grey
    TfrmTrim dlg;
    dlg.SetJob(one.jobs, 0);
    dlg.show();
    const auto grey = [&] {
        const TBitmap24 f = dlg.Player().CurrentFrame();
        if (f.Width() == 0) return -1;
        // The test pattern's colour bars: grey when every pixel's bytes are alike.
        int coloured = 0;
        for (int y = 10; y < f.Height() - 10; y += 7)
            for (int x = 10; x < f.Width() - 10; x += 7) {
                const uint8_t* p = f.Bits() + y * f.Stride() + x * 3;
                coloured += std::abs(p[0] - p[2]) > 40 ? 1 : 0;
            }
        return coloured == 0 ? 1 : 0;
    };
    ASSERT_TRUE(WaitFor([&] { return grey() == 1; }));
    auto* bar = Find<SelectionSeekBar>(dlg, "trcPreview");
    ASSERT_TRUE(WaitFor([&] { return !bar->isEnabled(); })) << "no end of file";
    EXPECT_TRUE(Find<QToolButton>(dlg, "imgbtnPlay")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(dlg, "imgbtnpause")->isEnabled());
    EXPECT_EQ(Find<QLabel>(dlg, "lblPTS")->text(), "00:00:00");
    EXPECT_EQ(Find<QLabel>(dlg, "lblLength")->text(), "00:00:00");
    ASSERT_TRUE(WaitFor([&] { return grey() == 0 && dlg.Player().ShownPictureUs() < kFrameUs * 2; }))
        << "the first picture after the end is not shown undecorated";
    Click(dlg, "imgbtnPlay");
    EXPECT_TRUE(bar->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return grey() == 1; })) << "pictures are not decorated again";
    Click(dlg, "btnCancel");
}

// A job whose file cannot be opened shows no times, neither its own (unknown without a duration)
// nor those of the job shown before, and Ok leaves it as it was; a still picture (no length)
// shows no seek thumb.
TEST(TrimDialog, AFileThatCannotBeOpenedShowsNoTimesOfTheJobBefore) {
    OneJob one(testmedia::Fixture("keyint.mp4"), 20 * kSecond);
    const std::string broken = one.dir + "/broken.mp4";
    testmedia::WriteFile(broken, "not a video");
    const std::string still = one.dir + "/still.png";
    ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=160x120 -frames:v 1 " +
                             testmedia::Quote(still)),
              0);
    one.jobs.AddProbed({TProbedSource{broken, true, 5 * kSecond, "", true}, TProbedSource{still, true, 0, "", true}});
    one.Job().TrimStart = 10 * kSecond;
    one.Job().TrimLength = 5 * kSecond;
    one.jobs.Row(1).Record->TrimStart = 1 * kSecond;
    TfrmTrim dlg;
    const auto press = [&](const char* name) {
        QWidget* button = Find<QWidget>(dlg, name);
        QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, button->mapTo(&dlg, button->rect().center()));
    };
    auto* bar = Find<SelectionSeekBar>(dlg, "trcPreview");
    dlg.SetJob(one.jobs, 0);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return Text(dlg, "edtStart") == "00:00:10.000"; }));
    EXPECT_TRUE(bar->ThumbShown());
    press("btnCancel");
    ASSERT_FALSE(dlg.isVisible());

    dlg.SetJob(one.jobs, 1);
    dlg.show();
    EXPECT_EQ(Text(dlg, "edtStart"), "");
    EXPECT_EQ(Text(dlg, "edtEnd"), "");
    EXPECT_EQ(Text(dlg, "edtTrimLength"), "");
    EXPECT_EQ(bar->SelectionEnd(), 0);
    press("btnOk");
    EXPECT_EQ(one.jobs.Row(1).Record->TrimStart, 1 * kSecond);
    EXPECT_EQ(one.jobs.Row(1).Record->TrimLength, 0);

    dlg.SetJob(one.jobs, 2);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.Player().Playing(); })) << dlg.Player().LastErrorMessage();
    ASSERT_TRUE(WaitFor([&] { return Find<QLabel>(dlg, "lblLength")->text().startsWith("Duration:"); }));
    EXPECT_FALSE(bar->ThumbShown());
    press("btnCancel");
}

}  // namespace

// An end at or before the start is refused, and says why; so is a start at or after the end. The
// length shown is always the one Ok stores.
TEST(TrimDialog, AnEndBeforeTheStartIsRefusedWithTheReason) {
    OneJob one(testmedia::Fixture("keyint.mp4"), 20 * kSecond);
    TfrmTrim dlg;
    ASSERT_TRUE(ShowPaused(dlg, one));
    auto* hint = Find<QLabel>(dlg, "lblTrimHint");
    ClickSeekBar(dlg, 0.5);
    ASSERT_TRUE(WaitFor([&] { return dlg.Player().ShownPictureUs() > 8 * kSecond; }));
    Click(dlg, "btnOk1");
    const int64_t start = dlg.Start();
    ASSERT_GT(start, 8 * kSecond);
    ClickSeekBar(dlg, 0.25);
    ASSERT_TRUE(WaitFor([&] { return dlg.Player().ShownPictureUs() < start - kSecond; }));
    Click(dlg, "btnOk2");
    EXPECT_EQ(dlg.End(), dlg.Duration()) << "an end before the start was taken";
    EXPECT_TRUE(hint->text().startsWith("The end must come after the start")) << hint->text().toStdString();
    EXPECT_EQ(Text(dlg, "edtTrimLength"), QString::fromStdString(FormatTimeMicro(dlg.Duration() - start)));

    // The end at three quarters is taken, and the hint goes.
    ClickSeekBar(dlg, 0.75);
    ASSERT_TRUE(WaitFor([&] { return dlg.Player().ShownPictureUs() > start + kSecond; }));
    Click(dlg, "btnOk2");
    const int64_t end = dlg.End();
    EXPECT_LT(end, dlg.Duration());
    EXPECT_EQ(hint->text(), "");
    EXPECT_EQ(Text(dlg, "edtTrimLength"), QString::fromStdString(FormatTimeMicro(end - start)));

    // A start after that end is refused too.
    ClickSeekBar(dlg, 0.9);
    ASSERT_TRUE(WaitFor([&] { return dlg.Player().ShownPictureUs() > end; }));
    Click(dlg, "btnOk1");
    EXPECT_EQ(dlg.Start(), start);
    EXPECT_TRUE(hint->text().startsWith("The start must come before the end")) << hint->text().toStdString();

    // The time fields are set with the buttons: they take no typing, and look it.
    QLineEdit* edit = Find<QLineEdit>(dlg, "edtStart");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), dlg.palette().color(QPalette::Window));
    uitest::Type(edit, "1");
    EXPECT_EQ(Text(dlg, "edtStart"), QString::fromStdString(FormatTimeMicro(start)));
    Click(dlg, "btnOk");
    EXPECT_EQ(one.Job().TrimStart, start);
    EXPECT_EQ(one.Job().TrimLength, end - start);
}
