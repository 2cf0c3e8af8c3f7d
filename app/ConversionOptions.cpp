// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConversionOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#include <string_view>

#include "app/AppText.h"
#include "app/ConversionOptionsTarget.h"
#include "app/FormatCatalogue.h"
#include "app/FormatTargets.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/ParameterLists.h"
#include "engine/options/Presets.h"
#include "probe/AVProbe.h"
#include "probe/VideoSampler.h"

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavformat/avformat.h>
}

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A decimal or whole number in the C notation, independent of the process locale.
std::optional<double> NumberOf(std::string_view text) {
    if (!IsFloatText(text)) return std::nullopt;
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<int> WholeOf(std::string_view text) {
    if (!IsIntegerText(text)) return std::nullopt;
    return IntegerOfText(text);
}

// value * 1000 as an engine bit rate; nothing for 0 or less, the int range's top for more.
std::optional<int> KiloToBits(double kilo) {
    double bits = kilo * 1000.0;
    if (!(bits > 0)) return std::nullopt;
    if (bits >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(std::trunc(bits));
}

int Even(long long x) { return static_cast<int>((x / 2) * 2); }
int EvenTrunc(long double x) { return Even(static_cast<long long>(std::trunc(x))); }

std::string SizeText(int w, int h, char sep) { return std::to_string(w) + sep + std::to_string(h); }

bool IsAsSource(const std::string& s) { return s == kAsSource; }

bool IsKnownVideoCodec(const std::string& v) {
    static constexpr std::string_view kCodecs[] = {
        "mpeg4", "libxvid", "mpeg1video", "mpeg2video", "msmpeg4", "msmpeg4v1", "msmpeg4v2",
        "huffyuv", "dvvideo", "rawvideo", "h263p", "h263", "rv10", "rv20", "ljpeg", "mjpeg",
        "svq1", "zlib", "wmv1", "wmv2", "libx264", "libx265", "libsvtav1", "libvpx-vp9"};
    return std::find(std::begin(kCodecs), std::end(kCodecs), v) != std::end(kCodecs);
}

// The speed of the encoders of today's formats: the best pictures that still come at half real
// time or faster for 1080p30 on a two-core desktop (bench/today_codecs_bench.sh measures them).
// Each is a set of the encoder's own options, given to the engine as option lines.
struct TEncoderSpeed {
    std::string_view codec;
    std::string_view lines;
};
constexpr TEncoderSpeed kTodaysEncoderSpeeds[] = {
    {"libx265", "preset=superfast\nx265-params=log-level=error"},
    {"libsvtav1", "preset=10"},
    {"libvpx-vp9", "deadline=realtime\ncpu-used=6\nrow-mt=1"},
};
// H.264 in today's formats: a speed of the built-in table rather than a device's settings.
constexpr const char* kTodaysH264Preset = "libx264-veryfast";

bool IsNamedContainer(const std::string& lower) {
    static constexpr std::string_view kContainers[] = {"ipod", "3gp", "3g2", "avi", "psp",
                                                       "mov",  "vcd", "flv", "mpegts", "vob"};
    return std::find(std::begin(kContainers), std::end(kContainers), lower) != std::end(kContainers);
}

int VolumeOf(const std::string& text) {
    auto v = WholeOf(text);
    if (!v) throw EConvertError("'" + text + "' is not a valid integer value");
    return *v;
}

// Channels and sample rate: a whole number above 0, not "as source".
std::optional<int> PositiveWhole(const std::string& text) {
    if (IsAsSource(text)) return std::nullopt;
    auto v = WholeOf(text);
    if (!v || *v <= 0) return std::nullopt;
    return v;
}

std::optional<int> AudioBitRateOf(const std::string& text) {
    if (IsAsSource(text)) return std::nullopt;
    auto v = NumberOf(text);
    if (!v) return std::nullopt;
    return KiloToBits(*v);
}

void AppendLine(std::string& lines, const std::string& line) {
    if (!lines.empty()) lines += "\n";
    lines += line;
}

// AMR-NB codes 8 kHz mono speech only, and its encoder names no rates for the engine to choose
// from; the phone formats' rate and channel lists are there for their AAC choice.
void KeepAmrNarrowBand(TOutputOptions& out) {
    if (out.AudioCodec != "libopencore_amrnb") return;
    out.AudioSampleRate = 8000;
    out.AudioChannels = 1;
}

void BuildAudioOnly(TOutputOptions& out, TInputOptions& in, const TIniStore& settings, const std::string& section) {
    out.AudioCodec = settings.ReadString(section, "paraAudioEncoder", "libfaac");
    if (auto v = PositiveWhole(settings.ReadString(section, "paraChannel", "2"))) out.AudioChannels = *v;
    if (auto v = PositiveWhole(settings.ReadString(section, "paraSampleRate", "44100"))) out.AudioSampleRate = *v;
    if (auto v = AudioBitRateOf(settings.ReadString(section, "paraAudioBitRate", "128"))) out.AudioBitrate = *v;
    std::string volume = settings.ReadString(section, "paraVolume", "3");
    if (volume != "256") out.AudioVolume = VolumeOf(volume);
    KeepAmrNarrowBand(out);
    AppendLine(in.ExtOptions, "vn=1");
    out.DisableVideo = true;
    out.DisableSubtitle = true;
}

void BuildAudio(TOutputOptions& out, const TIniStore& settings, const std::string& section) {
    std::string encoder = settings.ReadString(section, "paraAudioEncoder", "");
    if (encoder == "libamr_nb") encoder = "libopencore_amrnb";
    if (TrimBlanks(encoder).empty()) {
        out.AudioCodec.clear();
        out.DisableAudio = true;
    } else {
        out.AudioCodec = encoder;
    }
    if (auto v = PositiveWhole(settings.ReadString(section, "paraChannel", "2"))) out.AudioChannels = *v;
    std::string volume = settings.ReadString(section, "paraVolume", "3");
    if (volume != "256") out.AudioVolume = VolumeOf(volume);
    if (auto v = PositiveWhole(settings.ReadString(section, "paraSampleRate", "44100"))) out.AudioSampleRate = *v;
    if (auto v = AudioBitRateOf(settings.ReadString(section, "paraAudioBitRate", "128"))) out.AudioBitrate = *v;
    KeepAmrNarrowBand(out);
}

void SetDiscTarget(TOutputOptions& out, const std::string& format, const TIniStore& settings,
                   const std::string& section) {
    auto wideWhen = [&](const char* size) {
        return settings.ReadString(section, "paraVideoSize", "null") == size ? "16:9" : "4:3";
    };
    if (format == "ntsc-dvd") {
        out.TargetType = 3, out.TargetNorm = 2, out.FrameAspectRatio = wideWhen("720x480");
    } else if (format == "pal-dvd") {
        out.TargetType = 3, out.TargetNorm = 1, out.FrameAspectRatio = wideWhen("720x576");
    } else if (format == "ntsc-vcd") {
        out.TargetType = 1, out.TargetNorm = 2, out.FrameAspectRatio = "4:3";
    } else if (format == "pal-vcd") {
        out.TargetType = 1, out.TargetNorm = 1, out.FrameAspectRatio = "4:3";
    } else if (format == "ntsc-svcd") {
        out.TargetType = 2, out.TargetNorm = 2, out.FrameAspectRatio = "4:3";
    } else if (format == "pal-svcd") {
        out.TargetType = 2, out.TargetNorm = 1, out.FrameAspectRatio = "4:3";
    }
}

// MPEG-2 brings the DVD target, whose rate ceiling is below the bit rates of HD formats; the
// encoder refuses to open when the bit rate is above the ceiling. A higher chosen rate lifts the
// ceiling and the buffer in the DVD's own proportions.
void LiftDvdRateCeiling(TOutputOptions& out) {
    if (out.VideoBitrate <= kDvdMaxRate || out.VideoMaxRate > 0) return;
    const long long maxRate = std::min<long long>(INT_MAX, out.VideoBitrate * 3LL / 2);
    out.VideoMaxRate = static_cast<int>(maxRate);
    out.VideoBufferSize = static_cast<int>(maxRate * kDvdBufferSize / kDvdMaxRate);
}

// Target size from the stored frame-size text; may ask whether to use 320x240 instead. True when
// the size is the source's.
bool TargetSize(const std::string& storedSize, const std::string& videoCodec, const TSourceFacts& src,
                IUserPrompt& prompt, int& W, int& H) {
    std::string S = storedSize;
    size_t x = S.find('x');
    if (!IsAsSource(S) && x != std::string::npos && x > 0 && x + 1 < S.size()) {
        // A number that cannot be a size is taken as missing: the source's value stands in.
        auto w = WholeOf(std::string_view(S).substr(0, x));
        auto h = WholeOf(std::string_view(S).substr(x + 1));
        W = (w && *w > 0) ? *w : src.Width;
        H = (h && *h > 0) ? *h : src.Height;
        if (Lower(videoCodec) == "h263" &&
            std::string_view("704x576,352x288,176x144,160x120,128x96").find(S) == std::string_view::npos) {
            if (W > 352) {
                W = 704, H = 576;
            } else if (W > 176) {
                W = 352, H = 288;
            }
        }
        return false;
    }
    if (!IsAsSource(S)) {
        if (prompt.AskYesNo(AppText("ConversionOptions", kCaptionWarning),
                            AppText("ConversionOptions", kMsgVideoSizeQuestion))) {
            W = 320, H = 240;
            return false;
        }
    }
    W = src.Width;
    H = src.Height;
    return true;
}

void CheckCropLeavesPicture(const TlvFilesRecord& job, const TSourceFacts& src) {
    if (src.Width - job.CropLeft - job.CropRight <= 0 || src.Height - job.CropTop - job.CropBottom <= 0)
        throw EConvertError(
            FillIn(AppText("ConversionOptions",
                           "The crop margins of \"%1\" leave no picture. Set a smaller crop for this file."),
                   {job.SourceFile}));
}

// The source's display aspect, exact ("16:9" for 720x480 with pixels of 32:27).
std::string ShownAspect(const TSourceFacts& src) {
    long long w = src.Width, h = src.Height;
    if (src.SarNum > 0 && src.SarDen > 0) w *= src.SarNum, h *= src.SarDen;
    const long long g = std::gcd(w, h);
    return g > 0 ? std::to_string(w / g) + ":" + std::to_string(h / g) : SizeText(src.Width, src.Height, ':');
}

// Frame size, aspect, crop and the zoom's filters for a W x H target (W, H not positive: the
// source's size is kept). Sizes start from the source as shown, so an anamorphic picture keeps
// its proportions; a picture kept at its stored size keeps its display aspect.
std::string ApplyZoom(const TlvFilesRecord& job, const TSourceFacts& src, int W, int H, bool asSource,
                      TOutputOptions& out) {
    const bool sizeKnown = W > 0 && H > 0;
    int Dw = src.Width, Dh = src.Height;
    DisplaySize(src, Dw, Dh);
    const bool keepStored = asSource && W == src.Width && H == src.Height;
    const bool anamorphic = src.SarNum > 0 && src.SarDen > 0 && src.SarNum != src.SarDen;
    const std::string shown = keepStored && anamorphic ? ShownAspect(src) : SizeText(W, H, ':');
    // Shown pixels per stored pixel across.
    const long double widen = src.Width > 0 ? static_cast<long double>(Dw) / src.Width : 1.0L;
    std::string chain;
    if (job.Zoom == "full") {
        if (job.AnyCrop()) {
            out.CropTop = job.CropTop;
            out.CropBottom = job.CropBottom;
            out.CropLeft = job.CropLeft;
            out.CropRight = job.CropRight;
        }
        if (sizeKnown) {
            out.FrameSize = SizeText(W, H, 'x');
            out.FrameAspectRatio = shown;
        }
    } else if (job.Zoom == "lbox" && sizeKnown) {
        const TPads p = keepStored ? TPads{} : LetterboxPads(Dw, Dh, W, H);
        const int Wi = W - p.Left - p.Right, Hi = H - p.Top - p.Bottom;
        const std::string pad = "pad=" + std::to_string(W) + ":" + std::to_string(H) + ":" +
                                std::to_string(p.Left) + ":" + std::to_string(p.Top);
        out.FrameAspectRatio = keepStored && anamorphic ? shown : SizeText(Wi, Hi, ':');
        if (job.AnyCrop()) {
            CheckCropLeavesPicture(job, src);
            // Named crop options: the filter's positional order is width first, not x first.
            chain = "crop=w=" + std::to_string(src.Width - job.CropLeft - job.CropRight) +
                    ":h=" + std::to_string(src.Height - job.CropTop - job.CropBottom) +
                    ":x=" + std::to_string(job.CropLeft) + ":y=" + std::to_string(job.CropTop) + ",scale=" +
                    std::to_string(Wi) + ":" + std::to_string(Hi) + "," + pad;
        } else {
            out.FrameSize = SizeText(Wi, Hi, 'x');
            chain = pad;
        }
    } else if (job.Zoom == "pan" && sizeKnown) {
        out.FrameSize = SizeText(W, H, 'x');
        out.FrameAspectRatio = SizeText(W, H, ':');
        // Cut the sides (or top and bottom) so the visible picture becomes 4:3 as shown.
        const long double visW = src.Width - job.CropLeft - job.CropRight;
        const long double visH = src.Height - job.CropTop - job.CropBottom;
        if (visW > 0 && visH > 0) {
            constexpr long double kFourThirds = 4.0L / 3.0L;
            const long double proportion = visW * widen / visH;
            if (proportion > kFourThirds) {
                const int amount = EvenTrunc((visW - visH * kFourThirds / widen) / 2 + job.CropLeft);
                out.CropLeft = out.CropRight = amount;
            } else if (proportion < kFourThirds) {
                const int amount = EvenTrunc((visH - visW * widen / kFourThirds) / 2 + job.CropTop);
                out.CropTop = out.CropBottom = amount;
            }
        }
    } else if (job.Zoom == "center" && sizeKnown) {
        // The picture at the target size, centred on a canvas rounded up to whole 16-pixel
        // blocks, so block-based encoders get aligned sizes and nothing is cut off.
        out.FrameSize = SizeText(W, H, 'x');
        out.FrameAspectRatio = SizeText(W, H, ':');
        const int PW = (W + 15) / 16 * 16, PH = (H + 15) / 16 * 16;
        chain = "pad=" + std::to_string(PW) + ":" + std::to_string(PH) + ":" + std::to_string(Even((PW - W) / 2)) +
                ":" + std::to_string(Even((PH - H) / 2)) + ":black";
    }
    return chain;
}

// The container the engine writes and the streams it makes for the output.
TOutputLayout OutputLayoutOf(const TlvFilesRecord& job, const TOutputOptions& out, const TSourceFacts& src,
                             const std::string& extension) {
    TOutputLayout layout;
    static constexpr const char* kTargets[] = {nullptr, "vcd", "svcd", "dvd"};
    const AVOutputFormat* format = nullptr;
    if (out.TargetType >= 1 && out.TargetType <= 3) format = av_guess_format(kTargets[out.TargetType], nullptr, nullptr);
    if (!format && !out.FileFormat.empty()) format = av_guess_format(Lower(out.FileFormat).c_str(), nullptr, nullptr);
    if (!format) format = av_guess_format(nullptr, ("x." + extension).c_str(), nullptr);
    if (!format) return layout;
    layout.Container = format->name;
    layout.SourceTimeUs = src.StartUs + std::max<int64_t>(job.TrimStart, 0);
    const bool sound = std::any_of(src.Tracks.begin(), src.Tracks.end(), [](const TSourceTrack& t) { return t.Kind == 'a'; });
    layout.Video = !out.DisableVideo && src.HasVideo && (format->video_codec != AV_CODEC_ID_NONE || !out.VideoCodec.empty());
    layout.Audio = !out.DisableAudio && sound && (format->audio_codec != AV_CODEC_ID_NONE || !out.AudioCodec.empty());
    return layout;
}

// The job's sound and subtitle choice as options; the burn filter is for the picture chain.
TTrackPlan ApplyTracks(const TlvFilesRecord& job, const TSourceFacts& src, const std::string& extension,
                       TOutputOptions& out) {
    const bool chosen = !job.AudioTracks.empty() || !job.Subtitles.empty() || !job.SubtitleFile.empty();
    if (src.Tracks.empty() && !chosen) return {};
    TTrackPlan plan = PlanTracks(job, src.Tracks, OutputLayoutOf(job, out, src, extension));
    for (const std::string& line : plan.OutputLines) AppendLine(out.ExtOptions, line);
    const bool subtitles =
        std::any_of(src.Tracks.begin(), src.Tracks.end(), [](const TSourceTrack& t) { return t.Kind == 's'; });
    if (plan.DisableSubtitle && subtitles) out.DisableSubtitle = true;
    if (!plan.SubtitleCodec.empty()) out.SubtitleCodec = plan.SubtitleCodec;
    if (!plan.SubtitleLanguage.empty()) out.SubtitleLanguage = plan.SubtitleLanguage;
    return plan;
}

// A burned subtitle is drawn into the decoded pictures before the effects and the watermark (which
// lie over it), inside the part the crop keeps (so it is never cut off).
void ApplyBurn(const TTrackPlan& plan, const TlvFilesRecord& job, const TSourceFacts& src, TOutputOptions& out) {
    if (plan.BurnFilter.empty() && plan.BurnStream < 0) return;
    if (plan.BurnStream >= 0) AppendLine(out.ExtOptions, "burnsub=" + std::to_string(plan.BurnStream));
    else AppendLine(out.ExtOptions, "burnvf=" + plan.BurnFilter);
    // The crop is the engine's (full, pan) or the letterbox chain's (the job's margins).
    int top = std::max(out.CropTop, 0), bottom = std::max(out.CropBottom, 0);
    int left = std::max(out.CropLeft, 0), right = std::max(out.CropRight, 0);
    if (top + bottom + left + right == 0 && job.Zoom == "lbox" && job.AnyCrop()) {
        top = job.CropTop;
        bottom = job.CropBottom;
        left = job.CropLeft;
        right = job.CropRight;
    }
    const int width = src.Width - left - right, height = src.Height - top - bottom;
    if (top + bottom + left + right > 0 && width > 0 && height > 0)
        AppendLine(out.ExtOptions, "burnarea=" + std::to_string(left) + ":" + std::to_string(top) + ":" +
                                       std::to_string(width) + ":" + std::to_string(height));
}

}  // namespace

TPads LetterboxPads(int Sw, int Sh, int W, int H) {
    TPads p;
    if (Sw <= 0 || Sh <= 0 || W <= 0 || H <= 0) return p;
    const long double sw = Sw, sh = Sh, w = W, h = H;
    auto vertical = [&](long double scale) {  // bars above and below
        int inner = EvenTrunc(sh / scale);
        p.Top = p.Bottom = ((H - inner) / 4) * 2;
    };
    auto horizontal = [&](long double scale) {  // bars left and right
        int inner = EvenTrunc(sw / scale);
        p.Left = p.Right = ((W - inner) / 4) * 2;
    };
    // The four cases in order; a later match overwrites an earlier one.
    if (Sw >= W && H >= Sh) {
        p = {};
        vertical(sw / w);
    }
    if (W >= Sw && Sh >= H) {
        p = {};
        horizontal(sh / h);
    }
    const long double a = sw / w, b = sh / h;
    if (W >= Sw && H >= Sh) {
        p = {};
        if (a > b) {
            vertical(a);
        } else if (a < b) {
            horizontal(b);
        } else {
            vertical(a);
            horizontal(b);
        }
    }
    if (Sw >= W && Sh >= H) {
        p = {};
        if (a > b) {
            vertical(a);
        } else {
            horizontal(b);
        }
    }
    return p;
}

TSourceFacts SourceFactsOf(TCustomAVProbe& probe) {
    TSourceFacts f;
    f.Tracks = SourceTracksOf(probe.Context());
    const AVFormatContext* context = probe.Context();
    if (context && context->start_time != AV_NOPTS_VALUE) f.StartUs = context->start_time;
    f.HasVideo = probe.VideoStreamCount() > 0;
    if (f.HasVideo) {
        TVideoStreamInfo v = probe.VideoStreamInfo(-1);
        f.Width = v.Width;
        f.Height = v.Height;
        f.VideoBitRate = v.BitRate;
        // A stream that does not say its field order is judged by its first pictures.
        f.Interlaced = v.FieldOrder == AV_FIELD_UNKNOWN ? FirstPicturesInterlaced(probe.FileName())
                                                        : v.FieldOrder > AV_FIELD_PROGRESSIVE;
        f.PixelFormat = v.PixelFormat;
        // The ratio as shown (turned pictures turn it too).
        if (v.DisplayAspectRatio > 0 && v.Width > 0 && v.Height > 0) {
            const AVRational sar = av_d2q(static_cast<double>(v.DisplayAspectRatio) * v.Height / v.Width, 1000);
            f.SarNum = sar.num;
            f.SarDen = sar.den;
        }
        const AVFormatContext* ctx = probe.Context();
        const int index = probe.FirstVideoStream();
        // A cover picture's rate is its stream's clock, not a picture rate.
        const bool cover = ctx && index >= 0 && index < static_cast<int>(ctx->nb_streams) &&
                           (ctx->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC);
        if (!cover && v.FrameRateNum > 0 && v.FrameRateDen > 0)
            f.FrameRate = static_cast<double>(v.FrameRateNum) / v.FrameRateDen;
        if (ctx && index >= 0 && index < static_cast<int>(ctx->nb_streams)) {
            const AVCodecParameters* par = ctx->streams[index]->codecpar;
            f.ColorPrimaries = par->color_primaries;
            f.ColorTransfer = par->color_trc;
            f.ColorSpace = par->color_space;
            if (f.ColorTransfer == AVCOL_TRC_SMPTE2084 || f.ColorTransfer == AVCOL_TRC_ARIB_STD_B67) {
                f.Hdr = HdrMetadataOfStream(ctx->streams[index]);
                // Phones and encoders often say it in the pictures only.
                if (!f.Hdr.hasMastering || !f.Hdr.hasLightLevel) f.Hdr = HdrMetadataOfFile(probe.FileName());
            }
        }
    }
    return f;
}

void BuildConversionOptions(const TlvFilesRecord& job, int code, TOutputOptions& out, TCustomAVProbe& probe,
                            TInputOptions& in, const TIniStore& formatFile, const TIniStore& settings,
                            IUserPrompt& prompt) {
    BuildConversionOptions(job, code, out, SourceFactsOf(probe), in, formatFile, settings, prompt);
}

void BuildConversionOptions(const TlvFilesRecord& job, int code, TOutputOptions& out, const TSourceFacts& src,
                            TInputOptions& in, const TIniStore& formatFile, const TIniStore& settings,
                            IUserPrompt& prompt, TTrackPlan* tracks) {
    const std::string section = FormatSection(code);
    const std::string extension = formatFile.ReadString(section, "FileExt", "mp4");
    TTrackPlan plan;
    const std::string format = formatFile.ReadString(section, "Format", "null");
    const std::string formatLower = Lower(format);

    SetDiscTarget(out, formatLower, settings, section);

    const std::string videoEncoder = settings.ReadString(section, "paraVideoEncoder", "");
    if (TrimBlanks(videoEncoder).empty()) {
        BuildAudioOnly(out, in, settings, section);
        plan = ApplyTracks(job, src, extension, out);
        if (tracks) *tracks = std::move(plan);
        return;
    }
    if (IsKnownVideoCodec(videoEncoder)) {
        out.VideoCodec = videoEncoder;
        if (videoEncoder == "mpeg2video") out.TargetType = 3;
    }
    if (videoEncoder == "libx264" && code / 100 == kTodaysFormatsCategory) {
        out.VideoPreset = kTodaysH264Preset;
    } else if (videoEncoder == "libx264") {
        if (formatLower == "psp") {
            out.VideoPreset = "libx264-psp";
        } else if (formatLower == "ipod") {
            out.VideoPreset = "libx264-ipod";
        } else if (formatLower == "ps3") {
            out.VideoPreset = "libx264-ps3";
        } else {
            out.VideoPreset = "libx264-mp4";
        }
    }

    for (const TEncoderSpeed& speed : kTodaysEncoderSpeeds)
        if (videoEncoder == speed.codec) AppendLine(out.ExtOptions, std::string(speed.lines));

    std::string chain;
    if (!src.HasVideo) {
        // The DVD target is a picture format: its preset would tell the norm by a picture rate
        // the source lacks, and replace the format's container.
        out.DisableVideo = true;
        out.TargetType = 0;
    } else {
        const std::string bitRate = settings.ReadString(section, "paraVideoBitRate", "512");
        auto whole = IsAsSource(bitRate) ? std::nullopt : WholeOf(bitRate);
        if (whole) {
            if (auto bits = KiloToBits(*whole)) out.VideoBitrate = *bits;
        } else if (src.VideoBitRate > 0) {
            out.VideoBitrate = src.VideoBitRate;
        }
        if (out.TargetType == 3) LiftDvdRateCeiling(out);

        const std::string frameRate = settings.ReadString(section, "paraFrameRate", "29.97");
        if (!IsAsSource(frameRate)) {
            auto rate = NumberOf(frameRate);
            if (rate && *rate > 0) out.FrameRate = frameRate;
        }
        // A disc target tells its norm by the source's picture rate; a source without one (a
        // cover picture) takes the norm of the rate the format gives it.
        if (out.TargetType != 0 && out.TargetNorm == 0 && src.FrameRate <= 0) {
            const auto rate = NumberOf(out.FrameRate);
            out.TargetNorm = rate && (std::lround(*rate) == 25 || std::lround(*rate) == 50) ? 1 : 2;
        }

        if (IsNamedContainer(formatLower)) out.FileFormat = format;

        int W = -1, H = -1;
        const bool asSource =
            TargetSize(settings.ReadString(section, "paraVideoSize", "null"), out.VideoCodec, src, prompt, W, H);
        const TFormatTarget* target = FormatTargetOf(code);
        if (target) ApplySizeCeiling(*target, src, code / 100 == kTodaysFormatsCategory, asSource, W, H);

        for (int* crop : {&out.CropTop, &out.CropBottom, &out.CropLeft, &out.CropRight})
            if (*crop == -1) *crop = 0;

        BuildAudio(out, settings, section);
        plan = ApplyTracks(job, src, extension, out);
        chain = ApplyZoom(job, src, W, H, asSource, out);
        ApplyBurn(plan, job, src, out);
        if (target) {
            const std::string before = MeetVideoTarget(*target, src, W > 0 ? W : src.Width, H > 0 ? H : src.Height, out);
            if (!before.empty()) chain = chain.empty() ? before : before + "," + chain;
        }
    }

    // DV keeps its fields: the format is interlaced itself.
    if (src.HasVideo && src.Interlaced && out.VideoCodec != "dvvideo" &&
        settings.ReadInteger(kSettingsSection, kKeyAutoDeinterlace, 1) != 0)
        chain = chain.empty() ? std::string(kDeinterlaceFilter) : std::string(kDeinterlaceFilter) + "," + chain;

    if (!chain.empty()) {
        if (!out.VideoFilters.empty()) out.VideoFilters += ",";
        out.VideoFilters += chain;
    }

    if (!src.HasVideo) {
        BuildAudio(out, settings, section);
        plan = ApplyTracks(job, src, extension, out);
    }
    if (tracks) *tracks = std::move(plan);
}
