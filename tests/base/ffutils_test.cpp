// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "base/MainThread.h"
#include "base/Types.h"

extern "C" {
#include <libavutil/error.h>
}

// Milliseconds are truncated: 1999 µs shows .001. kNoTimestamp gets a text of its own instead of a
// time.
TEST(FFUtils, MediaTimeText) {
    struct Case { int64_t us; const char* text; };
    const Case cases[] = {
        {kNoTimestamp, "N/A"},
        {0, "00:00:00.000"},
        {1999, "00:00:00.001"},
        {61'234'000, "00:01:01.234"},
        {25LL * 3600 * 1000000 + 5'000'000, "25:00:05.000"},  // hours are not wrapped
    };
    for (const Case& c : cases) EXPECT_EQ(MediaTimeText(c.us), c.text) << c.us;
}

// Codes with one meaning share one text: EPIPE and AVERROR_EOF both read "End of file", and EINVAL
// and AVERROR_INVALIDDATA share the invalid-data text. A code without a text of its own falls back
// to "Error number <code> occurred". Every result starts with the file name and ": ".
TEST(FFUtils, LibraryErrorTextByMeaning) {
    struct Case { int code; const char* text; };
    const Case cases[] = {
        {AVERROR_PATCHWELCOME, "Not yet implemented in FFmpeg"},
        {AVERROR(EPROTONOSUPPORT), "Unsupported network protocol"},
        {AVERROR(EILSEQ), "Unknown format"},
        {AVERROR(EDOM), "Number syntax expected in filename"},
        {AVERROR(EPIPE), "End of file"},
        {AVERROR_EOF, "End of file"},
        {AVERROR(EINVAL), "Invalid data found when processing input"},
        {AVERROR_INVALIDDATA, "Invalid data found when processing input"},
        {AVERROR(ENOMEM), "Not enough memory"},
        {AVERROR(EIO), "I/O error"},
        {AVERROR(ENOENT), "No such file or directory"},
        {AVERROR(EISDIR), "Is a directory"},
        {AVERROR(EACCES), "Permission denied"},
        {AVERROR_DECODER_NOT_FOUND, "Decoder not found"},
        {-123456, "Error number -123456 occurred"},
    };
    for (const Case& c : cases) EXPECT_EQ(LibraryErrorText("a.mp4", c.code), std::string("a.mp4: ") + c.text);
}

// The worker sets done only after CallInMainThread has returned. So ServeUntil, running here, must
// run the queued call on this thread and see done before its 10000 limit, and then it returns
// true.
TEST(MainThread, QueueDispatcherRunsWorkerCallsOnOwner) {
    TQueueDispatcher d;
    const auto owner = std::this_thread::get_id();
    std::atomic<bool> ranOnOwner{false}, done{false};
    std::thread worker([&] {
        d.CallInMainThread([&] { ranOnOwner = std::this_thread::get_id() == owner; });
        done = true;
    });
    EXPECT_TRUE(d.ServeUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(ranOnOwner);
}
