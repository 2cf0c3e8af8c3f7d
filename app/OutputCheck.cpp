#include "app/OutputCheck.h"

#include <algorithm>

#include "base/FFUtils.h"
#include "probe/AVProbe.h"

int64_t ExpectedOutputUs(int64_t sourceUs, int64_t trimStartUs, int64_t trimLengthUs) {
    int64_t expected = sourceUs > 0 ? std::max<int64_t>(0, sourceUs - std::max<int64_t>(0, trimStartUs)) : -1;
    if (trimLengthUs > 0) expected = expected < 0 ? trimLengthUs : std::min(expected, trimLengthUs);
    return expected;
}

std::string CheckOutputComplete(const std::string& path, int64_t expectedUs, const std::string& sourceError) {
    TAVProbe probe;
    std::string probeError;
    int64_t actualUs = 0;
    try {
        if (probe.LoadFile(path)) actualUs = std::max<int64_t>(0, probe.FileStreamInfo().Duration);
        else probeError = probe.LastErrorMessage();
    } catch (const std::exception& e) {
        probeError = e.what();
    }
    if (probeError.empty()) {
        if (expectedUs <= 0) return "";
        const int64_t toleranceUs = std::max<int64_t>(1000000, expectedUs / 50);
        if (actualUs >= expectedUs - toleranceUs) return "";
    }
    std::string reason = expectedUs > 0 ? Format("the output is incomplete (%.1f s of %.1f s)", actualUs / 1e6, expectedUs / 1e6)
                                        : std::string("the output is incomplete (it cannot be read)");
    const std::string& cause = !sourceError.empty() ? sourceError : probeError;
    if (!cause.empty()) reason += ": " + cause;
    return reason;
}
