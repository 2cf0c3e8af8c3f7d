// SPDX-License-Identifier: GPL-3.0-or-later
// The video frame path in whole conversions: the custom hook (marker, update, stop, exceptions,
// odd sizes), previews, the "vf" chain, frame-hook plug-ins and deinterlacing.
#include <gtest/gtest.h>

#include "engine/plugins/test_vhook_state.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/task/CustomFFmpeg.h"
#include "engine/video/FrameHook.h"
#include "engine/Previewer.h"
#include "engine/transcode_support.h"

using namespace transcodetest;

namespace {

// The function-local static makes TempDir run once, so every generated source and output of this
// test binary lands in one shared folder.
const std::string& Dir() {
    static const std::string dir = testmedia::TempDir();
    return dir;
}

// Lossless sources and outputs so that the decoded pictures can be compared exactly.
const std::string& Source() {  // 64x48 smooth pattern, 10 frames
    // Built once per process and reused by every test that needs it: 25 fps for 0.4 s gives the 10
    // frames the tests count on. The tests treat an empty path as a failure to make the media.
    static const std::string path =
        MakeMedia(Dir(), "vp_src.mkv", "-f lavfi -i testsrc2=size=64x48:rate=25:duration=0.4 -c:v ffv1 -pix_fmt yuv420p");
    return path;
}
// Odd width and height with yuv420p chroma subsampling make the last column and row fall in
// half-covered chroma cells, which is what the odd-size test probes.
const std::string& OddSource() {  // 175x97
    static const std::string path =
        MakeMedia(Dir(), "vp_odd.mkv", "-f lavfi -i testsrc=size=175x97:rate=25:duration=0.4 -c:v ffv1 -pix_fmt yuv420p");
    return path;
}

// Every picture of the first video stream as raw bytes of `pixFmt`.
std::string Decode(const std::string& path, const std::string& pixFmt) {
    // Only the first video stream is written to stdout, with frames packed back to back and no row
    // padding. This is what lets Pixel and the plane offsets below index the bytes directly.
    std::string out;
    testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(path) + " -map 0:v:0 -f rawvideo -pix_fmt " +
                       pixFmt + " -",
                   &out);
    return out;
}

// Each test names its own file, so the cases here do not overwrite one another's outputs.
std::string Out(const std::string& name) { return Dir() + "/" + name; }

// One record per hook call, kept so the test can check numbering, timestamps and size after the
// run.
struct THookCall {
    int frameNumber;
    int64_t pts;
    int width, height;
};

// Paints a white 4x4 block at (8, 8) of the bitmap.
void DrawMarker(const TBitmapView& b) {
    // Assumes 3 bytes per pixel: byte offset 8 * 3 is pixel column 8, and 12 bytes cover pixels 8
    // to 11 in rows 8 to 11. The bitmap must be at least 12 by 12.
    for (int y = 8; y < 12; ++y) std::memset(b.Row(y) + 8 * 3, 255, 4 * 3);
}

// Frame f's RGB pixel at (x, y) of a decoded rgb24 byte string.
const uint8_t* Pixel(const std::string& rgb, int w, int h, int f, int x, int y) {
    // Frames are laid end to end with a row stride of w * 3. For example, w=64, h=48, f=1, x=9,
    // y=9 gives (3072 + 576 + 9) * 3 = 10971.
    return reinterpret_cast<const uint8_t*>(rgb.data()) + (static_cast<size_t>(f) * w * h + y * w + x) * 3;
}
bool MarkerAt(const std::string& rgb, int w, int h, int f) {
    // Samples (9, 9), inside the 4x4 block. Testing above 230 instead of exactly 255 leaves room
    // for rounding in the colour conversions on the way to and from the encoded file.
    const uint8_t* p = Pixel(rgb, w, h, f, 9, 9);
    return p[0] > 230 && p[1] > 230 && p[2] > 230;
}

// Four runs of the same source differ only in how the hook sets update and stop, and whether it
// throws. Each run's output is compared frame by frame against a hook-free reference.
TEST(VideoPathHook, DrawsIntoTheOutputOnlyWithUpdateAndStopsWhenAsked) {
    ASSERT_FALSE(Source().empty());
    const std::string plain = Out("hook_plain.mkv");
    // The reference output is encoded the same way without a hook, so any difference in the hooked
    // runs comes from the hook alone.
    TRunResult ref = RunTask({"-y", "-i", Source(), "-vcodec", "ffv1", plain});
    ASSERT_TRUE(ref.finished) << ref.error;
    const std::string reference = Decode(plain, "rgb24");
    // 64 * 48 * 3 = 9216 bytes per rgb24 frame. The 92160 decoded bytes therefore give 10 frames.
    const int frames = static_cast<int>(reference.size() / (64 * 48 * 3));
    ASSERT_EQ(frames, 10);
    // Guards against a false positive: the source itself must not already look white at the
    // marker's sample point.
    ASSERT_FALSE(MarkerAt(reference, 64, 48, 0));

    struct TCase {
        const char* name;
        bool update;
        // stopAt and throwAt count hook calls from 1, matching calls.size() right after the push.
        int stopAt;     // the call that sets stop hook (0: never)
        int throwAt;    // the call that throws (0: never)
    };
    for (const TCase c : {TCase{"update", true, 0, 0}, TCase{"no update", false, 0, 0}, TCase{"stop", true, 3, 0},
                          TCase{"throws", true, 0, 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<THookCall> calls;
        // Each case gets a distinct name built from its fields; the "stop" case writes
        // hook_u30.mkv.
        const std::string out = Out(std::string("hook_") + (c.update ? "u" : "n") + std::to_string(c.stopAt) +
                                    std::to_string(c.throwAt) + ".mkv");
        TRunResult r = RunTask({"-y", "-i", Source(), "-vcodec", "ffv1", out}, [&](TCustomFFmpeg& task) {
            // Each call expects update to arrive true and stop false. The hook always draws before
            // deciding, so update=false has to make the engine discard a bitmap that was really
            // changed.
            task.VideoPreprocessor().SetCustomHook([&](TFFBaseComponent*, const TBitmapView& b, int n, int64_t pts,
                                                       bool& update, bool& stop) {
                calls.push_back({n, pts, b.width, b.height});
                EXPECT_TRUE(update);
                EXPECT_FALSE(stop);
                DrawMarker(b);
                update = c.update;
                // The call that sets stop still draws with update true. That frame keeps its
                // marker, but no call follows it.
                if (static_cast<int>(calls.size()) == c.stopAt) stop = true;
                // The throw comes after the drawing. The expectation below is that this frame is
                // passed on unmarked and the run still finishes.
                if (static_cast<int>(calls.size()) == c.throwAt) throw std::runtime_error("marker pen dried up");
            });
        });
        ASSERT_TRUE(r.finished) << r.error;
        // With stop set on call 3, exactly 3 calls must arrive; otherwise there is one call per
        // frame.
        ASSERT_EQ(calls.size(), static_cast<size_t>(c.stopAt ? c.stopAt : frames));
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].frameNumber, static_cast<int>(i) + 1);
            EXPECT_EQ(calls[i].width, 64);
            EXPECT_EQ(calls[i].height, 48);
            if (i) {
                // At 25 fps consecutive pictures are 1/25 s apart, which the expected step of
                // 40000 puts in microseconds.
                EXPECT_EQ(calls[i].pts - calls[i - 1].pts, 40000);
            }
        }
        const std::string rgb = Decode(out, "rgb24");
        ASSERT_EQ(rgb.size(), reference.size());
        for (int f = 0; f < frames; ++f) {
            const bool hooked = f < static_cast<int>(calls.size());
            // Call numbers are 1-based, hence f + 1 against throwAt. In the "stop" case frames 0
            // to 2 carry the marker and frames 3 to 9 are untouched.
            const bool expectMarker = c.update && hooked && f + 1 != c.throwAt;
            EXPECT_EQ(MarkerAt(rgb, 64, 48, f), expectMarker) << "frame " << f;
            // Every unmarked frame must match the reference byte for byte, so a discarded or
            // failed hook leaves no trace at all.
            if (!expectMarker) {  // left exactly as decoded
                EXPECT_EQ(0, std::memcmp(Pixel(rgb, 64, 48, f, 0, 0), Pixel(reference, 64, 48, f, 0, 0), 64 * 48 * 3))
                    << "frame " << f;
            }
        }
        // The exception text must reach the log in the throwing case only.
        EXPECT_EQ(r.Logged("Error occurs OnCustomHook: marker pen dried up"), c.throwAt != 0);
    }
}

TEST(VideoPathHook, OddSizedPicturesRoundTripWithoutShifting) {
    ASSERT_FALSE(OddSource().empty());
    const std::string plain = Out("odd_plain.mkv"), hooked = Out("odd_hooked.mkv");
    ASSERT_TRUE(RunTask({"-y", "-i", OddSource(), "-vcodec", "ffv1", plain}).finished);
    int calls = 0;
    TRunResult r = RunTask({"-y", "-i", OddSource(), "-vcodec", "ffv1", hooked}, [&](TCustomFFmpeg& task) {
        // The hook only counts calls and checks the size. What is tested is that turning each
        // picture into a bitmap and back keeps the odd-sized picture in place.
        task.VideoPreprocessor().SetCustomHook([&](TFFBaseComponent*, const TBitmapView& b, int, int64_t, bool&, bool&) {
            EXPECT_EQ(b.width, 175);
            EXPECT_EQ(b.height, 97);
            ++calls;
        });
    });
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(calls, 10);
    // Planes compared one by one: a shift or torn rows would show as large differences.
    const std::string a = Decode(plain, "yuv444p"), b = Decode(hooked, "yuv444p");
    ASSERT_EQ(a.size(), b.size());
    // 175 * 97 * 3 planes * 10 frames = 509250 bytes.
    ASSERT_EQ(a.size(), 175u * 97u * 3u * 10u);
    double sum = 0;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(static_cast<int>(static_cast<uint8_t>(a[i])) - static_cast<uint8_t>(b[i]));
        sum += d;
        worst = std::max(worst, d);
    }
    // A mean absolute difference below 4 per byte allows conversion rounding; a plane shifted by
    // even one row or column would differ far more.
    EXPECT_LT(sum / static_cast<double>(a.size()), 4.0);  // rounding only; shifted planes differ far more
    // The last column and row are there too (not black or smeared): compare the corner pixel.
    for (int f = 0; f < 10; ++f)
        for (int plane = 0; plane < 3; ++plane) {
            // Frame f holds 3 consecutive planes of 175 * 97 bytes. Within a plane, row 96 and
            // column 174 are the last ones, so for f=0 and plane 0 the index is 96 * 175 + 174 =
            // 16974.
            const size_t at = (static_cast<size_t>(f) * 3 + plane) * 175 * 97 + 96 * 175 + 174;
            EXPECT_LE(std::abs(static_cast<uint8_t>(a[at]) - static_cast<uint8_t>(b[at])), 24) << f << "/" << plane;
        }
}

// Extra command-line options, and the output size they should produce from the 64x48 source.
struct TFilterCase {
    std::vector<std::string> options;
    int width, height;
};

TEST(VideoPathFilters, ChainsGiveTheExpectedSize) {
    ASSERT_FALSE(Source().empty());
    // Expected sizes: crop keeps 32x24; pad at 320x240 wins over the 320x180 scale; pad adds 16 to
    // each dimension of the 32x24 encoder size, giving 48x40; -cropleft 16 leaves 64 - 16 = 48
    // columns; transpose turns 64x48 into 48x64.
    const std::vector<TFilterCase> cases = {
        {{"-vf", "crop=32:24:8:8"}, 32, 24},
        {{"-vf", "scale=320:180,pad=320:240:0:30"}, 320, 240},
        {{"-s", "32x24", "-vf", "pad=48:40:8:8"}, 48, 40},      // encoder size first, then the chain
        {{"-cropleft", "16", "-vf", "null"}, 48, 48},             // crop bands before the chain
        {{"-vf", "transpose=1"}, 48, 64},
    };
    int n = 0;
    for (const TFilterCase& c : cases) {
        std::vector<std::string> args = {"-y", "-i", Source()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string out = Out("vf" + std::to_string(n++) + ".mkv");
        args.insert(args.end(), {"-vcodec", "ffv1", out});
        TRunResult r = RunTask(args);
        // The last option is the filter chain, or "null" for the crop-band case, and it identifies
        // the case in failure messages.
        ASSERT_TRUE(r.finished) << c.options.back() << ": " << r.error;
        const TFileFacts facts = Probe(out);
        const TStreamFacts* v = facts.Stream("video");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->width, c.width) << c.options.back();
        EXPECT_EQ(v->height, c.height) << c.options.back();
        // All 10 source frames must come out, so no chain may drop or duplicate pictures.
        EXPECT_EQ(v->packets, 10) << c.options.back();
    }
}

TEST(VideoPathFilters, UnparsableChainsFailTheSetUp) {
    ASSERT_FALSE(Source().empty());
    // The last two would make pictures of hundreds of megabytes each, the first only on the way.
    for (const char* chain : {"scale=", "nosuchfilter", "split=2", "scale=32:24 pad", "scale=200000:2000,scale=32:24",
                              "pad=20000:20000"}) {
        // Every case writes the same file name, because each one is expected to fail before
        // anything is written.
        TRunResult r = RunTask({"-y", "-i", Source(), "-vf", chain, "-vcodec", "ffv1", Out("vfbad.mkv")});
        EXPECT_FALSE(r.finished) << chain;
        // rfind with position 0 only matches at the start, so this checks that the error begins
        // with the prefix.
        EXPECT_EQ(r.error.rfind("Error opening filters: ", 0), 0u) << chain << ": " << r.error;
    }
}

TEST(VideoPathFilters, LetterboxBarsAreBlack) {
    // 640x360 scaled to 320x180 and padded into 320x240 at y=30 puts the picture in rows 30 to
    // 209. Rows 0 to 29 and 210 to 239 are bars.
    const std::string white = MakeMedia(Dir(), "vp_white.mkv", "-f lavfi -i color=white:size=640x360:rate=25:duration=0.2 -c:v ffv1");
    ASSERT_FALSE(white.empty());
    const std::string out = Out("letterbox.mkv");
    TRunResult r = RunTask({"-y", "-i", white, "-vf", "scale=320:180,pad=320:240:0:30", "-vcodec", "ffv1", out});
    ASSERT_TRUE(r.finished) << r.error;
    // One byte per pixel in gray; only the first frame, the first 320 * 240 bytes, is examined.
    const std::string gray = Decode(out, "gray");
    ASSERT_GE(gray.size(), 320u * 240u);
    auto rowMean = [&](int y) {
        double s = 0;
        for (int x = 0; x < 320; ++x) s += static_cast<uint8_t>(gray[y * 320 + x]);
        return s / 320;
    };
    // Rows inside both bars must be near black. The edge rows 30 and 209 are not sampled by either
    // loop.
    for (int y : {0, 15, 29, 210, 225, 239}) EXPECT_LT(rowMean(y), 20) << "row " << y;
    for (int y : {31, 120, 208}) EXPECT_GT(rowMean(y), 230) << "row " << y;
}

TEST(VideoPathPreviews, BitmapsComeAtMostEvery100msWithTheEncoderPicture) {
    // 1.2 s at 25 fps gives 30 pictures.
    const std::string src = MakeMedia(Dir(), "vp_long.mkv", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1.2 -c:v ffv1");
    ASSERT_FALSE(src.empty());
    std::vector<std::chrono::steady_clock::time_point> times;
    std::vector<int> numbers;
    // -re reads the input at its own frame rate, so the run takes about 1.2 s of wall time and the
    // spacing between previews can be measured. -s sets the 96x64 size that the bitmaps must have.
    TRunResult r = RunTask({"-y", "-re", "-i", src, "-s", "96x64", "-vcodec", "ffv1", Out("preview.mkv")},
                           [&](TCustomFFmpeg& task) {
                               task.VideoPreviews().SetBitmapHandler(
                                   [&](TFFBaseComponent*, const TBitmapView& b, int frameNumber, int64_t) {
                                       times.push_back(std::chrono::steady_clock::now());
                                       numbers.push_back(frameNumber);
                                       EXPECT_EQ(b.width, 96);
                                       EXPECT_EQ(b.height, 64);
                                   });
                               task.VideoPreviews().SetFlags(pfPreviewBitmap);
                           });
    ASSERT_TRUE(r.finished) << r.error;
    // 30 pictures over about 1.2 s of real time: several previews, never two within 100 ms.
    ASSERT_GE(times.size(), 3u);
    // Fewer bitmaps than the 30 pictures shows that the previews are being thinned out.
    EXPECT_LT(times.size(), 30u);
    for (size_t i = 1; i < times.size(); ++i) {
        // 95 ms instead of 100 leaves slack for clock and scheduling jitter.
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(95)) << i;
        EXPECT_GT(numbers[i], numbers[i - 1]);
    }
}

// A preview window that takes `accept` frames and then refuses (its window was closed).
class TClosingPreviewer : public TPreviewer {
public:
    // made counts how many windows the factory builds. shown_ refers to the test's own counter, so
    // it outlives the previewer.
    TClosingPreviewer(int accept, int& shown, int& made) : accept_(accept), shown_(shown) { ++made; }
    bool ShowFrame(const TBitmapView& b, int, int64_t) override {
        EXPECT_EQ(b.width, 64);
        // With accept=3, calls 1 to 3 return true and call 4 returns false, the signal that the
        // window was closed.
        return ++shown_ <= accept_;
    }

private:
    int accept_;
    int& shown_;
};

// A window that refuses a frame must clear the pfPreview flag and must not be rebuilt.
TEST(VideoPathPreviews, ARefusingWindowSwitchesThePreviewOff) {
    ASSERT_FALSE(Source().empty());
    int shown = 0, made = 0;
    TCustomFFmpeg* seen = nullptr;
    TRunResult r = RunTask({"-y", "-i", Source(), "-vcodec", "ffv1", Out("preview_win.mkv")}, [&](TCustomFFmpeg& task) {
        seen = &task;
        // With interval 0 every picture is offered, so the refusal comes on the fourth of ten
        // pictures.
        task.VideoPreviews().SetInterval(0);  // every picture
        task.VideoPreviews().SetPreviewerFactory([&] { return std::make_unique<TClosingPreviewer>(3, shown, made); });
        task.VideoPreviews().SetFlags(pfPreview);
        // During the run the flag must still be set while at most 3 frames were shown, and cleared
        // after the refusal.
        task.SetOnProgress([&](TFFBaseComponent*, int, int, int, float, float, int64_t, int64_t, int64_t) {
            if (seen) {
                EXPECT_EQ(seen->VideoPreviews().Flags() & pfPreview, shown > 3 ? 0 : pfPreview);
            }
        });
    });
    ASSERT_TRUE(r.finished) << r.error;
    // One window only: after it refuses, the factory is not called again.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(shown, 4);  // three taken, the fourth refused, none after
}

// The plug-in folder comes from the QUILLMAR_TEST_PLUGIN_DIR macro, and names map to lib<name>.so.
std::string Plugin(const std::string& name) { return std::string(QUILLMAR_TEST_PLUGIN_DIR) + "/lib" + name + ".so"; }

// A copied video stream is never decoded, so nothing that works on its pictures can run: the
// run refuses to start rather than finish with the hook silently skipped.
TEST(VideoPathCopy, HooksAndPreviewsRefuseACopiedVideoStream) {
    ASSERT_FALSE(Source().empty());
    struct Case {
        std::vector<std::string> options;
        std::function<void(TCustomFFmpeg&)> beforeRun;
        std::string message;
    };
    // Each case adds one per-picture consumer to a copied stream: the -vhook option, a custom
    // hook, bitmap previews or window previews. Both preview kinds give the PostHooks message.
    const std::vector<Case> cases = {
        {{"-vhook", Plugin("test_vhook")}, {}, "-vcodec copy and -vhook are incompatible (frames are not decoded)"},
        {{},
         [](TCustomFFmpeg& task) {
             task.VideoPreprocessor().SetCustomHook([](TFFBaseComponent*, const TBitmapView&, int, int64_t, bool&, bool&) {});
         },
         "-vcodec copy and CustomHook are incompatible (frames are not decoded)"},
        {{}, [](TCustomFFmpeg& task) { task.VideoPreviews().SetFlags(pfPreviewBitmap); },
         "-vcodec copy and PostHooks are incompatible (frames are not decoded)"},
        {{}, [](TCustomFFmpeg& task) { task.VideoPreviews().SetFlags(pfPreview); },
         "-vcodec copy and PostHooks are incompatible (frames are not decoded)"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string out = Out("copy_hook" + std::to_string(i) + ".mkv");
        std::vector<std::string> args = {"-y", "-i", Source()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-vcodec", "copy", out});
        // The -vhook case passes an empty std::function as beforeRun.
        const TRunResult r = RunTask(args, c.beforeRun);
        // The error must match the expected message exactly, not just contain it.
        EXPECT_EQ(r.error, c.message) << i;
        EXPECT_FALSE(r.finished) << i;
    }
    // Without any of them the copy runs.
    EXPECT_TRUE(RunTask({"-y", "-i", Source(), "-vcodec", "copy", Out("copy_plain.mkv")}).finished);
}

TEST(VideoPathPlugins, EveryPictureGoesThroughTheLoadedHook) {
    ASSERT_FALSE(Source().empty());
    const std::string plain = Out("vhook_plain.mkv"), hooked = Out("vhook_inverted.mkv");
    ASSERT_TRUE(RunTask({"-y", "-i", Source(), "-vcodec", "ffv1", plain}).finished);
    TRunResult r = RunTask({"-y", "-i", Source(), "-vhook", Plugin("test_vhook"), "-vcodec", "ffv1", hooked});
    ASSERT_TRUE(r.finished) << r.error;
    // RTLD_NOLOAD returns a handle only if the library is already loaded in this process. The
    // state read below is therefore the one the run wrote, not that of a fresh copy. dlclose then
    // drops only the reference this call added.
    void* h = dlopen(Plugin("test_vhook").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    const auto* state = static_cast<const TestHookState*>(dlsym(h, "TestHookState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->processes, 10);
    EXPECT_EQ(state->last_width, 64);
    // The tenth picture has index 9; at steps of 40000 from a first pts of zero its pts is 9 *
    // 40000.
    EXPECT_EQ(state->last_pts, 9 * 40000);
    dlclose(h);
    // The plug-in inverts the luma plane of every picture; the chroma planes stay.
    const std::string a = Decode(plain, "yuv420p"), b = Decode(hooked, "yuv420p");
    // 64 * 48 = 3072 luma bytes plus two quarter-size chroma planes of 768 bytes each gives 4608
    // bytes per frame.
    constexpr size_t kLuma = 64 * 48, kFrame = kLuma * 3 / 2;
    ASSERT_EQ(a.size(), kFrame * 10);
    ASSERT_EQ(a.size(), b.size());
    for (size_t f = 0; f < 10; ++f) {
        // Every seventh luma byte is sampled, which is enough to show that all rows and columns
        // were inverted.
        for (size_t i = 0; i < kLuma; i += 7)
            ASSERT_EQ(static_cast<uint8_t>(b[f * kFrame + i]), 255 - static_cast<uint8_t>(a[f * kFrame + i]))
                << "frame " << f << " byte " << i;
        // The 1536 chroma bytes of each frame must be identical in both outputs.
        EXPECT_EQ(0, a.compare(f * kFrame + kLuma, kFrame - kLuma, b, f * kFrame + kLuma, kFrame - kLuma)) << f;
    }
}

TEST(VideoPathDeinterlace, CombedPicturesAreSmoothedInPlace) {
    // Alternate lines that swap from picture to picture: an interlaced source in motion.
    const std::string combed = MakeMedia(
        Dir(), "vp_combed.mkv",
        "-f lavfi -i nullsrc=size=64x48:rate=25:duration=0.4,format=gray,geq=lum='if(mod(Y+N\\,2)\\,220\\,30)' "
        "-c:v ffv1 -pix_fmt yuv420p");
    // Each picture alternates rows of 30 and 220, and the pattern swaps with the frame number N.
    // Undeinterlaced, adjacent rows differ by 190.
    ASSERT_FALSE(combed.empty());
    const std::string out = Out("deinterlaced.mkv");
    int calls = 0;
    // -deinterlace takes no value, so it is passed with an empty string.
    TRunResult r = RunTask({"-y", "-i", combed, "-deinterlace", "", "-vcodec", "ffv1", out}, [&](TCustomFFmpeg& task) {
        // The hook sees the deinterlaced picture.
        task.VideoPreprocessor().SetCustomHook([&](TFFBaseComponent*, const TBitmapView& b, int n, int64_t, bool&, bool&) {
            ++calls;
            // The first picture is not checked; from the second on, the bitmap the hook sees must
            // already be deinterlaced.
            if (n > 1) {
                // Byte 30 of rows 20 and 21: a difference under 100, against the source's 190,
                // shows the combing was smoothed.
                EXPECT_LT(std::abs(b.Row(20)[30] - b.Row(21)[30]), 100) << "picture " << n;
            }
        });
    });
    ASSERT_TRUE(r.finished) << r.error;
    // Deinterlacing must not have reported a failure in the log.
    EXPECT_FALSE(r.Logged("Deinterlacing failed."));
    EXPECT_EQ(calls, 10);
    const std::string gray = Decode(out, "gray");
    ASSERT_EQ(gray.size(), 64u * 48u * 10u);
    // The encoded output is checked too, at pixel (30, 20) against (30, 21) in frames 1 and 9, not
    // only the bitmaps passed to the hook.
    for (int f : {1, 9}) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(gray.data()) + f * 64 * 48;
        EXPECT_LT(std::abs(p[20 * 64 + 30] - p[21 * 64 + 30]), 100) << "frame " << f;
    }
}

}  // namespace
