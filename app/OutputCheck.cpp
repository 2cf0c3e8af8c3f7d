// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OutputCheck.h"

#include <algorithm>

#include "app/AppText.h"
#include "base/AVPtr.h"
#include "base/FFUtils.h"
#include "base/UnicodeProtocol.h"
#include "probe/AVProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Some containers store no length (SWF, raw streams): measure the end of the last packet instead,
// or a good output would count as empty. -1 when nothing could be read.
int64_t MeasuredDurationUs(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (OpenInputFile(&raw, path, nullptr, nullptr) < 0) return -1;
    const av::InputContextPtr ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) return -1;
    const av::PacketPtr pkt = av::MakePacket();
    int64_t endUs = -1;
    while (av_read_frame(ctx.get(), pkt.get()) >= 0) {
        // Only streams known now: a demuxer may add more while reading.
        if (pkt->stream_index >= 0 && static_cast<unsigned>(pkt->stream_index) < ctx->nb_streams) {
            const AVStream* st = ctx->streams[pkt->stream_index];
            const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (ts != AV_NOPTS_VALUE) {
                const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
                endUs = std::max(endUs, av_rescale_q(ts - start + pkt->duration, st->time_base, AV_TIME_BASE_Q));
            }
        }
        av_packet_unref(pkt.get());
    }
    return endUs;
}

// The length of the file the probe has open, in microseconds (closes it): the container's own
// figure unless that is missing or a guess from the bit rate, else measured.
int64_t LengthOfLoaded(TAVProbe& probe, const std::string& path) {
    const AVFormatContext* ctx = probe.Context();
    const bool guessed = ctx && ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    const int64_t stored = probe.FileStreamInfo().Duration;
    probe.Close();
    return stored > 0 && !guessed ? stored : MeasuredDurationUs(path);
}

// The source's length when the probe's figure for it was a guess; -1 when it was not (or the
// source cannot be read now).
int64_t MeasuredSourceUs(const std::string& source) {
    if (source.empty()) return -1;
    TAVProbe probe;
    try {
        if (!probe.LoadFile(source)) return -1;
        const AVFormatContext* ctx = probe.Context();
        const bool guessed = ctx && ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
        probe.Close();
        return guessed ? MeasuredDurationUs(source) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

int64_t ExpectedOutputUs(int64_t sourceUs, int64_t trimStartUs, int64_t trimLengthUs) {
    int64_t expected = sourceUs > 0 ? std::max<int64_t>(0, sourceUs - std::max<int64_t>(0, trimStartUs)) : -1;
    if (trimLengthUs > 0) expected = expected < 0 ? trimLengthUs : std::min(expected, trimLengthUs);
    return expected;
}

int64_t OutputDurationUs(const std::string& path) {
    TAVProbe probe;
    try {
        return probe.LoadFile(path) ? LengthOfLoaded(probe, path) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

std::string CheckOutputComplete(const std::string& path, const TExpectedOutput& expected,
                                const std::string& sourceError) {
    TAVProbe probe;
    std::string probeError;
    int64_t actualUs = 0;
    try {
        if (probe.LoadFile(path))
            actualUs = std::max<int64_t>(0, LengthOfLoaded(probe, path));
        else
            probeError = probe.LastErrorMessage();
    } catch (const std::exception& e) {
        probeError = e.what();
    }
    int64_t expectedUs = expected.Us();
    const auto whole = [&] { return actualUs >= expectedUs - std::max<int64_t>(1000000, expectedUs / 50); };
    if (probeError.empty()) {
        if (expectedUs <= 0 || whole()) return "";
        if (const int64_t sourceUs = MeasuredSourceUs(expected.source); sourceUs >= 0) {
            expectedUs = ExpectedOutputUs(sourceUs, expected.trimStartUs, expected.trimLengthUs);
            if (expectedUs <= 0 || whole()) return "";
        }
    }
    std::string reason = expectedUs > 0 ? FillIn(AppText("OutputCheck", "the output is incomplete (%1 s of %2 s)"),
                                                 {DecimalText(actualUs / 1e6, 1), DecimalText(expectedUs / 1e6, 1)})
                                        : AppText("OutputCheck", "the output is incomplete (it cannot be read)");
    const std::string& cause = !sourceError.empty() ? sourceError : probeError;
    if (!cause.empty()) reason += ": " + cause;
    return reason;
}

std::string CheckOutputComplete(const std::string& path, int64_t expectedUs, const std::string& sourceError) {
    TExpectedOutput expected;
    expected.trimLengthUs = expectedUs;
    return CheckOutputComplete(path, expected, sourceError);
}
