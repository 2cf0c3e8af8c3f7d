// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConvertJobOptions.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <tuple>
#include <vector>

#include "app/ParameterLists.h"
#include "app/TrackChoice.h"
#include "probe/BlackBars.h"

namespace {

// Splits text at each comma, keeping empty pieces: "a,,b" gives "a", "", "b", and an empty text
// gives no parts at all.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(part);
    // std::getline yields nothing after a final comma, so the empty last piece is added here:
    // "1,2," then gives three parts and fails a two-part check instead of passing as "1,2".
    if (!text.empty() && text.back() == ',') parts.emplace_back();
    return parts;
}

// Accepts text only when it is integer text whose value lies within low and high inclusive; value
// is written only on success, so a failed check leaves the caller's variable as it was.
bool WholeIn(const std::string& text, int32_t low, int32_t high, int32_t& value) {
    if (!IsIntegerText(text)) return false;
    const int v = IntegerOfText(text);
    if (v < low || v > high) return false;
    value = v;
    return true;
}

// Fills error with the option's allowed range and returns false, so a failing branch in Parse can
// return its result directly.
bool RangeError(const std::string& name, int32_t low, int32_t high, std::string& error) {
    error = name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
}

// Reads non-negative seconds, fractions allowed, into microseconds; strtod must consume the whole
// text, so "5s" and "" fail, and "inf" or "nan" fail the finiteness check.
bool Seconds(const std::string& text, int64_t& us) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // A day is far beyond any source; the cap keeps the microsecond count in range.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds < 0 || seconds > 86400.0)
        return false;
    // Rounded to the nearest microsecond: "1.5" gives 1500000, and "0.0000004" gives 0.
    us = std::llround(seconds * 1e6);
    return true;
}

// "X,Y", both whole numbers >= 0.
bool Position(const std::string& text, std::pair<int32_t, int32_t>& pos) {
    // Both parts must lie within 0 to 100000; "10,20" sets (10, 20), while "10" or "10,20,30" fail
    // on the part count.
    const auto parts = SplitCommas(text);
    return parts.size() == 2 && WholeIn(parts[0], 0, 100000, pos.first) && WholeIn(parts[1], 0, 100000, pos.second);
}

// A colour as stored (0x00BBGGRR, decimal or 0x hex) or as "#RRGGBB".
bool Colour(const std::string& text, uint32_t& colour) {
    // The #RRGGBB form: exactly six characters after '#', and every one of them must be read as
    // hex.
    if (text.size() == 7 && text[0] == '#') {
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
        if (end != text.c_str() + 7) return false;
        // Swaps red and blue into the stored 0x00BBGGRR order: "#FF8000" gives rgb 0xFF8000 and
        // colour 0x0080FF.
        colour = static_cast<uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
        return true;
    }
    // A leading sign is refused up front, since strtoul would accept one and negate the value.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the text choose: a "0x" prefix reads as hex, a leading 0 as octal, anything else
    // as decimal; the value must fit in 24 bits.
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || end != text.c_str() + text.size() || value > 0xFFFFFF) return false;
    colour = static_cast<uint32_t>(value);
    return true;
}

bool Font(const std::string& text, TWaterFont& font, std::string& error) {
    // The general message is set first so that each early false below carries it; only an unknown
    // style replaces it, and success clears it.
    error = "--font needs FACE,SIZE,COLOR[,bold,italic,underline,strikeout] with a size from 1 to 1000 and a "
            "colour as 0xBBGGRR or #RRGGBB";
    const auto parts = SplitCommas(text);
    if (parts.size() < 3 || parts[0].empty()) return false;
    TWaterFont f;
    f.Name = parts[0];
    if (!WholeIn(parts[1], 1, 1000, f.Size) || !Colour(parts[2], f.Color)) return false;
    for (size_t i = 3; i < parts.size(); ++i) {
        if (parts[i] == "bold") f.Bold = true;
        else if (parts[i] == "italic") f.Italic = true;
        else if (parts[i] == "underline") f.Underline = true;
        else if (parts[i] == "strikeout") f.StrikeOut = true;
        else {
            error = "--font: unknown style \"" + parts[i] + "\" (bold, italic, underline or strikeout)";
            return false;
        }
    }
    // font is written only after every part has passed, so a rejected value leaves the caller's
    // font unchanged; a style word given twice is harmless.
    font = f;
    error.clear();
    return true;
}

// The option names that Takes accepts; each needs its own branch in Parse, which otherwise reports
// the name as unknown.
constexpr std::array kNames = {"--trim-start", "--trim-length", "--zoom",  "--crop",     "--brightness",
                               "--contrast",   "--saturation",  "--exposure", "--text",  "--font",
                               "--text-pos",   "--image",       "--image-pos", "--alpha", "--blend",
                               "--audio",      "--subtitles",   "--subtitle-file"};

}  // namespace

bool TConvertJobOptions::Takes(const std::string& name) {
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

// Validates one value and then stores it; a later value of the same option replaces an earlier
// one, except --audio, whose values accumulate. Every branch checks before storing, so a false
// return leaves the options as they were.
bool TConvertJobOptions::Parse(const std::string& name, const std::string& value, std::string& error) {
    int64_t us = 0;
    int32_t n = 0;
    std::pair<int32_t, int32_t> pos;
    if (name == "--trim-start" || name == "--trim-length") {
        // Only --trim-length refuses zero, and that includes values that round to 0 microseconds,
        // such as "0.0000001"; --trim-start accepts 0.
        if (!Seconds(value, us) || (name == "--trim-length" && us == 0)) {
            error = name + " needs seconds (" + (name == "--trim-start" ? "0" : "more than 0") + " up to 86400)";
            return false;
        }
        (name == "--trim-start" ? trimStartUs : trimLengthUs) = us;
    } else if (name == "--zoom") {
        if (value != "full" && value != "lbox" && value != "pan" && value != "center") {
            error = "--zoom needs full, lbox, pan or center";
            return false;
        }
        zoom = value;
    } else if (name == "--crop" && value == "auto") {
        // Automatic and explicit margins exclude each other: each branch clears the other, so
        // whichever comes last on the command line wins.
        cropAuto = true;
        crop.reset();
    } else if (name == "--crop") {
        const auto parts = SplitCommas(value);
        TCrop c;
        if (parts.size() != 4 || !WholeIn(parts[0], 0, 100000, c.top) || !WholeIn(parts[1], 0, 100000, c.bottom) ||
            !WholeIn(parts[2], 0, 100000, c.left) || !WholeIn(parts[3], 0, 100000, c.right)) {
            error = "--crop needs T,B,L,R: four whole numbers of 0 or more, or auto";
            return false;
        }
        // Margins are kept even, as the crop dialog keeps them, so 4:2:0 pictures crop cleanly.
        for (int32_t* m : {&c.top, &c.bottom, &c.left, &c.right}) *m &= ~1;
        crop = c;
        cropAuto = false;
    } else if (name == "--brightness" || name == "--saturation") {
        if (!WholeIn(value, 0, 512, n)) return RangeError(name, 0, 512, error);
        (name == "--brightness" ? brightness : saturation) = n;
    } else if (name == "--contrast") {
        if (!WholeIn(value, -100, 100, n)) return RangeError(name, -100, 100, error);
        contrast = n;
    } else if (name == "--exposure") {
        if (!WholeIn(value, -255, 512, n)) return RangeError(name, -255, 512, error);
        exposure = n;
    } else if (name == "--alpha") {
        if (!WholeIn(value, 0, 255, n)) return RangeError(name, 0, 255, error);
        alpha = n;
    } else if (name == "--blend") {
        if (!WholeIn(value, 1, 2, n)) return RangeError(name, 1, 2, error);
        blend = n;
    } else if (name == "--audio") {
        if (!ValidAudioSpec(value)) {
            error = "--audio needs a stream number, a language code (eng, deu, fr ...) or all";
            return false;
        }
        // Each --audio adds its spec to the list: "--audio eng --audio 2" leaves "eng,2".
        audio += (audio.empty() ? "" : ",") + value;
    } else if (name == "--subtitles") {
        if (!ValidSubtitleSpec(value)) {
            error = "--subtitles needs none, keep, burn, or burn: with a stream number or a language code";
            return false;
        }
        subtitles = value;
    } else if (name == "--subtitle-file") {
        if (value.empty()) {
            error = "--subtitle-file needs a file";
            return false;
        }
        subtitleFile = value;
    } else if (name == "--text") {
        // Any text is accepted, including an empty one, which NeedsFonts treats as no watermark.
        text = value;
    } else if (name == "--image") {
        image = value;
    } else if (name == "--font") {
        TWaterFont f;
        if (!Font(value, f, error)) return false;
        font = f;
    } else if (name == "--text-pos" || name == "--image-pos") {
        if (!Position(value, pos)) {
            error = name + " needs X,Y: two whole numbers of 0 or more";
            return false;
        }
        (name == "--text-pos" ? textPos : imagePos) = pos;
    } else {
        error = "unknown option " + name;
        return false;
    }
    return true;
}

// Copies only the options that were given, so any field the user did not name keeps the record's
// own value; the options are not changed, so the same object can be applied to each record of a
// run.
void TConvertJobOptions::ApplyTo(TlvFilesRecord& r) const {
    if (trimStartUs) r.TrimStart = *trimStartUs;
    if (trimLengthUs) r.TrimLength = *trimLengthUs;
    if (crop) {
        r.CropTop = crop->top;
        r.CropBottom = crop->bottom;
        r.CropLeft = crop->left;
        r.CropRight = crop->right;
    }
    if (cropAuto) {
        // Black bars are detected for each record from its own source file, so files of one run
        // can get different crops, and every record costs a read of its file.
        const TBlackBarsResult found = DetectBlackBars(r.SourceFile);
        r.CropTop = found.Bars.Top;
        r.CropBottom = found.Bars.Bottom;
        r.CropLeft = found.Bars.Left;
        r.CropRight = found.Bars.Right;
    }
    if (brightness) r.Brightness = *brightness;
    if (contrast) r.Contrast = *contrast;
    if (saturation) r.Saturation = *saturation;
    if (exposure) r.Exposure = *exposure;
    if (text) r.WaterText = *text;
    if (font) r.WaterFont = *font;
    // std::tie assigns the pair's two numbers to the record's X and Y fields.
    if (textPos) std::tie(r.TextX, r.TextY) = *textPos;
    if (image) r.ImageFile = *image;
    if (imagePos) std::tie(r.ImageX, r.ImageY) = *imagePos;
    if (alpha) r.ImageAlpha = *alpha;
    if (blend) r.ImageBlendStyle = *blend;
    if (!audio.empty()) r.AudioTracks = audio;
    if (subtitles) r.Subtitles = *subtitles;
    if (subtitleFile) r.SubtitleFile = *subtitleFile;
}
