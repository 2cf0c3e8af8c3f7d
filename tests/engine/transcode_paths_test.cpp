// SPDX-License-Identifier: GPL-3.0-or-later
// The audio and video paths on their own, with real encoders and hand-made frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "engine/audio/AudioPath.h"
#include "engine/transcode/EncodeStage.h"
#include "engine/Previewer.h"
#include "base/FFmpegLogger.h"
#include "engine/video/VideoPath.h"

namespace {

// Opens the named encoder with the given sample format, rate and the default layout for the
// channel count. A failed open is only reported through EXPECT_EQ, and the context is still
// returned.
av::CodecContextPtr OpenAudioEncoder(const char* name, AVSampleFormat fmt, int rate, int channels) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    av::CodecContextPtr c(avcodec_alloc_context3(codec));
    c->sample_fmt = fmt;
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, channels);
    // A time base of 1/rate makes packet pts count samples, so the framed-encoder test can compare
    // them with multiples of 1152.
    c->time_base = {1, rate};
    EXPECT_EQ(avcodec_open2(c.get(), codec, nullptr), 0) << name;
    return c;
}

// A block of interleaved or planar samples, every sample `value` (per-sample when a generator is given).
av::FramePtr AudioBlock(AVSampleFormat fmt, int rate, int channels, int samples, int16_t value = 1000) {
    av::FramePtr f = av::MakeFrame();
    f->format = fmt;
    f->sample_rate = rate;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, channels);
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    // Planar formats get one plane per channel, each holding `samples` values; packed formats get
    // one plane with the channels interleaved. With 2 channels and 4 samples that is 2 planes of 4
    // values, or 1 plane of 8.
    const int planes = av_sample_fmt_is_planar(fmt) ? channels : 1;
    const int perPlane = samples * (av_sample_fmt_is_planar(fmt) ? 1 : channels);
    for (int p = 0; p < planes; ++p)
        for (int i = 0; i < perPlane; ++i) {
            // Only the S16 and FLT families are filled; any other format keeps whatever
            // av_frame_get_buffer left. Float samples are scaled to full scale 1.0, so 1000
            // becomes about 0.0305.
            if (av_get_packed_sample_fmt(fmt) == AV_SAMPLE_FMT_S16)
                reinterpret_cast<int16_t*>(f->data[p])[i] = value;
            else if (av_get_packed_sample_fmt(fmt) == AV_SAMPLE_FMT_FLT)
                reinterpret_cast<float*>(f->data[p])[i] = value / 32768.0f;
        }
    return f;
}

// Records the pts and byte size of each packet a sink receives. The lambda captures `this`, so the
// log must outlive every call through the sink.
struct TPacketLog {
    std::vector<int64_t> pts;
    std::vector<int> sizes;
    TPacketSink Sink() {
        return [this](AVPacket* p) {
            pts.push_back(p->pts);
            sizes.push_back(p->size);
        };
    }
};

// ---- volume ----

TEST(TranscodePaths, VolumeScalesEverySampleFormat) {
    struct Case {
        AVSampleFormat fmt;
        int vol;
        int16_t in;
        double expected;  // in 16-bit units
    };
    // A volume of 256 leaves samples unchanged, 512 doubles them and 128 halves them. S16 results
    // clamp at 32767 and -32768; the FLTP case doubles 20000 to 40000 but expects 32768, i.e.
    // float clipped to 1.0.
    const Case cases[] = {
        {AV_SAMPLE_FMT_S16, 256, 20000, 20000},   {AV_SAMPLE_FMT_S16, 512, 20000, 32767},
        {AV_SAMPLE_FMT_S16, 512, -20000, -32768}, {AV_SAMPLE_FMT_S16, 128, 20000, 10000},
        {AV_SAMPLE_FMT_S16P, 512, 1000, 2000},    {AV_SAMPLE_FMT_FLTP, 512, 20000, 32768},
        {AV_SAMPLE_FMT_FLT, 128, -20000, -10000},
    };
    for (const Case& c : cases) {
        av::FramePtr f = AudioBlock(c.fmt, 44100, 2, 4, c.in);
        ApplyVolume(f.get(), c.vol);
        // Only sample index 1 of each plane is checked, in 16-bit units.
        const int planes = av_sample_fmt_is_planar(c.fmt) ? 2 : 1;
        for (int p = 0; p < planes; ++p) {
            const double got = av_get_packed_sample_fmt(c.fmt) == AV_SAMPLE_FMT_S16
                                   ? reinterpret_cast<int16_t*>(f->data[p])[1]
                                   : reinterpret_cast<float*>(f->data[p])[1] * 32768.0;
            EXPECT_NEAR(got, c.expected, 0.5) << av_get_sample_fmt_name(c.fmt) << " vol " << c.vol;
        }
    }
}

// ---- audio synchronisation ----

struct TSyncCase {
    const char* name;
    int async;
    std::vector<double> blockStartSeconds;  // input time of each 4410-sample block
    int64_t expectedSamples;                // encoded after the flush
    const char* logged;                     // a line the path logs ("" for none)
    int compensation;                       // last drift compensation requested
};
// Names the case in test listings (instead of a byte dump).
void PrintTo(const TSyncCase& c, std::ostream* os) { *os << c.name; }

class TranscodeAudioSync : public ::testing::TestWithParam<TSyncCase> {};

TEST_P(TranscodeAudioSync, TrimsPadsOrCompensates) {
    const TSyncCase& c = GetParam();
    std::vector<std::string> lines;
    TFFLogger::Instance().SetTriggerEventInMainThread(false);
    TFFLogger::Instance().SetLogLevel(llVerbose);
    TFFLogger::Instance().SetOnLog(
        [&](TFFBaseComponent*, uint32_t, TLogLevel, const std::string& m) { lines.push_back(m); });
    av::CodecContextPtr enc = OpenAudioEncoder("pcm_s16le", AV_SAMPLE_FMT_S16, 44100, 2);
    // The second argument is true only for async values above 1, the one case that also expects a
    // compensation request and allows 40 samples of slack.
    TAudioOut out(enc.get(), c.async > 1);
    TAudioSyncSettings settings{c.async, 0.1, 0, 3, nullptr};
    TPacketLog packets;
    bool atStart = true;
    for (double start : c.blockStartSeconds) {
        av::FramePtr block = AudioBlock(AV_SAMPLE_FMT_S16, 44100, 2, 4410);
        // Block starts are converted from seconds to microseconds, so -0.05 becomes -50000.
        // `atStart` stays true until the first Process call that returns true.
        if (out.Process(block.get(), std::llround(start * 1000000), atStart, settings, packets.Sink())) atStart = false;
        // The PCM encoder takes each block whole, so nothing should be left buffered between
        // calls.
        EXPECT_EQ(out.FifoSamples(), 0) << "a PCM encoder takes each block whole";
    }
    out.Flush(packets.Sink());
    TFFLogger::Instance().SetOnLog({});
    int64_t samples = 0;
    // Stereo S16 takes 4 bytes per sample frame, so the packet size divided by 4 gives samples per
    // channel.
    for (int size : packets.sizes) samples += size / 4;
    // The count must be exact unless compensation is on, which may stretch or shrink the output by
    // a few samples.
    EXPECT_NEAR(static_cast<double>(samples), static_cast<double>(c.expectedSamples), c.async > 1 ? 40 : 0);
    // With no expected line, no log message may mention "audio samples", i.e. neither padding nor
    // trimming happened.
    if (*c.logged) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l == c.logged; })) << c.logged;
    } else {
        for (const std::string& l : lines) EXPECT_EQ(l.find("audio samples"), std::string::npos) << l;
    }
    EXPECT_EQ(out.LastCompensation(), c.compensation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranscodeAudioSync,
    ::testing::Values(
        TSyncCase{"late_start_padded", 1, {0.5, 0.6}, 22050 + 2 * 4410, "adding 22050 audio samples of silence", 0},
        TSyncCase{"early_start_trimmed", 1, {-0.05, 0.05}, 4410 - 2205 + 4410, "discarding 2205 audio samples", 0},
        TSyncCase{"whole_early_block_dropped", 1, {-0.2, 0.0}, 4410, "discarding 8820 audio samples", 0},
        TSyncCase{"small_delta_untouched", 1, {0.001, 0.101}, 2 * 4410, "", 0},
        TSyncCase{"small_drift_after_start_left_alone", 1, {0.1, 0.25}, 3 * 4410, "adding 4410 audio samples of silence", 0},
        TSyncCase{"large_drift_padded", 1, {0.0, 0.4}, 4410 + 13230 + 4410, "adding 13230 audio samples of silence", 0},
        TSyncCase{"small_drift_compensated", 100, {0.1, 0.25, 0.35}, 4 * 4410, "adding 4410 audio samples of silence", 100},
        TSyncCase{"no_sync_keeps_every_sample", 0, {0.5, 0.0}, 2 * 4410, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranscodePaths, FramedEncoderGetsFullFramesAndAPaddedLast) {
    // mp2 encodes fixed frames of 1152 samples. 5000 input samples fill 4 frames (4608 samples)
    // and leave 392 buffered until Flush pads them into a fifth frame.
    av::CodecContextPtr enc = OpenAudioEncoder("mp2", AV_SAMPLE_FMT_S16, 44100, 2);
    ASSERT_EQ(enc->frame_size, 1152);
    TAudioOut out(enc.get(), false);
    TAudioSyncSettings settings{};
    TPacketLog packets;
    bool atStart = true;
    for (int i = 0; i < 5; ++i) {
        av::FramePtr block = AudioBlock(AV_SAMPLE_FMT_S16, 44100, 2, 1000);
        // Block start times are given in microseconds: i*1000 samples rescaled from 1/44100 to
        // 1/1000000.
        if (out.Process(block.get(), av_rescale(i * 1000, 1000000, 44100), atStart, settings, packets.Sink())) atStart = false;
    }
    EXPECT_EQ(out.SyncPts(), 4 * 1152);
    EXPECT_EQ(out.FifoSamples(), 5000 - 4 * 1152);
    out.Flush(packets.Sink());
    ASSERT_EQ(packets.pts.size(), 5u);
    // Frames follow each other without gaps (the encoder's own delay shifts them all).
    for (size_t i = 0; i < packets.pts.size(); ++i)
        EXPECT_EQ(packets.pts[i], static_cast<int64_t>(i) * 1152 - enc->initial_padding);
}

TEST(TranscodePaths, ConvertsChannelsRateAndSampleFormat) {
    struct Case {
        AVSampleFormat inFmt;
        int inRate, inChannels;
        double expectedRatio;  // output samples per input sample (per channel)
        float firstValue;      // first output sample, full scale 1.0
    };
    // A negative firstValue skips the value check for the resampled case, where only the 2:1
    // length ratio is tested.
    const Case cases[] = {
        {AV_SAMPLE_FMT_S16, 22050, 1, 2.0, -1},           // mono 22050 -> stereo 44100: resampled
        {AV_SAMPLE_FMT_S16, 44100, 2, 1.0, 1000 / 32768.0f},  // 16-bit -> float: converted only
    };
    for (const Case& c : cases) {
        av::CodecContextPtr enc = OpenAudioEncoder("pcm_f32le", AV_SAMPLE_FMT_FLT, 44100, 2);
        TAudioOut out(enc.get(), false);
        TAudioSyncSettings settings{};
        std::vector<float> samples;
        auto sink = [&](AVPacket* p) {
            const float* f = reinterpret_cast<const float*>(p->data);
            samples.insert(samples.end(), f, f + p->size / 4);
        };
        bool atStart = true;
        for (int i = 0; i < 10; ++i) {
            av::FramePtr block = AudioBlock(c.inFmt, c.inRate, c.inChannels, 2205);
            if (out.Process(block.get(), av_rescale(i * 2205, 1000000, c.inRate), atStart, settings, sink)) atStart = false;
        }
        out.Flush(sink);
        // The number of floats is halved for stereo, then divided by the 22050 input samples per
        // channel.
        EXPECT_NEAR(samples.size() / 2.0 / (10 * 2205), c.expectedRatio, 0.01);
        if (c.firstValue >= 0) {
            EXPECT_FLOAT_EQ(samples.at(0), c.firstValue);
        }
    }
}

// ---- video frame-rate sync ----

av::CodecContextPtr OpenRawVideoEncoder() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    av::CodecContextPtr c(avcodec_alloc_context3(codec));
    c->width = 16;
    c->height = 16;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = {1, 25};
    EXPECT_EQ(avcodec_open2(c.get(), codec, nullptr), 0);
    return c;
}

struct TVsyncCase {
    const char* name;
    int vsync;
    bool variableRateFormat;
    int maxFrames;
    std::vector<int> inputMs;        // pts of each decoded picture
    std::vector<int64_t> outputPts;  // encoded pictures, in frames
    int duplicated, dropped;
    const char* logged;
};
// Names the case in test listings (instead of a byte dump).
void PrintTo(const TVsyncCase& c, std::ostream* os) { *os << c.name; }

class TranscodeVideoSync : public ::testing::TestWithParam<TVsyncCase> {};

TEST_P(TranscodeVideoSync, DuplicatesOrDropsToKeepTheRate) {
    const TVsyncCase& c = GetParam();
    std::vector<std::string> lines;
    TFFLogger::Instance().SetTriggerEventInMainThread(false);
    TFFLogger::Instance().SetLogLevel(llVerbose);
    TFFLogger::Instance().SetOnLog(
        [&](TFFBaseComponent*, uint32_t, TLogLevel, const std::string& m) { lines.push_back(m); });
    av::CodecContextPtr enc = OpenRawVideoEncoder();
    // Output size and pixel format match the input and there is no crop, so no scaler is needed.
    // In the scaler test, passing 0 and 1 here makes the size-change log line name stream #0.1.
    TVideoOut out(enc.get(), 0, 0, 16, 16, AV_PIX_FMT_YUV420P, TCropBands{}, SWS_BICUBIC);
    EXPECT_FALSE(out.NeedsScaler());
    av::FramePtr picture = av::MakeFrame();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = picture->height = 16;
    ASSERT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
    std::atomic<bool> stop{false};
    TVideoSyncSettings settings;
    settings.videoSyncMethod = c.vsync;
    settings.variableRateFormat = c.variableRateFormat;
    settings.maxFrames = c.maxFrames;
    settings.verbose = 3;
    settings.stopRequested = &stop;
    TVideoCounters counters;
    TPacketLog packets;
    // The same picture is fed each time; only its time, in microseconds, changes.
    for (int ms : c.inputMs) out.Process(picture.get(), ms * 1000LL, settings, counters, packets.Sink());
    out.Flush(packets.Sink());
    TFFLogger::Instance().SetOnLog({});
    EXPECT_EQ(packets.pts, c.outputPts);
    EXPECT_EQ(counters.duplicatedFrames, c.duplicated);
    EXPECT_EQ(counters.droppedFrames, c.dropped);
    if (*c.logged) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l == c.logged; })) << c.logged;
    }
}

// At 40 ms per frame, an input at 200 ms is frame 5. Automatic sync (-1) fills the gap by writing
// the third picture three times (two duplicates). Method 1 drops a picture at 20 ms that comes
// behind frame 2. Method 0 and the variable-rate format keep the jump to pts 5 without duplicates;
// method 0 moves the repeated 200 ms picture on to 6. With a limit of 10 frames, output stops at
// pts 9, yet the expected duplicate count of 17 is more than the ten pictures written.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranscodeVideoSync,
    ::testing::Values(
        TVsyncCase{"one_per_frame", -1, false, INT32_MAX, {0, 40, 80, 120}, {0, 1, 2, 3}, 0, 0, ""},
        TVsyncCase{"three_ahead_written_three_times", -1, false, INT32_MAX, {0, 40, 200}, {0, 1, 2, 3, 4}, 2, 0,
                   "*** 2 dup!"},
        TVsyncCase{"running_ahead_dropped", 1, false, INT32_MAX, {0, 40, 80, 20}, {0, 1, 2}, 0, 1, "*** drop!"},
        TVsyncCase{"pass_through_never_dups", 0, false, INT32_MAX, {0, 40, 200, 200}, {0, 1, 5, 6}, 0, 0, ""},
        TVsyncCase{"variable_rate_jumps", -1, true, INT32_MAX, {0, 40, 200}, {0, 1, 5}, 0, 0, ""},
        TVsyncCase{"frame_limit_with_duplicates", 1, false, 10, {0, 400, 800}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 17, 0,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranscodePaths, ScalerFollowsAnInputSizeChange) {
    std::vector<std::string> lines;
    TFFLogger::Instance().SetTriggerEventInMainThread(false);
    TFFLogger::Instance().SetOnLog(
        [&](TFFBaseComponent*, uint32_t, TLogLevel, const std::string& m) { lines.push_back(m); });
    av::CodecContextPtr enc = OpenRawVideoEncoder();
    // The target is 32x32 while the encoder is 16x16, so a scaler is required. Every packet must
    // still come out at the encoder's 384-byte size.
    TVideoOut out(enc.get(), 0, 1, 32, 32, AV_PIX_FMT_YUV420P, TCropBands{}, SWS_BICUBIC);
    EXPECT_TRUE(out.NeedsScaler());
    TVideoSyncSettings settings;
    settings.maxFrames = INT32_MAX;
    TVideoCounters counters;
    TPacketLog packets;
    int frame = 0;
    // The second picture is 48x48, which must rebuild the scaler and log the size change instead
    // of failing.
    for (int size : {32, 48}) {
        av::FramePtr picture = av::MakeFrame();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = picture->height = size;
        ASSERT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
        out.Process(picture.get(), 40000LL * frame++, settings, counters, packets.Sink());
    }
    TFFLogger::Instance().SetOnLog({});
    EXPECT_EQ(packets.sizes, (std::vector<int>{16 * 16 * 3 / 2, 16 * 16 * 3 / 2}));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](auto& l) { return l == "Input Stream #0.1 frame size changed to 48x48, yuv420p"; }));
}


// Through a threaded encode stage the encoder must get what it gets when the worker encodes by
// itself: the same scaled pictures at the same times, through crop bands, a size change, duplicates
// and the repeats at the end, with previews coming and going.
TEST(TranscodePaths, ThreadedStageEncodesWhatTheWorkerEncodes) {
    struct TRun {
        std::vector<int64_t> pts;
        std::vector<std::string> pictures;
        int previews = 0;
    };
    struct TInput {
        int size;
        int ms;
    };
    // The jump from 40 to 160 ms forces duplicates, and the switch to 48x48 at 200 ms forces a
    // scaler rebuild.
    const TInput inputs[] = {{32, 0}, {32, 40}, {32, 160}, {48, 200}, {48, 240}, {48, 280}};
    auto convert = [&](bool threaded, bool withPreviews) {
        TRun run;
        av::CodecContextPtr enc = OpenRawVideoEncoder();
        TEncodeStage stage(threaded);
        EXPECT_EQ(stage.Threaded(), threaded);
        // Crop bands of 2, 4, 6 and 8 are applied before scaling, so the threaded and direct runs
        // must crop identically too.
        TVideoOut out(enc.get(), 0, 0, 32, 32, AV_PIX_FMT_YUV420P, TCropBands{2, 4, 6, 8}, SWS_BICUBIC);
        out.SetEncodeStage(&stage);
        TVideoPreviews previews;
        previews.SetInterval(0);
        previews.SetBitmapHandler([&](TFFBaseComponent*, const TBitmapView&, int, int64_t) { ++run.previews; });
        TVideoSyncSettings settings;
        settings.maxFrames = INT32_MAX;
        settings.previews = &previews;
        TVideoCounters counters;
        // Runs on the stage's thread; read after Drain.
        const TPacketSink sink = [&run](AVPacket* p) {
            run.pts.push_back(p->pts);
            run.pictures.emplace_back(reinterpret_cast<const char*>(p->data), static_cast<size_t>(p->size));
        };
        int k = 0;
        for (const TInput& in : inputs) {
            av::FramePtr picture = av::MakeFrame();
            picture->format = AV_PIX_FMT_YUV420P;
            picture->width = picture->height = in.size;
            EXPECT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
            // Fills every byte of each row, padding included, with a pattern that varies by plane,
            // row, column and picture index k. This way every picture is distinct and a reordered
            // or stale frame would show up in the comparison.
            for (int plane = 0; plane < 3; ++plane) {
                const int rows = plane ? in.size / 2 : in.size;
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < picture->linesize[plane]; ++x)
                        picture->data[plane][y * picture->linesize[plane] + x] =
                            static_cast<uint8_t>(x * (3 + plane) + y * 5 + k * 17);
            }
            // When enabled, preview bitmaps are requested only for pictures 1 and 4, so previews
            // are switched on and off while encoding.
            previews.SetFlags(withPreviews && k % 3 == 1 ? pfPreviewBitmap : 0);
            out.Process(picture.get(), in.ms * 1000LL, settings, counters, sink);
            ++k;
        }
        // Extending to 400000 microseconds (400 ms) repeats the last picture up to frame 10, which
        // gives the ten pts 0 to 9 expected below.
        out.Extend(400000, settings, counters, sink);
        out.Flush(sink);
        // Drain must come before `run` is returned, because the threaded sink may still be writing
        // to it.
        stage.Drain();
        return run;
    };
    for (const bool withPreviews : {false, true}) {
        SCOPED_TRACE(withPreviews ? "with previews" : "without previews");
        const TRun worker = convert(false, withPreviews);
        const TRun staged = convert(true, withPreviews);
        EXPECT_EQ(worker.pts, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        ASSERT_EQ(worker.pictures.size(), 10u);
        // Neighbouring pictures must differ, or the equality check against the threaded run would
        // prove nothing.
        EXPECT_NE(worker.pictures[0], worker.pictures[1]);
        EXPECT_NE(worker.pictures[4], worker.pictures[5]);  // after the size change
        EXPECT_EQ(staged.pts, worker.pts);
        // Compared with == inside EXPECT_TRUE, so a mismatch does not print the raw picture bytes.
        EXPECT_TRUE(staged.pictures == worker.pictures);
        EXPECT_EQ(staged.previews > 0, withPreviews);
    }
}

}  // namespace
