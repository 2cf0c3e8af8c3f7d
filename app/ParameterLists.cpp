// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ParameterLists.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "app/AppText.h"
#include "app/FormatCatalogue.h"
#include "app/IniStore.h"
#include "FormatTable.h"

namespace {

// Works on a copy and lowers one byte at a time; the cast to unsigned char keeps bytes above 127
// from reaching std::tolower as negative values. Only single bytes change, so multi-byte UTF-8
// letters stay as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The size test comes first, so texts of different lengths are never copied or lowered. For
// example, "Mono" and "mono" match, while "mono" and "mono " do not.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) { return a.size() == b.size() && Lower(a) == Lower(b); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading blanks and an optional sign; returns the position after them.
size_t SkipBlanksAndSign(std::string_view t, size_t i) {
    while (i < t.size() && t[i] == ' ') ++i;
    // Steps over spaces only, not tabs, and over at most one sign, so "+-5" leaves the '-' for the
    // caller to reject.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    return i;
}

// Parses a whole-number text (IsIntegerText rules); nothing when it is not one.
std::optional<int> ParseInteger(std::string_view t) {
    // The text must be the whole number: "  -12" gives -12, but "12 " gives nothing because the
    // trailing blank is not a digit.
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // An empty text, only blanks, or a lone sign has no digits and gives nothing.
    if (i == t.size()) return std::nullopt;
    // The sum is kept in 64 bits so that 2147483648 can be read before the sign is applied;
    // negated, it becomes INT_MIN.
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) return std::nullopt;
        value = value * 10 + (t[i] - '0');
        // Stops as soon as the sum passes INT_MAX + 1, so no length of digit string can overflow
        // int64_t. "2147483648" passes this test and then fails the range test below unless it is
        // negative.
        if (value > int64_t{INT_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Only the positive 2147483648 is caught here. Every other value out of range has already left
    // the loop.
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// One row maps the text a list item shows to the text written into the settings.
struct TMapRow {
    const char* item;
    const char* stored;
};

// Item texts as the format file offers them (compared in lower case) to engine names.
constexpr TMapRow kVideoEncoders[] = {
    {"mpeg-4", "mpeg4"},         {"3gp", "3gp"},           {"3g2", "3g2"},
    {"xvid", "libxvid"},         {"mov", "mov"},           {"wmv1", "wmv1"},
    {"wmv2", "wmv2"},            {"wmv3", "wmv3"},         {"flv", "flv"},
    {"swf", "swf"},              {"msmpeg4", "msmpeg4"},   {"msmpeg4v1", "msmpeg4v1"},
    {"msmpeg4v2", "msmpeg4v2"},  {"h264", "libx264"},      {"mpeg1video", "mpeg1video"},
    {"mpeg2video", "mpeg2video"}, {"h263", "h263"},        {"h263p", "h263p"},
    {"rawvideo", "rawvideo"},    {"rv10", "rv10"},         {"rv20", "rv20"},
    {"dvvideo", "dvvideo"},      {"huffyuv", "huffyuv"},   {"ljpeg", "ljpeg"},
    {"mjpeg", "mjpeg"},          {"svq1", "svq1"},         {"zlib", "zlib"},
    {"h.265", "libx265"},        {"av1", "libsvtav1"},     {"vp9", "libvpx-vp9"},
};

// Lookups compare the lowered item exactly against these texts. So each row's item must be written
// in lower case and must match blanks too: "pcm_mulaw " is found only with its trailing blank.
constexpr TMapRow kAudioEncoders[] = {
    {"mp3", "libmp3lame"},
    {"ogg", "vorbis"},
    {"mp2", "mp2"},
    {"aac", "libfaac"},
    {"ac-3", "ac3"},
    {"flac", "libflac"},
    {"amr_nb", "libopencore_amrnb"},
    {"pcm_s16", "pcm_s16le"},
    {"pcm_u16", "pcm_u16le"},
    {"pcm_alaw", "pcm_alaw"},
    {"pcm_mulaw ", "pcm_mulaw"},
    // The same item as a settings reader that trims its values hands it over: without this row
    // the box would show mu-law while the conversion kept the previous encoder.
    {"pcm_mulaw", "pcm_mulaw"},
    {"adpcm_ms", "adpcm_ms"},
    {"adpcm_ima_wav", "adpcm_ima_wav"},
    {"wma1", "wmav1"},
    {"wma2", "wmav2"},
    {"opus", "libopus"},
};

// Every encoder item a format's list offers has its row above: without one the item would be
// shown but its choice never stored.
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Only the item side is lowered, matching what Lower does before LookUp. It is constexpr, unlike
// std::tolower, so the static_asserts below can call it at compile time.
constexpr bool SameLowered(std::string_view item, std::string_view rowItem) {
    if (item.size() != rowItem.size()) return false;
    for (size_t i = 0; i < item.size(); ++i)
        if (LowerAscii(item[i]) != rowItem[i]) return false;
    return true;
}
// Checks each item against all rows and returns false at the first item no row matches. The cost
// is N times M comparisons, paid only when compiling.
template <size_t N, size_t M>
constexpr bool EveryItemHasARow(const char* const (&items)[N], const TMapRow (&rows)[M]) {
    for (const char* item : items) {
        bool found = false;
        for (const TMapRow& row : rows) found = found || SameLowered(item, row.item);
        if (!found) return false;
    }
    return true;
}
// The build fails when the format table gains an encoder item without a row here, instead of the
// item silently storing nothing.
static_assert(EveryItemHasARow(formattable::kVideoEncoderItems, kVideoEncoders),
              "a video encoder item of the format table has no row in kVideoEncoders");
static_assert(EveryItemHasARow(formattable::kAudioEncoderItems, kAudioEncoders),
              "an audio encoder item of the format table has no row in kAudioEncoders");

// The item texts are shown translated (context "ParameterItems"); the stored text stays English.
constexpr TMapRow kChannels[] = {
    {QT_TRANSLATE_NOOP("ParameterItems", "as source"), "as source"},
    {QT_TRANSLATE_NOOP("ParameterItems", "mono 1 channel"), "1"},
    {QT_TRANSLATE_NOOP("ParameterItems", "stereo 2 channels"), "2"},
};

// Pairs the percentage a volume item shows with the engine's volume value.
struct TVolumeRow {
    int percent;
    const char* engineVolume;
};
// The engine value is the percentage times 256 / 100: 100 gives 256 and 150 gives 384. A
// percentage missing from the table stores nothing.
constexpr TVolumeRow kVolumes[] = {
    {25, "64"},   {50, "128"},  {75, "192"},  {100, "256"}, {125, "320"}, {150, "384"},
    {175, "448"}, {200, "512"}, {250, "640"}, {300, "768"}, {350, "896"}, {400, "1024"},
};

// The comparison is exact and case-sensitive. The encoder lookups lower the key beforehand;
// channel texts are compared as given.
template <size_t N>
std::optional<std::string> LookUp(const TMapRow (&table)[N], std::string_view key) {
    for (const TMapRow& row : table)
        if (key == row.item) return std::string(row.stored);
    return std::nullopt;
}

// The list keys in the order loading reads them. The last six treat an empty value as "null".
enum TListKey { lkVideoSize, lkVideoBitRate, lkFrameRate, lkVideoEncoder, lkAudioBitRate, lkSampleRate,
                // LoadListKey passes key >= lkVideoEncoder as the empty-is-null flag, so
                // reordering these values changes which lists treat an empty value as absent.
                lkAudioEncoder, lkChannel, lkVolume };
// Indexed by TListKey values, so this array must stay in the enum's order and have one entry per
// value.
constexpr const char* kListKeys[] = {"VideoSize", "VideoBitRate", "FrameRate", "VideoEncoder", "AudioBitRate",
                                     "SampleRate", "AudioEncoder", "Channel", "Volume"};

// The return after the switch is reached only by a value outside the enum.
TParameterBox& BoxOf(TParameterPanel& p, TListKey key) {
    switch (key) {
        case lkVideoSize: return p.cmbVideoSize;
        case lkVideoBitRate: return p.cmbVideoBitRate;
        case lkFrameRate: return p.cmbFrameRate;
        case lkVideoEncoder: return p.cmbVideoEncoder;
        case lkAudioBitRate: return p.cmbAudioBitRate;
        case lkSampleRate: return p.cmbSamplerate;
        case lkAudioEncoder: return p.cmbAudioEncoder;
        case lkChannel: return p.cmbChannel;
        case lkVolume: return p.cmbVolume;
    }
    return p.cmbVideoSize;
}

void LoadListKey(TParameterPanel& panel, const TIniStore& formatFile, int code, TListKey key) {
    // Loads one list by its key name, with the empty-is-null rule decided by the key's position in
    // the enum.
    LoadList(BoxOf(panel, key), formatFile, code, kListKeys[key], key >= lkVideoEncoder);
}

// Sets the enabled state and the grey text together, so a disabled box is always drawn grey and an
// enabled one never is.
void SetGroupEnabled(std::initializer_list<TParameterBox*> boxes, bool enabled) {
    for (TParameterBox* b : boxes) {
        b->enabled = enabled;
        b->greyText = !enabled;
    }
}

// Frame sizes: the libraries take no picture whose (width + 128) x (height + 128) reaches
// INT_MAX / 8, so no square side beyond this; some encoders stop earlier.
constexpr int kLibraryMaxSide = 16254;
// Largest width and height one encoder accepts, keyed by the engine name such as "mpeg4", not by
// the item text.
struct TFrameLimitRow {
    const char* encoder;
    int width, height;
};
// Encoders missing from this table get kLibraryMaxSide for both sides through FrameLimitOf.
constexpr TFrameLimitRow kFrameLimits[] = {
    {"mpeg4", 8190, 8190},      {"mpeg1video", 4094, 4094}, {"mpeg2video", 16382, 16382},
    {"svq1", 4094, 4094},       {"h263p", 2048, 1152},
};

// The match is exact. An unknown or empty encoder name gets the square library limit, 16254 x
// 16254.
TFrameLimitRow FrameLimitOf(std::string_view encoder) {
    for (const TFrameLimitRow& row : kFrameLimits)
        if (encoder == row.encoder) return row;
    return {"", kLibraryMaxSide, kLibraryMaxSide};
}

// The "not a valid value" recovery: position 1 when there is a choice, and the focus back.
void RecoverInvalidBox(TParameterBox& box) {
    // Selects the second item. With one item or none, the box keeps whatever it holds, and only
    // the focus is requested.
    if (box.Count() > 1) box.Select(1);
    box.focusRequested = true;
}

}  // namespace

// ---- TParameterBox ---------------------------------------------------------------------------

void TParameterBox::SetItems(std::vector<std::string> newItems) {
    // Clears the selection and the text together, so no old index can point into the new list.
    items = std::move(newItems);
    itemIndex = -1;
    text.clear();
}

// Any position out of range, including -1, clears both the index and the text. For example,
// Select(5) on three items leaves index -1 and empty text. The restore steps rely on this for
// stored positions that were never checked.
void TParameterBox::Select(int position) {
    if (position >= 0 && position < Count()) {
        itemIndex = position;
        text = items[static_cast<size_t>(position)];
    } else {
        itemIndex = -1;
        text.clear();
    }
}

// The index is found ignoring case, while the typed spelling is kept. "LETTERBOX" selects the
// "Letterbox" item but still shows "LETTERBOX".
void TParameterBox::SetText(std::string newText) {
    text = std::move(newText);
    itemIndex = IndexOf(text);
}

// Returns the first item that matches ignoring case, or -1 when none does.
int TParameterBox::IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextIgnoringCase(items[static_cast<size_t>(i)], s)) return i;
    return -1;
}

TParameterPanel::TParameterPanel() {
    // The texts stay in English here and are marked for translation under the "ParameterItems"
    // context.
    cmbZoom.SetItems({QT_TRANSLATE_NOOP("ParameterItems", "Full screen"),
                      QT_TRANSLATE_NOOP("ParameterItems", "Letterbox"),
                      QT_TRANSLATE_NOOP("ParameterItems", "Pan and Scan")});
    // The drop-down is sized to all three items.
    cmbZoom.dropDownCount = cmbZoom.Count();
}

// ---- Pure rules ------------------------------------------------------------------------------

std::vector<std::string> SplitList(std::string_view value) {
    // Commas split the text and nothing is trimmed. An empty value gives one empty item, "a,,b"
    // gives "a", "" and "b", and a trailing comma adds an empty last item.
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) {
            items.emplace_back(value.substr(start));
            return items;
        }
        items.emplace_back(value.substr(start, comma - start));
        // Continues one past the comma; the last piece is taken when no comma is left.
        start = comma + 1;
    }
}

// Same rules as ParseInteger: " +7" passes, "7 " and "2147483648" fail.
bool IsIntegerText(std::string_view text) { return ParseInteger(text).has_value(); }

// Gives 0 for any text that is not an integer, so a caller cannot tell "0" apart from text that
// failed.
int IntegerOfText(std::string_view text) { return ParseInteger(text).value_or(0); }

// Accepts "1.", ".5", "-2.5e-3" and leading blanks. Rejects ".", "1e", "1e+" and trailing blanks.
bool IsFloatText(std::string_view t) {
    size_t i = SkipBlanksAndSign(t, 0);
    size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    // Digits before and after the point are counted together, so a lone point or sign has none and
    // fails.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++expDigits;
        // An exponent mark needs at least one digit after its optional sign.
        if (expDigits == 0) return false;
    }
    // Anything left over after the number, such as "1.5x", makes the text invalid.
    return i == t.size();
}

// The item is lowered before the exact lookup, so "H264" and "h264" both give "libx264".
std::optional<std::string> VideoEncoderValue(std::string_view itemText) { return LookUp(kVideoEncoders, Lower(itemText)); }

// Also lowers first: "MP3" gives "libmp3lame".
std::optional<std::string> AudioEncoderValue(std::string_view itemText) { return LookUp(kAudioEncoders, Lower(itemText)); }

// Not lowered: the box text must equal a row's item exactly.
std::optional<std::string> ChannelValue(std::string_view itemText) { return LookUp(kChannels, itemText); }

std::optional<std::string> VolumeValue(std::string_view itemText) {
    // The last character is dropped before parsing: "150%" is read as "150" and gives "384". An
    // empty text leaves an empty number.
    const std::string_view number = itemText.substr(0, itemText.empty() ? 0 : itemText.size() - 1);
    const std::optional<int> percent = ParseInteger(number);
    // Text that is not a number throws EConvertError instead of returning nothing. VolumeChange
    // does not catch it, so it reaches VolumeChange's caller.
    if (!percent) throw EConvertError("'" + std::string(number) + "' is not a valid integer value");
    // Zero, negative percentages and values with no row, such as 225, give nothing, and no volume
    // is stored.
    if (*percent <= 0) return std::nullopt;
    for (const TVolumeRow& row : kVolumes)
        if (row.percent == *percent) return std::string(row.engineVolume);
    return std::nullopt;
}

std::optional<std::string> ZoomValue(int position) {
    // Positions outside 0..2 give nothing, including -1 for no selection.
    if (position < 0 || position > 2) return std::nullopt;
    return std::string(kZoomValues[position]);
}

// An unknown value gives -1, which Select turns into no selection. "center" gives 3, which on the
// three-item zoom box also clears the selection.
int ZoomPosition(std::string_view value) {
    if (value == "full") return 0;
    if (value == "lbox") return 1;
    if (value == "pan") return 2;
    if (value == "center") return 3;
    return -1;
}

// The side limits come from FrameLimitOf. For example, h263p takes 1920x1080 because that is
// within 2048x1152, while mpeg2video rejects 4096x2160 because 4096 % 4096 is 0.
bool FrameSizeFits(std::string_view videoEncoder, int width, int height) {
    const TFrameLimitRow limit = FrameLimitOf(videoEncoder);
    if (width > limit.width || height > limit.height) return false;
    // MPEG-2 headers hold the low 12 bits of each side, and a zero there means no size.
    return videoEncoder != "mpeg2video" || (width % 4096 != 0 && height % 4096 != 0);
}

// Integer division gives 2147483, so that value in Kbps times 1000 still fits an int.
double MaxVideoBitRateKbps() { return INT_MAX / 1000; }

double MaxAudioBitRateKbps(std::string_view audioEncoder) {
    // MPEG audio layer II has no bit rate code above 384 Kbps.
    if (audioEncoder == "mp2") return 384;
    return INT_MAX / 1000;
}

// The limit is printed as a whole number. The name of the quantity is translated with the same
// context as the sentence.
std::string BitRateTooLargeMessage(const char* what, double limitKbps) {
    return FillIn(AppText("ParameterLists", "%1 must be at most %2 Kbps."),
                  {AppText("ParameterLists", what), std::to_string(static_cast<long long>(limitKbps))});
}

// The longer MPEG-2 wording also names its multiple-of-4096 rule, because FrameSizeFits applies
// that rule to mpeg2video only.
std::string FrameSizeTooLargeMessage(int width, int height, std::string_view videoEncoder) {
    const TFrameLimitRow limit = FrameLimitOf(videoEncoder);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string most = std::to_string(limit.width) + "x" + std::to_string(limit.height);
    return FillIn(videoEncoder == "mpeg2video"
                      ? AppText("ParameterLists",
                                "Frame Size %1 cannot be encoded: this format's video encoder takes at most %2, "
                                "and no side that is a multiple of 4096.")
                      : AppText("ParameterLists",
                                "Frame Size %1 cannot be encoded: this format's video encoder takes at most %2."),
                  {size, most});
}

// Any text that contains kAsSource after lowering counts as "as source", whatever else it holds.
TFrameSizeCheck CheckFrameSizeText(std::string_view text) {
    TFrameSizeCheck result;
    const std::string lower = Lower(text);
    if (lower.find(kAsSource) != std::string::npos) {
        result.kind = TFrameSizeCheck::fkAsSource;
        return result;
    }
    // Only a lower-case "x" separates; "640X480" is no size.
    const size_t x = text.rfind('x');
    if (x == std::string_view::npos) return result;
    const std::optional<int> w = ParseInteger(text.substr(0, x));
    const std::optional<int> h = ParseInteger(text.substr(x + 1));
    if (!w || !h) return result;
    result.width = *w;
    result.height = *h;
    // Valid needs both sides even and non-zero. 640x480 is valid; 641x480 and 640x0 go on to be
    // corrected.
    if (*w % 2 == 0 && *h % 2 == 0 && *w != 0 && *h != 0) {
        result.kind = TFrameSizeCheck::fkValid;
        return result;
    }
    // Down to even, towards zero; a zero becomes 2.
    auto even = [](int v) {
        // Division truncates toward zero: 641 gives 640, -3 gives -2, and 1 or 0 gives 2. So
        // "641x0" is corrected to 640x2.
        const int e = (v / 2) * 2;
        return e == 0 ? 2 : e;
    };
    result.kind = TFrameSizeCheck::fkCorrected;
    result.width = even(*w);
    result.height = even(*h);
    return result;
}

// Only backspace and the ASCII digits are let through. Any other key is dropped with the "enter a
// number" message.
TKeyVerdict NumericKeyVerdict(char32_t key) {
    if (key == U'\b' || (key >= U'0' && key <= U'9')) return kvAccept;
    return kvDiscardWithMessage;
}

// The first key typed into an empty box is always accepted. After that, only digits, backspace and
// one lower-case "x" are accepted, and other keys are dropped without a message.
TKeyVerdict FrameSizeKeyVerdict(std::string_view currentText, char32_t key) {
    if (currentText.empty()) return kvAccept;
    if (key == U'\b' || (key >= U'0' && key <= U'9')) return kvAccept;
    if (key == U'x' && currentText.find('x') == std::string_view::npos) return kvAccept;
    return kvDiscard;
}

// Returns whether the key stays. A discard with a message shows the message and then falls through
// to the beep.
bool ApplyKeyVerdict(TKeyVerdict verdict, IUserPrompt& prompt) {
    switch (verdict) {
        case kvAccept: return true;
        case kvDiscardWithMessage: prompt.ShowMessage(AppText("ParameterLists", kMsgEnterNumerical)); [[fallthrough]];
        case kvDiscard: prompt.Beep(); return false;
    }
    return false;
}

// ---- Box validation --------------------------------------------------------------------------

bool ValidateFrameSizeBox(TParameterBox& box, IUserPrompt& prompt, std::string_view videoEncoder) {
    // The encoder limit is checked before the switch, with the corrected sizes for a corrected
    // text. So an odd size that rounds to a size too large still gets the size message.
    const TFrameSizeCheck check = CheckFrameSizeText(box.text);
    if ((check.kind == TFrameSizeCheck::fkValid || check.kind == TFrameSizeCheck::fkCorrected) &&
        !FrameSizeFits(videoEncoder, check.width, check.height)) {
        prompt.ShowMessage(FrameSizeTooLargeMessage(check.width, check.height, videoEncoder));
        RecoverInvalidBox(box);
        return false;
    }
    switch (check.kind) {
        case TFrameSizeCheck::fkAsSource:
            // The conversion knows the value in this spelling only.
            box.SetText(kAsSource);
            // Returns false although the text is accepted. CheckVideoSize tests for kAsSource
            // itself, so this value is stored anyway.
            return false;
        case TFrameSizeCheck::fkInvalid:
            prompt.ShowMessage(AppText("ParameterLists", kMsgFrameSizeInvalid));
            RecoverInvalidBox(box);
            return false;
        case TFrameSizeCheck::fkCorrected: {
            // The box takes the even size, and true lets the caller store it. For example,
            // "641x481" becomes "640x480" after the message box.
            const std::string size = std::to_string(check.width) + "x" + std::to_string(check.height);
            prompt.ShowMessageBox(AppText("ParameterLists", kCaptionInputError),
                                  AppText("ParameterLists", kMsgFrameSizeEven) + size);
            box.SetText(size);
            box.focusRequested = true;
            return true;
        }
        case TFrameSizeCheck::fkValid: return true;
    }
    return false;
}

// Only the exact kAsSource text passes without a check, case included. strtod reads the leading
// number, so with the video limit "3000000" fails as too large.
bool ValidateNumberBox(TParameterBox& box, TNumberRule rule, const char* message, IUserPrompt& prompt,
                       const char* what, double maxKbps) {
    if (box.text == kAsSource) return true;
    const bool number = rule == nrInteger ? IsIntegerText(box.text) : IsFloatText(box.text);
    if (!number) {
        prompt.ShowMessage(AppText("ParameterLists", message));
    } else if (std::strtod(box.text.c_str(), nullptr) > maxKbps) {
        prompt.ShowMessage(BitRateTooLargeMessage(what, maxKbps));
    } else {
        return true;
    }
    // Both kinds of failure leave the box on its second item, or as it is when there is no second
    // item.
    RecoverInvalidBox(box);
    return false;
}

// ---- Loading ---------------------------------------------------------------------------------

void LoadList(TParameterBox& box, const TIniStore& formatFile, int code, const char* key, bool emptyIsNull) {
    // A missing key reads as "null", so a missing key and a literal "null" both leave the box
    // empty and disabled.
    const std::string value = formatFile.ReadString(FormatSection(code), key, "null");
    // Clears old items and the selection first, so a disabled box never keeps a previous format's
    // list.
    box.SetItems({});
    const bool absent = value == "null" || (emptyIsNull && value.empty());
    // Without the empty-is-null rule, an empty value becomes a list holding one empty item.
    if (!absent) box.SetItems(SplitList(value));
    box.enabled = !absent;
}

// Lists are loaded before any value is restored, because restoring looks positions and texts up in
// those lists.
void LoadFormat(TParameterPanel& panel, const TIniStore& formatFile, const TIniStore& settings, int code) {
    const std::string section = FormatSection(code);
    for (int k = lkVideoSize; k <= lkVolume; ++k) LoadListKey(panel, formatFile, code, static_cast<TListKey>(k));

    const std::string zoom = settings.ReadString(section, "paraZoom", "full");
    // The stored zoom value defaults to "full". Only "null" or an empty value leaves the zoom box
    // disabled.
    if (zoom != "null" && !zoom.empty()) {
        panel.cmbZoom.SetItems({kZoomItems[0], kZoomItems[1], kZoomItems[2]});
        panel.cmbZoom.Select(ZoomPosition(zoom));
    } else {
        panel.cmbZoom.enabled = false;
    }

    // A value equal to an item (ignoring case) selects it; anything else is shown as typed.
    auto restoreText = [&](TParameterBox& box, const char* key, const char* def) {
        const std::string value = settings.ReadString(section, key, def);
        const int position = box.IndexOf(value);
        if (position >= 0) box.Select(position);
        else box.SetText(value);
        box.dropDownCount = box.Count();
    };
    // Selects a stored position without a range check; Select clears the box for a position
    // outside the list.
    auto restorePosition = [&](TParameterBox& box, const char* key) {
        box.Select(settings.ReadInteger(section, key, 0));
        box.dropDownCount = box.Count();
    };
    restoreText(panel.cmbVideoSize, "paraVideoSize", "320x240");
    restoreText(panel.cmbVideoBitRate, "paraVideoBitRate", "768");
    restorePosition(panel.cmbFrameRate, "iFrameRate");
    restorePosition(panel.cmbVideoEncoder, "iVideoEncoder");
    restoreText(panel.cmbSamplerate, "paraSampleRate", "44100");
    restoreText(panel.cmbAudioBitRate, "paraAudioBitRate", "96");
    restorePosition(panel.cmbChannel, "iChannel");
    restorePosition(panel.cmbVolume, "iVolume");
    restorePosition(panel.cmbAudioEncoder, "iAudioEncoder");

    // Runs last and overwrites each box's enabled state. A group is enabled whenever its encoder
    // list has items, even for boxes LoadList disabled.
    SetGroupEnabled({&panel.cmbVideoSize, &panel.cmbVideoBitRate, &panel.cmbFrameRate, &panel.cmbVideoEncoder,
                     &panel.cmbZoom},
                    panel.cmbVideoEncoder.Count() > 0);
    SetGroupEnabled({&panel.cmbSamplerate, &panel.cmbAudioBitRate, &panel.cmbAudioEncoder, &panel.cmbChannel,
                     &panel.cmbVolume},
                    panel.cmbAudioEncoder.Count() > 0);
}

// ---- Storing rules ---------------------------------------------------------------------------

TParameterRules::TParameterRules(const TIniStore& formatFile, TIniStore& settings, IUserPrompt& prompt, int code)
    : formatFile_(formatFile), settings_(settings), prompt_(prompt), code_(code), section_(FormatSection(code)) {}

// The position is written every time, -1 included. The engine name is written only when the item
// has a row.
void TParameterRules::VideoEncoderChange(const TParameterBox& box) {
    settings_.WriteInteger(section_, "iVideoEncoder", box.itemIndex);
    const std::optional<std::string> value = VideoEncoderValue(box.text);
    if (!value) return;
    settings_.WriteString(section_, "paraVideoEncoder", *value);
    if (*value == "libx264") CopyH264Extras();
}

// Copies x264 extras from the format file's section into the settings. A value that is empty or
// fails its test leaves the earlier setting untouched.
void TParameterRules::CopyH264Extras() {
    auto copyIf = [&](const char* key, auto wanted) {
        const std::string value = formatFile_.ReadString(section_, key, "");
        if (!value.empty() && wanted(value)) settings_.WriteString(section_, key, value);
    };
    const auto positive = [&](const char* key) {
        // These keys are copied only when their integer value is above 0.
        copyIf(key, [&](const std::string&) { return formatFile_.ReadInteger(section_, key, 0) > 0; });
    };
    copyIf("paraBitExact", [](const std::string& v) { return Lower(v) == "true"; });
    positive("paraMaxBitrate");
    positive("paraBufferSize");
    positive("paraLevel");
    positive("paraQscale");
    positive("paraGop");
    // paraCoder is copied for any value of 0 or more, so 0 is kept.
    copyIf("paraCoder", [&](const std::string&) { return formatFile_.ReadInteger(section_, "paraCoder", -1) >= 0; });
}

// The frame rate text is stored as shown, with no mapping.
void TParameterRules::FrameRateChange(const TParameterBox& box) {
    settings_.WriteInteger(section_, "iFrameRate", box.itemIndex);
    settings_.WriteString(section_, "paraFrameRate", box.text);
}

// If the text is invalid and no item is selected, nothing is written and the box shows the stored
// value again, or keeps its text when none is stored. Otherwise the position (-1 for a typed
// value) and the text are written.
void TParameterRules::StoreNumber(TParameterBox& box, bool valid, const char* positionKey, const char* valueKey) {
    if (!valid && box.itemIndex < 0) {
        // No item to put back: the box shows the stored value again.
        box.SetText(settings_.ReadString(section_, valueKey, box.text));
        return;
    }
    settings_.WriteInteger(section_, positionKey, box.itemIndex);
    settings_.WriteString(section_, valueKey, box.text);
}

// The integer check and the video bit rate limit are applied; the result then decides what
// StoreNumber writes.
void TParameterRules::VideoBitRateChange(TParameterBox& box) {
    const bool valid =
        ValidateNumberBox(box, nrInteger, kMsgVideoBitRateInvalid, prompt_, kVideoBitRateName, MaxVideoBitRateKbps());
    StoreNumber(box, valid, "iVideoBitRate", "paraVideoBitRate");
}

// Called without a name or limit, so only the integer check applies.
void TParameterRules::SampleRateChange(TParameterBox& box) {
    const bool valid = ValidateNumberBox(box, nrInteger, kMsgSampleRateInvalid, prompt_);
    StoreNumber(box, valid, "iSampleRate", "paraSampleRate");
}

void TParameterRules::AudioBitRateChange(TParameterBox& box) {
    // The limit depends on the audio encoder already stored, so that encoder must be written
    // first, as Default does.
    const double limit = MaxAudioBitRateKbps(settings_.ReadString(section_, "paraAudioEncoder", ""));
    const bool valid = ValidateNumberBox(box, nrDecimal, kMsgAudioBitRateInvalid, prompt_, kAudioBitRateName, limit);
    StoreNumber(box, valid, "iAudioBitRate", "paraAudioBitRate");
}

// The position is always written; the engine name only for a known item.
void TParameterRules::AudioEncoderChange(const TParameterBox& box) {
    settings_.WriteInteger(section_, "iAudioEncoder", box.itemIndex);
    if (const std::optional<std::string> value = AudioEncoderValue(box.text))
        settings_.WriteString(section_, "paraAudioEncoder", *value);
}

void TParameterRules::ChannelChange(const TParameterBox& box) {
    settings_.WriteInteger(section_, "iChannel", box.itemIndex);
    if (const std::optional<std::string> value = ChannelValue(box.text))
        settings_.WriteString(section_, "paraChannel", *value);
}

// Writes the position before VolumeValue runs, so a text that throws still leaves the new position
// stored.
void TParameterRules::VolumeChange(const TParameterBox& box) {
    settings_.WriteInteger(section_, "iVolume", box.itemIndex);
    if (const std::optional<std::string> value = VolumeValue(box.text))
        settings_.WriteString(section_, "paraVolume", *value);
}

// Only the zoom value is stored, never a position key.
void TParameterRules::ZoomChange(const TParameterBox& box) {
    if (const std::optional<std::string> value = ZoomValue(box.itemIndex))
        settings_.WriteString(section_, "paraZoom", *value);
}

// An item picked from the list is stored without the size check.
void TParameterRules::VideoSizeSelect(const TParameterBox& box) {
    settings_.WriteInteger(section_, "iVideoSize", box.itemIndex);
    settings_.WriteString(section_, "paraVideoSize", box.text);
}

// The encoder is read from the settings, so VideoEncoderChange must have stored it first for the
// right limits to apply.
void TParameterRules::CheckVideoSize(TParameterBox& box) {
    const bool size = ValidateFrameSizeBox(box, prompt_, settings_.ReadString(section_, "paraVideoEncoder", ""));
    // "as source" is stored as it stands; after a message, what the box was put back to.
    const bool asSource = box.text == kAsSource;
    // If the check failed, the text is not kAsSource and no item is selected, the stored size is
    // shown again and nothing is written.
    if (!size && !asSource && box.itemIndex < 0) {
        box.SetText(settings_.ReadString(section_, "paraVideoSize", box.text));
        return;
    }
    // A size that matches no item stores position 0 rather than -1.
    settings_.WriteInteger(section_, "iVideoSize", std::max(box.IndexOf(box.text), 0));
    settings_.WriteString(section_, "paraVideoSize", box.text);
}

// Only four lists are reloaded; the other boxes keep the lists LoadFormat gave them.
void TParameterRules::Default(TParameterPanel& panel) {
    for (TListKey key : {lkVideoSize, lkVideoBitRate, lkAudioBitRate, lkSampleRate})
        LoadListKey(panel, formatFile_, code_, key);
    auto selectDefault = [&](TParameterBox& box, const char* key) {
        // Default positions come from the format file, not from the settings.
        box.Select(formatFile_.ReadInteger(section_, key, 0));
    };
    selectDefault(panel.cmbVideoSize, "iVideoSize");
    selectDefault(panel.cmbVideoBitRate, "iVideoBitRate");
    selectDefault(panel.cmbFrameRate, "iFrameRate");
    selectDefault(panel.cmbVideoEncoder, "iVideoEncoder");
    panel.cmbZoom.Select(0);
    selectDefault(panel.cmbAudioBitRate, "iAudioBitRate");
    selectDefault(panel.cmbSamplerate, "iSampleRate");
    selectDefault(panel.cmbChannel, "iChannel");
    selectDefault(panel.cmbVolume, "iVolume");
    selectDefault(panel.cmbAudioEncoder, "iAudioEncoder");

    // The handlers run in this order so the encoders are stored before CheckVideoSize and
    // AudioBitRateChange read them back.
    VideoEncoderChange(panel.cmbVideoEncoder);
    CheckVideoSize(panel.cmbVideoSize);
    FrameRateChange(panel.cmbFrameRate);
    VideoBitRateChange(panel.cmbVideoBitRate);
    ZoomChange(panel.cmbZoom);
    AudioEncoderChange(panel.cmbAudioEncoder);
    AudioBitRateChange(panel.cmbAudioBitRate);
    SampleRateChange(panel.cmbSamplerate);
    ChannelChange(panel.cmbChannel);
    VolumeChange(panel.cmbVolume);
}

// Fills a panel that is never shown and applies the format file's defaults through the normal
// handlers, which write the settings. Any messages those handlers raise still go through prompt.
void StoreFormatDefaults(const TIniStore& formatFile, TIniStore& settings, IUserPrompt& prompt, int code) {
    TParameterPanel panel;
    LoadFormat(panel, formatFile, settings, code);
    TParameterRules(formatFile, settings, prompt, code).Default(panel);
}
