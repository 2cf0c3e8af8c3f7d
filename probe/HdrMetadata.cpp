// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe/HdrMetadata.h"

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mastering_display_metadata.h>
}

#include "probe/VideoSampler.h"

namespace {

// Rounds a library fraction to whole units of 1/scale, and a zero denominator (an unset value)
// gives 0. For example, a white x of 0.3127 at scale 50000 gives 15635.
int Units(AVRational q, double scale) { return q.den ? static_cast<int>(std::lround(av_q2d(q) * scale)) : 0; }

void TakeMastering(const AVMasteringDisplayMetadata& m, THdrMetadata& out) {
    // Either flag alone is enough, and all fields are then filled from whatever the structure
    // holds.
    if (!m.has_primaries && !m.has_luminance) return;
    out.hasMastering = true;
    // The libraries keep the primaries in the order red, green, blue.
    int* const primaries[3] = {out.red, out.green, out.blue};
    for (int c = 0; c < 3; ++c)
        for (int xy = 0; xy < 2; ++xy) primaries[c][xy] = Units(m.display_primaries[c][xy], 50000);
    for (int xy = 0; xy < 2; ++xy) out.white[xy] = Units(m.white_point[xy], 50000);
    // Luminance is kept in units of 1/10000 cd/m², so 1000 cd/m² gives 10000000.
    out.maxLuminance = std::llround(av_q2d(m.max_luminance) * 10000);
    out.minLuminance = m.min_luminance.den ? std::llround(av_q2d(m.min_luminance) * 10000) : 0;
}

void TakeLightLevel(const AVContentLightMetadata& l, THdrMetadata& out) {
    out.hasLightLevel = true;
    out.maxCll = static_cast<int>(l.MaxCLL);
    out.maxFall = static_cast<int>(l.MaxFALL);
}

}  // namespace

THdrMetadata HdrMetadataOfStream(const AVStream* stream) {
    THdrMetadata out;
    if (!stream) return out;
    size_t size = 0;
    // Side data shorter than the structure is ignored rather than read past its end.
    if (const uint8_t* d = av_stream_get_side_data(stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, &size);
        d && size >= sizeof(AVMasteringDisplayMetadata))
        TakeMastering(*reinterpret_cast<const AVMasteringDisplayMetadata*>(d), out);
    if (const uint8_t* d = av_stream_get_side_data(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, &size);
        d && size >= sizeof(AVContentLightMetadata))
        TakeLightLevel(*reinterpret_cast<const AVContentLightMetadata*>(d), out);
    return out;
}

THdrMetadata HdrMetadataOfFile(const std::string& fileName) {
    TVideoSampler sampler(fileName);
    THdrMetadata out = HdrMetadataOfStream(sampler.Stream());
    // A file without a video stream returns what HdrMetadataOfStream gives for null (empty). A
    // container that already holds both parts skips decoding.
    if (!sampler.Stream() || (out.hasMastering && out.hasLightLevel)) return out;
    // No Seek has been made, so the first decoded picture is the one taken. Its side data only
    // fills a part the container lacked, so the container's values win.
    sampler.Sample(1, [&](AVFrame* f) {
        if (const AVFrameSideData* sd = av_frame_get_side_data(f, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
            sd && !out.hasMastering)
            TakeMastering(*reinterpret_cast<const AVMasteringDisplayMetadata*>(sd->data), out);
        if (const AVFrameSideData* sd = av_frame_get_side_data(f, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
            sd && !out.hasLightLevel)
            TakeLightLevel(*reinterpret_cast<const AVContentLightMetadata*>(sd->data), out);
    });
    return out;
}
