// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConversionOptionsTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ConversionOptions.h"
#include "base/FFUtils.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Down to an even number (2 at least); a hair above to absorb the rounding of the ratios.
int Even(double x) { return std::max(2, static_cast<int>(std::floor(x / 2 + 1e-6)) * 2); }

void AddLine(std::string& lines, const std::string& line) {
    if (!lines.empty()) lines += "\n";
    lines += line;
}

// Engine names of the encoders whose H.264 settings follow the row.
bool IsH264Encoder(const std::string& codec) { return codec == "libx264"; }

bool IsHdrTransfer(int trc) { return trc == AVCOL_TRC_SMPTE2084 || trc == AVCOL_TRC_ARIB_STD_B67; }

// x265 writes the HDR10 description (mastering display, light levels) into the stream only from
// its own parameters; they join the parameter line already given, since a second one replaces it.
void X265HdrParams(const THdrMetadata& hdr, std::string& lines) {
    std::string params;
    if (hdr.hasMastering)
        params = Format("master-display=G(%d,%d)B(%d,%d)R(%d,%d)WP(%d,%d)L(%lld,%lld)", hdr.green[0], hdr.green[1],
                        hdr.blue[0], hdr.blue[1], hdr.red[0], hdr.red[1], hdr.white[0], hdr.white[1],
                        hdr.maxLuminance, hdr.minLuminance);
    if (hdr.hasLightLevel) params += (params.empty() ? "" : ":") + Format("max-cll=%d,%d", hdr.maxCll, hdr.maxFall);
    if (params.empty()) return;
    static const std::string kKey = "x265-params=";
    size_t at = lines.rfind("\n" + kKey);
    at = at != std::string::npos ? at + 1 : lines.compare(0, kKey.size(), kKey) == 0 ? 0 : std::string::npos;
    if (at == std::string::npos) return AddLine(lines, kKey + params);
    const size_t end = lines.find('\n', at);
    lines.insert(end == std::string::npos ? lines.size() : end, ":" + params);
}

int BitDepth(int pixelFormat) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    return d ? d->comp[0].depth : 8;
}

bool Is422(int pixelFormat) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    return d && d->nb_components >= 3 && d->log2_chroma_w == 1 && d->log2_chroma_h == 0;
}

std::string FirstOf(std::string_view list) { return std::string(list.substr(0, list.find(','))); }

// Rate and buffer of an H.264 output: what the row and the level allow, the chosen rate below it.
void H264Settings(const TVideoTarget& v, int W, int H, double fps, TOutputOptions& out) {
    int level = H264LevelFor(W, H, fps > 0 ? fps : v.maxFps);
    if (level == 0 || level > v.level) level = v.level;
    int maxKbps = v.maxKbps;
    // A chosen rate above the smallest fitting level's lifts the level, within the row.
    const int wantedKbps = std::min(out.VideoBitrate > 0 ? out.VideoBitrate / 1000 : 0, maxKbps);
    static constexpr int kLevels[] = {10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52};
    for (int l : kLevels)
        if (l >= level && l <= v.level && H264LevelMaxKbps(l, v.profile) >= wantedKbps) {
            level = l;
            break;
        }
    maxKbps = std::min(maxKbps, H264LevelMaxKbps(level, v.profile));
    const int bufKbit = std::min(H264LevelCpbKbit(level, v.profile), 2 * maxKbps);
    if (out.VideoBitrate <= 0 || out.VideoBitrate > maxKbps * 1000) out.VideoBitrate = maxKbps * 1000 * 3 / 4;
    out.VideoMaxRate = maxKbps * 1000;
    out.VideoBufferSize = bufKbit * 1000;

    AddLine(out.ExtOptions, "profile=" + std::string(H264ProfileName(v.profile)));
    AddLine(out.ExtOptions, "level=" + std::to_string(level));
    const bool baseline = v.profile == TH264Profile::Baseline;
    if (baseline || !v.bFrames) AddLine(out.ExtOptions, "bf=0");
    // Baseline players of the pocket generation decode with one reference picture.
    const int refs = baseline ? 1 : std::min(3, H264MaxRefs(level, W, H));
    AddLine(out.ExtOptions, "refs=" + std::to_string(refs));
}

// The colour tags of what the output holds: the source's, or what players assume for untagged
// pictures of its size (BT.709 from 720 lines, BT.601 below).
void ColourTags(const TSourceFacts& src, bool toneMapped, TOutputOptions& out) {
    int primaries = src.ColorPrimaries, transfer = src.ColorTransfer, matrix = src.ColorSpace;
    if (toneMapped) {
        primaries = AVCOL_PRI_BT709, transfer = AVCOL_TRC_BT709, matrix = AVCOL_SPC_BT709;
    } else {
        const bool hd = src.Height >= 720 || src.Width >= 1280;
        const bool pal = src.Height == 576 || src.Height == 288;
        if (primaries == AVCOL_PRI_UNSPECIFIED || primaries <= 0)
            primaries = hd ? AVCOL_PRI_BT709 : pal ? AVCOL_PRI_BT470BG : AVCOL_PRI_SMPTE170M;
        if (transfer == AVCOL_TRC_UNSPECIFIED || transfer <= 0) transfer = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
        if (matrix == AVCOL_SPC_UNSPECIFIED || matrix == AVCOL_SPC_RGB || matrix < 0)
            matrix = hd ? AVCOL_SPC_BT709 : pal ? AVCOL_SPC_BT470BG : AVCOL_SPC_SMPTE170M;
    }
    AddLine(out.ExtOptions, "color_primaries=" + std::to_string(primaries));
    AddLine(out.ExtOptions, "color_trc=" + std::to_string(transfer));
    AddLine(out.ExtOptions, "colorspace=" + std::to_string(matrix));
}

}  // namespace

void DisplaySize(const TSourceFacts& src, int& width, int& height) {
    width = src.Width;
    height = src.Height;
    if (src.SarNum > 0 && src.SarDen > 0 && src.SarNum != src.SarDen && width > 0)
        width = Even(static_cast<double>(width) * src.SarNum / src.SarDen);
}

void FitInto(int dw, int dh, int maxW, int maxH, int& width, int& height) {
    if (dw <= 0 || dh <= 0 || maxW <= 0 || maxH <= 0) return;
    if (dw <= maxW && dh <= maxH) {
        width = Even(dw);
        height = Even(dh);
        return;
    }
    const double scale = std::min(static_cast<double>(maxW) / dw, static_cast<double>(maxH) / dh);
    width = std::min(Even(dw * scale), maxW / 2 * 2);
    height = std::min(Even(dh * scale), maxH / 2 * 2);
}

void ApplySizeCeiling(const TFormatTarget& target, const TSourceFacts& src, bool sizeIsCeiling, bool asSource,
                      int& W, int& H) {
    if (W <= 0 || H <= 0) return;
    int dw = 0, dh = 0;
    DisplaySize(src, dw, dh);
    if (sizeIsCeiling && !asSource && dw > 0 && dh > 0) FitInto(dw, dh, W, H, W, H);
    const TVideoTarget& v = target.video;
    if (v.maxWidth <= 0 || (W <= v.maxWidth && H <= v.maxHeight)) return;
    // Too large for the device: the picture as shown, scaled down into the ceiling.
    if (asSource && dw > 0 && dh > 0)
        FitInto(dw, dh, v.maxWidth, v.maxHeight, W, H);
    else
        FitInto(W, H, v.maxWidth, v.maxHeight, W, H);
}

double EncodedFrameRate(const TOutputOptions& out, const TSourceFacts& src) {
    if (!out.FrameRate.empty()) {
        double r = 0;
        if (std::sscanf(out.FrameRate.c_str(), "%lf", &r) == 1 && r > 0) return r;
    }
    return src.FrameRate;
}

std::string TargetPixelFormat(const TFormatTarget& target, int sourcePixelFormat) {
    const std::string_view list = target.video.pixelFormats;
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(sourcePixelFormat));
    if (name && ListHas(list, name)) return name;
    if (BitDepth(sourcePixelFormat) > 8 && ListHas(list, "yuv420p10le")) return "yuv420p10le";
    if (Is422(sourcePixelFormat) && ListHas(list, "yuvj422p")) return "yuvj422p";
    return FirstOf(list);
}

std::string ToneMapChain(int transfer) {
    const char* tin = transfer == AVCOL_TRC_ARIB_STD_B67 ? "arib-std-b67" : "smpte2084";
    return std::string("zscale=tin=") + tin +
           ":pin=bt2020:min=bt2020nc:rin=tv:t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
           "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p";
}

std::string MeetVideoTarget(const TFormatTarget& target, const TSourceFacts& src, int W, int H, TOutputOptions& out) {
    const TVideoTarget& v = target.video;
    if (v.codecs.empty() || out.DisableVideo) return {};

    const double fps = EncodedFrameRate(out, src);
    if (v.maxFps > 0 && fps > v.maxFps + 0.01) out.FrameRate = std::to_string(v.maxFps);
    const double encodedFps = std::min(fps, static_cast<double>(v.maxFps > 0 ? v.maxFps : fps));
    if (v.maxKbps > 0 && out.VideoBitrate > v.maxKbps * 1000) out.VideoBitrate = v.maxKbps * 1000;

    if (IsH264Encoder(out.VideoCodec) && v.profile != TH264Profile::None) {
        H264Settings(v, W, H, encodedFps, out);
    } else {
        if (!v.bFrames && (out.VideoCodec == "mpeg4" || out.VideoCodec == "libxvid")) AddLine(out.ExtOptions, "bf=0");
        // The device's ceiling as a one-second buffer: the encoders' own rate control overshoots
        // short clips by half. Disc targets and DV bring their own; today's encoders need none.
        if (v.maxKbps > 0 && out.TargetType == 0 && out.VideoMaxRate <= 0 && out.VideoCodec != "dvvideo" && !v.hdr) {
            out.VideoMaxRate = v.maxKbps * 1000;
            out.VideoBufferSize = v.maxKbps * 1000;
        }
    }

    // DV's pixel format belongs to its profile, which the engine picks from the picture size.
    if (out.VideoCodec == "dvvideo") return {};
    const std::string pixelFormat = src.PixelFormat >= 0 ? TargetPixelFormat(target, src.PixelFormat) : FirstOf(v.pixelFormats);
    AddLine(out.ExtOptions, "pix_fmt=" + pixelFormat);

    const bool hdrSource = IsHdrTransfer(src.ColorTransfer);
    const bool keepHdr = hdrSource && v.hdr && BitDepth(av_get_pix_fmt(pixelFormat.c_str())) > 8;
    const bool toneMap = hdrSource && !keepHdr;
    ColourTags(src, toneMap, out);
    if (keepHdr || toneMap) AddLine(out.ExtOptions, "color_range=tv");
    if (keepHdr && out.VideoCodec == "libx265") X265HdrParams(src.Hdr, out.ExtOptions);
    return toneMap ? ToneMapChain(src.ColorTransfer) : std::string();
}
