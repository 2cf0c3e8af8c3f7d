// SPDX-License-Identifier: GPL-3.0-or-later
// The player end to end with SDL's dummy audio driver and a recording video sink: playing to
// the end, positions against elapsed time, start paused, pause and resume, seeking, audio-only
// and undecodable-video files, the picture on screen, the hook, the aspect rules, and Stop while
// the read thread is blocked.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "base/FFmpegLogger.h"
#include "base/MainThread.h"
#include "player/FFPlayer.h"
#include "support/TestMedia.h"
#include "tests/player/TsanSuppressions.h"

extern "C" const char* __tsan_default_suppressions() { return kLibraryRaceSuppressions; }

namespace {

using Clock = std::chrono::steady_clock;

// A ThreadSanitizer build decodes several times slower: pictures come too late to be shown,
// so the checks of pace and picture counts only hold in a normal build.
#ifdef __SANITIZE_THREAD__
constexpr bool kPaceChecks = false;
#else
constexpr bool kPaceChecks = true;
#endif

// Installs a queue dispatcher served by the test's thread, so events arrive as in the GUI.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed unless a driver is named
        dispatcher_ = std::make_shared<TQueueDispatcher>();
        SetMainThreadDispatcher(dispatcher_);
        ASSERT_TRUE(player_.LoadLibraries("")) << player_.LastErrorMessage();
        player_.SetOnState([this](TFFBaseComponent*, TPlayState s) {
            std::lock_guard lock(mutex_);
            states_.push_back(s);
        });
        player_.SetOnPosition([this](TFFBaseComponent*, int64_t us) {
            std::lock_guard lock(mutex_);
            positions_.push_back({Clock::now(), us, player_.AudioDevicePlayedUs()});
        });
    }
    void TearDown() override {
        player_.Stop(true);
        SetMainThreadDispatcher(nullptr);
    }

    bool Serve(const std::function<bool()>& pred, int timeoutMs = 15000) { return dispatcher_->ServeUntil(pred, timeoutMs); }
    void ServeFor(int ms) { dispatcher_->ServeUntil([] { return false; }, ms); }
    bool HasState(TPlayState s) {
        std::lock_guard lock(mutex_);
        return std::find(states_.begin(), states_.end(), s) != states_.end();
    }
    std::vector<TPlayState> States() {
        std::lock_guard lock(mutex_);
        return states_;
    }
public:
    struct Pos {
        Clock::time_point when;
        int64_t us;
        int64_t deviceUs;  // sound taken by the audio device by then
    };

protected:
    std::vector<Pos> Positions() {
        std::lock_guard lock(mutex_);
        return positions_;
    }
    void ClearPositions() {
        std::lock_guard lock(mutex_);
        positions_.clear();
    }
    int64_t LastPosition() {
        std::lock_guard lock(mutex_);
        return positions_.empty() ? -1 : positions_.back().us;
    }

    std::shared_ptr<TQueueDispatcher> dispatcher_;
    TFFPlayer player_;
    std::mutex mutex_;
    std::vector<TPlayState> states_;
    std::vector<Pos> positions_;
};

// Least-squares slope of reported media time against wall time (or the audio device's time),
// over positions in [fromUs, toUs].
double PositionSlope(const std::vector<PlayerTest::Pos>& ps, int64_t fromUs, int64_t toUs, bool deviceTime, int& used) {
    std::vector<std::pair<double, double>> pts;
    for (const auto& p : ps)
        if (p.us >= fromUs && p.us <= toUs) {
            const double x = deviceTime ? p.deviceUs / 1e6 : std::chrono::duration<double>(p.when - ps.front().when).count();
            pts.push_back({x, p.us / 1e6});
        }
    used = static_cast<int>(pts.size());
    if (pts.size() < 2) return 0;
    double mx = 0, my = 0;
    for (auto [x, y] : pts) mx += x, my += y;
    mx /= pts.size();
    my /= pts.size();
    double sxy = 0, sxx = 0;
    for (auto [x, y] : pts) sxy += (x - mx) * (y - my), sxx += (x - mx) * (x - mx);
    return sxx > 0 ? sxy / sxx : 0;
}

// av.avi with its video's four-character code replaced by one no decoder knows.
std::string UndecodableVideoFile() {
    const std::string out = testmedia::FixtureDir() + "/undecodable-video.avi";
    if (std::filesystem::exists(out)) return out;
    std::ifstream in(testmedia::Fixture("av.avi"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = bytes.find("FMP4"); at != std::string::npos; at = bytes.find("FMP4", at)) bytes.replace(at, 4, "QZQZ");
    const std::string tmp = out + ".tmp" + std::to_string(getpid());
    std::ofstream(tmp, std::ios::binary) << bytes;
    std::filesystem::rename(tmp, out);
    return out;
}

struct PlayCase {
    const char* name;
    std::function<std::string()> file;
    int frameWidth, frameHeight;  // as OnFileOpen reports them
    bool waveform;                // the sink shows the sound's waveform
    int deviceChannels;           // 0: no audio
    bool disableAudio = false;
};

TEST_F(PlayerTest, PlaysToEndWithPositionFollowingElapsedTime) {
    const PlayCase cases[] = {
        {"video and audio", [] { return testmedia::Fixture("av.mp4"); }, 320, 240, false, 2},
        {"audio only", [] { return testmedia::Fixture("audio.wav"); }, -1, -1, true, 2},
        {"six channels open stereo", [] { return testmedia::Fixture("6ch.mkv"); }, 320, 240, false, 2},
        {"undecodable video plays its sound", UndecodableVideoFile, -1, -1, true, 2},
        {"audio disabled", [] { return testmedia::Fixture("av.mp4"); }, 320, 240, false, 0, true},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex_);
            states_.clear();
            positions_.clear();
        }
        int reportedW = 0, reportedH = 0;
        int64_t reportedDuration = 0;
        player_.SetOnFileOpen([&](TFFBaseComponent*, int64_t d, int w, int h, int&, int&) {
            reportedDuration = d;
            reportedW = w;
            reportedH = h;
        });
        TRecordingVideoSink sink;
        player_.SetDisableAudio(c.disableAudio);
        const std::string file = c.file();
        ASSERT_TRUE(player_.Open(file, &sink)) << player_.LastErrorMessage();
        EXPECT_EQ(reportedW, c.frameWidth);
        EXPECT_EQ(reportedH, c.frameHeight);
        EXPECT_GT(reportedDuration, 900000);
        EXPECT_EQ(player_.AudioDeviceChannels(), c.deviceChannels);
        EXPECT_TRUE(player_.Probe().IsOpen());
        ASSERT_TRUE(Serve([&] { return HasState(psEnd); })) << "no psEnd";
        player_.Stop(true);
        EXPECT_FALSE(player_.Probe().IsOpen());
        const std::vector<TPlayState> states = States();
        ASSERT_GE(states.size(), 3u);
        EXPECT_EQ(states.front(), psPlay);
        EXPECT_EQ(states.back(), psStop);

        const auto ps = Positions();
        ASSERT_FALSE(ps.empty());
        EXPECT_NEAR(static_cast<double>(ps.back().us), static_cast<double>(reportedDuration), 60000);
        const int64_t end = 1800000;
        int used = 0;
        if (!kPaceChecks) {
        } else if (c.deviceChannels > 0) {
            // The sound is the master clock: positions follow what the device has played. The
            // dummy device itself runs behind the wall clock on a loaded machine (SDL sleeps a
            // whole buffer's time after each callback), hence the looser bound there.
            EXPECT_NEAR(PositionSlope(ps, 150000, end, true, used), 1.0, 0.05) << "media time per device time";
            EXPECT_GE(used, 10);
            const double wall = PositionSlope(ps, 150000, end, false, used);
            EXPECT_GT(wall, 0.7) << "media time per wall time";
            EXPECT_LT(wall, 1.05) << "media time per wall time";
        } else {
            EXPECT_NEAR(PositionSlope(ps, 150000, end, false, used), 1.0, 0.05) << "media time per wall time";
            EXPECT_GE(used, 10);
        }
        for (size_t i = 1; i < ps.size(); ++i) EXPECT_GE(ps[i].us, ps[i - 1].us) << "position went back at " << i;

        const auto shown = sink.Shown();
        ASSERT_FALSE(shown.empty());
        if (c.waveform) {
            // 640 x 480 area, white bars on black.
            EXPECT_EQ(shown.back().width, 640);
            EXPECT_EQ(shown.back().height, 480);
            EXPECT_EQ(shown.back().ptsUs, -1);
            EXPECT_EQ(shown[shown.size() / 2].maxLuma, 235);
            const TYuvPicture last = sink.LastPicture();
            EXPECT_EQ(last.y[0], 16);
        } else {
            EXPECT_EQ(shown.back().width, c.frameWidth & ~1);
            EXPECT_EQ(shown.back().height, c.frameHeight & ~1);
            if (kPaceChecks) {
                EXPECT_GE(shown.size(), 15u);
            }
        }
    }
    player_.SetDisableAudio(false);
}

// Pictures stored turned (a display matrix) are shown upright, as the ffmpeg tool shows them.
TEST_F(PlayerTest, StoredTurnedPicturesAreShownUpright) {
    for (const char* name : {"rotated.mp4", "rotated180.mp4"}) {
        SCOPED_TRACE(name);
        const std::string file = testmedia::Fixture(name);
        const bool quarter = std::string(name) == "rotated.mp4";  // stored 240x320 either way
        const int width = quarter ? 320 : 240, height = quarter ? 240 : 320;
        int reportedW = 0, reportedH = 0;
        player_.SetOnFileOpen([&](TFFBaseComponent*, int64_t, int w, int h, int&, int&) {
            reportedW = w;
            reportedH = h;
        });
        {
            std::lock_guard lock(mutex_);
            states_.clear();
        }
        TRecordingVideoSink sink;
        ASSERT_TRUE(player_.Open(file, &sink, true)) << player_.LastErrorMessage();
        ASSERT_TRUE(Serve([&] { return HasState(psPause) && !sink.Shown().empty(); }));
        EXPECT_EQ(reportedW, width);
        EXPECT_EQ(reportedH, height);
        EXPECT_EQ(sink.Shown().back().width, width);
        EXPECT_EQ(sink.Shown().back().height, height);

        const TBitmap24 frame = player_.CurrentFrame();
        ASSERT_EQ(frame.Width(), width);
        ASSERT_EQ(frame.Height(), height);
        std::string expected;
        testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(file) +
                           " -frames:v 1 -f rawvideo -pix_fmt bgr24 -",
                       &expected);
        ASSERT_EQ(expected.size(), static_cast<size_t>(width * height * 3));
        // The two conversions to 24-bit round differently (a few per byte); a picture the wrong
        // way up differs by far more.
        double difference = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
                difference += std::abs(static_cast<int>(frame.Bits()[static_cast<size_t>(y) * frame.Stride() + x]) -
                                       static_cast<uint8_t>(expected[static_cast<size_t>(y * width * 3 + x)]));
        EXPECT_LT(difference / static_cast<double>(expected.size()), 8.0) << "mean difference per byte";
        player_.Stop(true);
    }
}

TEST_F(PlayerTest, StartPausedShowsFirstPictureThenResumes) {
    TRecordingVideoSink sink;
    ASSERT_TRUE(player_.Open(testmedia::Fixture("av.mp4"), &sink, true));
    ASSERT_TRUE(Serve([&] { return HasState(psPause); }));
    EXPECT_EQ(States(), (std::vector<TPlayState>{psPlay, psPause}));
    ServeFor(500);
    EXPECT_LE(LastPosition(), 80000) << "played while paused";
    const auto shown = sink.Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().ptsUs, 0);
    EXPECT_LE(shown.size(), 2u);

    int64_t pts = -2;
    TBitmap24 frame = player_.CurrentFrame(&pts);
    EXPECT_EQ(frame.Width(), 320);
    EXPECT_EQ(frame.Height(), 240);
    EXPECT_EQ(pts, shown.back().ptsUs);

    player_.Resume();
    ASSERT_TRUE(Serve([&] { return HasState(psEnd); }));
    const auto states = States();
    EXPECT_EQ(states[2], psResume);
    player_.Stop(true);  // before the sink goes
}

TEST_F(PlayerTest, PlaysTheSoundAndSubtitleStreamsAskedFor) {
    // Sound: stream 1 (English), 2 (German, marked default); subtitles: streams 3 and 4.
    const std::string file = testmedia::MultiTrackSource();
    struct {
        int audio, subtitle;
        int playedAudio, playedSubtitle;
    } const cases[] = {
        {-1, -1, 2, 3},  // the file's own choice: its default sound track
        {1, 4, 1, 4},
        {3, -2, 2, -1},  // not a sound track: the file's choice; no subtitles
    };
    for (const auto& k : cases) {
        TRecordingVideoSink sink;
        player_.SetAudioStream(k.audio);
        player_.SetSubtitleStream(k.subtitle);
        ASSERT_TRUE(player_.Open(file, &sink, true)) << player_.LastErrorMessage();
        EXPECT_EQ(player_.PlayingAudioStream(), k.playedAudio) << k.audio;
        EXPECT_EQ(player_.PlayingSubtitleStream(), k.playedSubtitle) << k.subtitle;
        player_.Stop(true);
        EXPECT_EQ(player_.PlayingAudioStream(), -1);
    }
}

// Resumed while the start-paused pause is still being decoded towards (the video thread is held
// in the hook of the second picture, the one that raises it): the pause must not follow the
// resume, or the host shows "paused" while the file plays.
TEST_F(PlayerTest, ResumeBeforeTheStartPausedPauseKeepsPlaying) {
    std::promise<void> resumed;
    const std::shared_future<void> resumedDone = resumed.get_future().share();
    std::atomic<int> calls{0};
    std::atomic<bool> holding{false};
    player_.SetHook(true);
    player_.SetOnHook([&](TFFBaseComponent*, const TBitmapView&, int64_t) {
        if (++calls != 2) return;
        holding = true;
        resumedDone.wait_for(std::chrono::seconds(10));
    });
    TRecordingVideoSink sink;
    ASSERT_TRUE(player_.Open(testmedia::Fixture("av.mp4"), &sink, true));
    ASSERT_TRUE(Serve([&] { return holding.load(); }));
    player_.Resume();
    resumed.set_value();
    ASSERT_TRUE(Serve([&] { return LastPosition() >= 300000; })) << "did not play after the resume";
    EXPECT_FALSE(player_.Paused());
    const auto states = States();
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0], psPlay);
    EXPECT_EQ(states[1], psResume);
    EXPECT_EQ(std::find(states.begin(), states.end(), psPause), states.end()) << "paused after the resume";
    player_.Stop(true);  // before the sink goes
}

TEST_F(PlayerTest, PauseAndResumeContinueWithoutJump) {
    for (const char* name : {"av.mp4", "audio.wav"}) {
        SCOPED_TRACE(name);
        TRecordingVideoSink sink;
        ASSERT_TRUE(player_.Open(testmedia::Fixture(name), &sink));
        ASSERT_TRUE(Serve([&] { return LastPosition() >= 500000; }));
        player_.Pause();
        ServeFor(100);
        const int64_t atPause = player_.Position();
        ServeFor(600);
        EXPECT_LE(std::llabs(player_.Position() - atPause), 30000) << "moved while paused";
        ClearPositions();
        const auto resumed = Clock::now();
        player_.Resume();
        ServeFor(300);
        const auto ps = Positions();
        ASSERT_FALSE(ps.empty());
        for (const auto& p : ps) {
            const double since = std::chrono::duration<double>(p.when - resumed).count();
            EXPECT_GE(p.us, atPause - 30000);
            EXPECT_LE(p.us, atPause + static_cast<int64_t>(since * 1e6) + 100000) << "jumped after resume";
        }
        EXPECT_GE(ps.back().us, atPause + 100000) << "did not continue";
        const auto states = States();
        EXPECT_NE(std::find(states.begin(), states.end(), psPause), states.end());
        EXPECT_NE(std::find(states.begin(), states.end(), psResume), states.end());
        player_.Stop(true);
    }
}

TEST_F(PlayerTest, SeekToStartRestartsAndNeverShowsOldPictures) {
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "wait" : "no wait");
        TRecordingVideoSink sink;
        ASSERT_TRUE(player_.Open(testmedia::Fixture("av.mp4"), &sink));
        ASSERT_TRUE(Serve([&] { return LastPosition() >= 1200000; }));
        ClearPositions();
        player_.Seek(4, wait, 0);
        const size_t shownAtSeek = sink.ShownCount();
        const int64_t restarted = kPaceChecks ? 300000 : 1000000;
        // Any report since the seek counts, and so does a picture of the new start on screen: a
        // starved test thread may serve several reports at once, or see the event ring drop them
        // while it is full, but the sink hears of every picture shown.
        ASSERT_TRUE(Serve([&] {
            const auto ps = Positions();
            const auto pictures = sink.Shown();
            return std::any_of(ps.begin(), ps.end(), [&](const Pos& p) { return p.us >= 0 && p.us < restarted; }) ||
                   std::any_of(pictures.begin() + static_cast<std::ptrdiff_t>(std::min(shownAtSeek, pictures.size())),
                               pictures.end(), [&](const auto& picture) { return picture.ptsUs < restarted; });
        })) << "did not restart";
        ASSERT_TRUE(Serve([&] { return LastPosition() >= 700000; }));
        const auto shown = sink.Shown();
        // With wait the seek is done when Seek returns: nothing shown later may be older than it.
        // Without wait, pictures shown before the read thread performed it are allowed, but
        // once the new start is on screen no older picture follows.
        size_t first = shownAtSeek;
        if (!wait) {
            while (first < shown.size() && shown[first].ptsUs > restarted) ++first;
        }
        ASSERT_LT(first, shown.size());
        EXPECT_LT(shown[first].ptsUs, restarted);
        for (size_t i = first + 1; i < shown.size(); ++i)
            EXPECT_GE(shown[i].ptsUs, shown[i - 1].ptsUs) << "picture " << i << " is from before the seek";
        player_.Stop(true);
    }
}

// keyint.mp4 has 24 pictures a second and key frames at 0, 8.33 and 16.67 s.
TEST_F(PlayerTest, PreciseSeekShowsTheRequestedPictureAndStepsByOnePicture) {
    constexpr int64_t kFrameUs = 1000000 / 24;
    TRecordingVideoSink sink;
    ASSERT_TRUE(player_.Open(testmedia::Fixture("keyint.mp4"), &sink, true));
    ASSERT_TRUE(Serve([&] { return HasState(psPause); }));
    const auto shownPts = [&] {
        int64_t pts = -1;
        player_.CurrentFrame(&pts);
        return pts;
    };
    // A quick seek lands on the key frame before the time.
    player_.Seek(0, true, 10000000);
    ASSERT_TRUE(Serve([&] { return shownPts() > 0; }));
    EXPECT_NEAR(shownPts(), 8333333, kFrameUs);

    player_.SetPreciseSeek(true);
    const size_t shownBefore = sink.ShownCount();
    player_.Seek(0, true, 10000000);
    ASSERT_TRUE(Serve([&] { return std::llabs(shownPts() - 10000000) <= kFrameUs / 2; }))
        << "shows " << shownPts();
    ASSERT_TRUE(Serve([&] { return LastPosition() == shownPts(); })) << "position " << LastPosition();
    const auto shown = sink.Shown();
    for (size_t i = shownBefore; i < shown.size(); ++i)
        EXPECT_GE(shown[i].ptsUs, 10000000 - kFrameUs / 2) << "a picture before the time was shown";

    struct Step {
        int frames;
        int64_t expectUs;
    } steps[] = {{1, 10000000 + kFrameUs}, {1, 10000000 + 2 * kFrameUs}, {-3, 10000000 - kFrameUs}};
    for (const Step& s : steps) {
        player_.StepFrame(s.frames);
        ASSERT_TRUE(Serve([&] { return std::llabs(shownPts() - s.expectUs) <= 1000; }))
            << "step " << s.frames << " shows " << shownPts();
        EXPECT_TRUE(player_.Paused());
    }
    // Resuming plays on from the picture on screen.
    player_.Resume();
    ASSERT_TRUE(Serve([&] { return LastPosition() >= 10500000; }));
    EXPECT_LT(LastPosition(), 12000000);
}

// A seek that comes before the video thread took the previous one's flush (right after Open, or
// a second seek while the first is still queued) must not leave pictures dropped for good.
TEST_F(PlayerTest, SeekOverAnUntakenFlushStillShowsPicturesAndPositions) {
    constexpr int64_t kFrameUs = 1000000 / 24;
    TRecordingVideoSink sink;
    player_.SetPreciseSeek(true);
    // The first picture shown from `from` on: the sought one, or one picture later when keeping
    // up with the sound drops it as late.
    const auto firstShownFrom = [&](size_t from) {
        const auto shown = sink.Shown();
        return from < shown.size() ? shown[from].ptsUs : -1;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(player_.Open(testmedia::Fixture("keyint.mp4"), &sink));
        // Straight after Open: the stream's own flush may still be queued.
        player_.Seek(0, true, 10000000);
        size_t from = sink.ShownCount();
        ClearPositions();
        ASSERT_TRUE(Serve([&] { return LastPosition() >= 10200000; }, 5000)) << "no position after the seek";
        EXPECT_NEAR(firstShownFrom(from), 10000000, kFrameUs * 3 / 2);
        EXPECT_GE(Positions().front().us, 10000000 - kFrameUs);
        // Seeks in quick succession, as a dragged slider gives them: a later one clears an earlier
        // one's flush while the video thread still waits for the screen.
        for (int64_t t = 4000000; t < 15000000; t += 250000) {
            player_.Seek(0, false, t);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // no seek left pending
        player_.Seek(0, true, 15000000);
        from = sink.ShownCount();
        ClearPositions();
        ASSERT_TRUE(Serve([&] { return LastPosition() >= 15200000; }, 5000)) << "no position after the seeks";
        EXPECT_NEAR(firstShownFrom(from), 15000000, kFrameUs * 3 / 2);
        EXPECT_GE(Positions().front().us, 15000000 - kFrameUs);
        player_.Stop(true);
    }
}

// What the trim dialog does at the end of a file: seek to the start and pause at once. The pause
// comes before the sought picture is decoded; that picture is still shown, with its own time.
TEST_F(PlayerTest, PauseRightAfterAPreciseSeekShowsTheSoughtPicture) {
    TRecordingVideoSink sink;
    player_.SetPreciseSeek(true);
    ASSERT_TRUE(player_.Open(testmedia::Fixture("short.mp4"), &sink));
    ASSERT_TRUE(Serve([&] { return HasState(psEnd); }));
    EXPECT_GT(player_.ShownPictureUs(), 900000);
    player_.Seek(4, false, 0);
    player_.Pause();
    ASSERT_TRUE(Serve([&] { return player_.ShownPictureUs() == 0; })) << "shows " << player_.ShownPictureUs();
    EXPECT_TRUE(player_.Paused());
    ServeFor(200);
    EXPECT_EQ(player_.ShownPictureUs(), 0) << "a paused player played on";
}

TEST_F(PlayerTest, CurrentFrameHasVideoSizeAndNothingWithoutVideo) {
    struct Case {
        const char* file;
        int width, height;
    } cases[] = {{"oddsize.mkv", 175, 97}, {"av.mp4", 320, 240}, {"audio.wav", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TRecordingVideoSink sink;
        ASSERT_TRUE(player_.Open(testmedia::Fixture(c.file), &sink, true));
        ASSERT_TRUE(Serve([&] { return HasState(psPause); }));
        ServeFor(200);
        int64_t pts = -2;
        const TBitmap24 bmp = player_.CurrentFrame(&pts);
        EXPECT_EQ(bmp.Width(), c.width);
        EXPECT_EQ(bmp.Height(), c.height);
        if (c.width == 0) {
            EXPECT_EQ(pts, -1);
        } else {
            EXPECT_GE(pts, 0);
            // The test pattern is colourful: the middle row is not black.
            int sum = 0;
            for (int x = 0; x < bmp.Width() * 3; ++x) sum += bmp.Bits()[(bmp.Height() / 2) * bmp.Stride() + x];
            EXPECT_GT(sum, bmp.Width() * 3 * 20);
            // An odd width leaves its last column black (the picture on screen is even-sized).
            if (c.width % 2) {
                EXPECT_EQ(bmp.Bits()[(bmp.Height() / 2) * bmp.Stride() + (c.width - 1) * 3], 0);
            }
        }
        player_.Stop(true);
        {
            std::lock_guard lock(mutex_);
            states_.clear();
        }
    }
    EXPECT_EQ(player_.CurrentFrame().Width(), 0);
}

TEST_F(PlayerTest, AspectRulesPlaceThePictureInTheArea) {
    struct Case {
        float ratio;
        TDisplayRect rect;
    } cases[] = {{0, {160, 0, 320, 240}}, {-1, {0, 0, 640, 240}}, {2, {80, 0, 480, 240}}, {1, {200, 0, 240, 240}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        TRecordingVideoSink sink(640, 240);  // the host window's client size
        player_.SetAspectRatio(c.ratio);
        ASSERT_TRUE(player_.Open(testmedia::Fixture("av.mp4"), &sink, true));
        ASSERT_TRUE(Serve([&] { return sink.ShownCount() > 0; }));
        EXPECT_EQ(sink.AreaSizes().front(), std::make_pair(640, 240));
        EXPECT_EQ(sink.Shown().front().rect, c.rect);
        player_.Stop(true);
    }
    player_.SetAspectRatio(0);
}

TEST_F(PlayerTest, FileOpenHandlerSetsTheAreaSize) {
    player_.SetOnFileOpen([](TFFBaseComponent*, int64_t, int, int, int& w, int& h) {
        w = 320;
        h = 240;
    });
    TRecordingVideoSink sink(800, 600);
    ASSERT_TRUE(player_.Open(testmedia::Fixture("audio.wav"), &sink));
    ASSERT_TRUE(Serve([&] { return sink.ShownCount() > 2; }));
    EXPECT_EQ(sink.AreaSizes().front(), std::make_pair(320, 240));
    EXPECT_EQ(sink.Shown().back().width, 320);
    EXPECT_EQ(player_.ScreenWidth(), 320);
    // A resized panel gives the area its size, and the published size follows.
    player_.Resize(400, 300);
    ASSERT_TRUE(Serve([&] { return sink.AreaSizes().back() == std::make_pair(400, 300); }));
    EXPECT_EQ(player_.ScreenWidth(), 400);
    EXPECT_EQ(player_.ScreenHeight(), 300);
    player_.Stop(true);  // before the sink goes
}

TEST_F(PlayerTest, HookDrawsOnEveryPictureAndItsErrorsAreLogged) {
    std::mutex logMutex;
    std::vector<std::string> logged;
    TFFLogger::Instance().SetTriggerEventInMainThread(false);
    TFFLogger::Instance().SetOnLog([&](TFFBaseComponent*, uint32_t, TLogLevel level, const std::string& msg) {
        std::lock_guard lock(logMutex);
        if (level == llError) logged.push_back(msg);
    });
    std::atomic<int> calls{0};
    std::atomic<bool> wrongThread{false};
    const auto mainThread = std::this_thread::get_id();
    player_.SetHook(true);
    player_.SetOnHook([&](TFFBaseComponent*, const TBitmapView& bmp, int64_t) {
        if (std::this_thread::get_id() == mainThread) wrongThread = true;
        if (++calls == 3) throw FFmpegException("drawing failed");
        // A white top-left block.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32 * 3; ++x) bmp.Row(y)[x] = 255;
    });
    TRecordingVideoSink sink;
    ASSERT_TRUE(player_.Open(testmedia::Fixture("av.mp4"), &sink));
    ASSERT_TRUE(Serve([&] { return sink.ShownCount() >= 5; }));
    player_.Stop(true);
    TFFLogger::Instance().SetOnLog(nullptr);
    TFFLogger::Instance().SetTriggerEventInMainThread(true);
    EXPECT_GE(calls.load(), 5);
    EXPECT_FALSE(wrongThread.load());
    const TYuvPicture last = sink.LastPicture();
    EXPECT_GE(last.y[5 * last.width + 5], 230);  // drawn white shows (studio white 235)
    std::lock_guard lock(logMutex);
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Error occurs OnHook: drawing failed"), logged.end());
}

TEST_F(PlayerTest, OpenFailuresSayWhy) {
    const std::string missing = testmedia::TempDir() + "/missing.mp4";
    struct Case {
        std::string file;
        std::string error;
    } cases[] = {
        {missing, missing + ": No such file or directory"},
        {testmedia::Fixture("random.bin"), testmedia::Fixture("random.bin") + ": Invalid data found when processing input"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(player_.Open(c.file, nullptr));
        EXPECT_EQ(player_.LastErrorMessage(), c.error);
        EXPECT_FALSE(player_.Playing());
    }
    EXPECT_FALSE(HasState(psPlay));
}

// A pipe that gets part of a transport stream and then nothing: the read thread blocks in the
// system. Stop with wait re-posts its quit request, then closes the stream itself and returns.
// A named pipe is refused by name, so the stream comes through the libraries' pipe protocol.
TEST_F(PlayerTest, StopReturnsWhileTheReadThreadIsBlocked) {
    const std::string fifo = testmedia::TempDir() + "/slow.ts";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ifstream in(testmedia::Fixture("av.ts"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        size_t n = bytes.size() * 6 / 10 / 188 * 188;
        const char* p = bytes.data();
        while (n > 0) {
            const ssize_t w = write(fd, p, n);
            if (w <= 0) break;
            p += w;
            n -= static_cast<size_t>(w);
        }
        released.wait();  // hold the pipe open with nothing more in it
        close(fd);
    });
    const int readEnd = open(fifo.c_str(), O_RDONLY);  // returns once the writer has opened its end
    ASSERT_GE(readEnd, 0);
    TRecordingVideoSink sink;
    const bool opened = player_.Open("pipe:" + std::to_string(readEnd), &sink);
    if (!opened) release.set_value();
    ASSERT_TRUE(opened) << player_.LastErrorMessage();
    // Play what arrived, until the read thread waits for more.
    ASSERT_TRUE(Serve([&] { return LastPosition() >= 300000; }));
    ServeFor(1500);
    player_.Stop(true);
    EXPECT_FALSE(player_.Playing());
    EXPECT_TRUE(player_.LastStopForcedClose());
    EXPECT_EQ(player_.LastStopReposts(), 9);
    ASSERT_TRUE(Serve([&] { return HasState(psStop); }, 1000));
    release.set_value();
    writer.join();
    close(readEnd);
}

// While the sound device is open SIGTERM and SIGINT keep what the program set, the default action
// included (SDL would put its own handlers in the place of a default one and turn the signals into
// events nobody reads: the program would ignore them).
TEST_F(PlayerTest, OpeningTheSoundDeviceLeavesTheProgramsSignalHandlers) {
    struct sigaction mine {}, before[2]{};
    mine.sa_handler = SIG_DFL;
    const int signals[] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(sigaction(signals[i], &mine, &before[i]), 0);
    TRecordingVideoSink sink;
    ASSERT_TRUE(player_.Open(testmedia::Fixture("av.mp4"), &sink)) << player_.LastErrorMessage();
    ASSERT_TRUE(Serve([&] { return player_.AudioDeviceChannels() > 0; })) << "the sound device never opened";
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        ASSERT_EQ(sigaction(signals[i], nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, mine.sa_handler) << "signal " << signals[i];
    }
    player_.Stop(true);
    for (int i = 0; i < 2; ++i) sigaction(signals[i], &before[i], nullptr);
}

TEST_F(PlayerTest, OpensAndStopsRepeatedly) {
    for (int i = 0; i < 50; ++i) {
        TRecordingVideoSink sink;
        ASSERT_TRUE(player_.Open(testmedia::Fixture(i % 2 ? "audio.wav" : "av.mp4"), &sink)) << i;
        if (i % 5 == 0) ServeFor(50);
        player_.Stop(true);
        ASSERT_FALSE(player_.Playing());
    }
    const auto states = States();
    EXPECT_EQ(std::count(states.begin(), states.end(), psStop), 50);
    EXPECT_EQ(std::count(states.begin(), states.end(), psPlay), 50);
}

// Opening without waiting: the caller is told from another thread, finishes on its own, and
// gets what Open gives; a later open or Stop gives a pending one up, also one whose reads block.
TEST_F(PlayerTest, OpensWithoutWaiting) {
    std::atomic<int> told{0};
    const auto tell = [&] { ++told; };
    TRecordingVideoSink sink;
    ASSERT_TRUE(player_.BeginOpen(testmedia::Fixture("av.mp4"), &sink, false, tell)) << player_.LastErrorMessage();
    EXPECT_TRUE(player_.Opening());
    EXPECT_FALSE(player_.Playing());
    ASSERT_TRUE(Serve([&] { return told > 0; }));
    EXPECT_EQ(player_.FinishOpen(), 1) << player_.LastErrorMessage();
    EXPECT_FALSE(player_.Opening());
    EXPECT_TRUE(player_.Playing());
    ASSERT_TRUE(Serve([&] { return LastPosition() > 0; })) << "no position after the open";
    EXPECT_EQ(player_.FinishOpen(), 0);

    const std::string missing = testmedia::TempDir() + "/missing.mp4";
    told = 0;
    ASSERT_TRUE(player_.BeginOpen(missing, &sink, false, tell));
    EXPECT_FALSE(player_.Playing()) << "the open stops what played";
    ASSERT_TRUE(Serve([&] { return told > 0; }));
    EXPECT_EQ(player_.FinishOpen(), -1);
    EXPECT_EQ(player_.LastErrorMessage(), missing + ": No such file or directory");
    EXPECT_FALSE(player_.Opening());
}

TEST_F(PlayerTest, StopGivesUpAnOpenWhoseReadsBlock) {
    // A pipe whose writer sends nothing: the opening read waits in the system.
    const std::string fifo = testmedia::TempDir() + "/silent.ts";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::promise<void> release;
    std::thread writer([&, done = release.get_future()]() mutable {
        const int fd = open(fifo.c_str(), O_WRONLY);
        done.wait();
        if (fd >= 0) close(fd);
    });
    const int readEnd = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(readEnd, 0);
    std::atomic<int> told{0};
    TRecordingVideoSink sink;
    ASSERT_TRUE(player_.BeginOpen("pipe:" + std::to_string(readEnd), &sink, false, [&] { ++told; }));
    ServeFor(300);
    EXPECT_TRUE(player_.Opening());
    player_.Stop(true);
    EXPECT_FALSE(player_.Opening());
    EXPECT_EQ(player_.FinishOpen(), 0);
    EXPECT_FALSE(player_.Playing());
    EXPECT_FALSE(HasState(psPlay));
    release.set_value();
    writer.join();
    close(readEnd);

    // Another open replaces a pending one: only the last one plays.
    ASSERT_TRUE(player_.BeginOpen(testmedia::Fixture("audio.wav"), &sink, false, [&] { ++told; }));
    ASSERT_TRUE(player_.BeginOpen(testmedia::Fixture("av.mp4"), &sink, false, [&] { ++told; }));
    ASSERT_TRUE(Serve([&] { return player_.FinishOpen() != 0; }));
    EXPECT_TRUE(player_.Playing());
    EXPECT_EQ(player_.FileName(), testmedia::Fixture("av.mp4"));
    player_.Stop(true);  // before the sink goes
}

}  // namespace
