// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormatSettingsChoices.h"

#include "app/FormatCatalogue.h"
#include "app/IniStore.h"

namespace {

// The nine list boxes with their keys: list key in the format file, position key, value key and
// the value shown when the stored position is below 0 (empty: the box is a plain list).
struct TDialogBox {
    // A pointer to a member of the panel, so one table serves any panel object through panel.*box.
    TParameterBox TParameterPanel::*box;
    const char* listKey;
    const char* positionKey;
    const char* valueKey;
    const char* valueDefault;
    // Handed to LoadList unchanged when this box's list is built.
    bool emptyListIsNull;
};

// In the order loading reads the lists.
constexpr TDialogBox kBoxes[] = {
    {&TParameterPanel::cmbVideoSize, "VideoSize", "iVideoSize", "paraVideoSize", "320x240", false},
    {&TParameterPanel::cmbVideoBitRate, "VideoBitRate", "iVideoBitRate", "paraVideoBitRate", "800", false},
    {&TParameterPanel::cmbFrameRate, "FrameRate", "iFrameRate", "paraFrameRate", "25", false},
    {&TParameterPanel::cmbVideoEncoder, "VideoEncoder", "iVideoEncoder", nullptr, nullptr, true},
    {&TParameterPanel::cmbAudioBitRate, "AudioBitRate", "iAudioBitRate", "paraAudioBitRate", "96", true},
    {&TParameterPanel::cmbSamplerate, "SampleRate", "iSampleRate", "paraSampleRate", "44100", true},
    {&TParameterPanel::cmbAudioEncoder, "AudioEncoder", "iAudioEncoder", nullptr, nullptr, true},
    {&TParameterPanel::cmbChannel, "Channel", "iChannel", nullptr, nullptr, true},
    {&TParameterPanel::cmbVolume, "Volume", "iVolume", nullptr, nullptr, true},
};

// The positions in the order Ok writes them.
TParameterBox TParameterPanel::*const kPositionOrder[] = {
    &TParameterPanel::cmbVideoSize,  &TParameterPanel::cmbVideoBitRate, &TParameterPanel::cmbFrameRate,
    &TParameterPanel::cmbVideoEncoder, &TParameterPanel::cmbSamplerate, &TParameterPanel::cmbAudioBitRate,
    &TParameterPanel::cmbChannel,    &TParameterPanel::cmbVolume,       &TParameterPanel::cmbAudioEncoder};

// Linear look-up in kBoxes that gives "" for a box missing from it. Each of the nine boxes in
// kPositionOrder is in kBoxes, so StoreDialogChoices always gets a real key.
const char* PositionKeyOf(TParameterBox TParameterPanel::*box) {
    for (const TDialogBox& b : kBoxes)
        if (b.box == box) return b.positionKey;
    return "";
}

// Indexed by the zoom box's position (0 to 3); StoreDialogChoices writes nothing for a position
// outside that range.
constexpr const char* kDialogZoomValues[] = {"full", "lbox", "pan", "center"};

// Both flags are set together, so a disabled box also shows grey text and an enabled one never
// does.
void SetGroup(std::initializer_list<TParameterBox*> boxes, bool enabled) {
    for (TParameterBox* b : boxes) {
        b->enabled = enabled;
        b->greyText = !enabled;
    }
}

// The lists, then restore(box) for each of the nine, the zoom, and the group enabling.
template <typename Restore>
void Fill(TParameterPanel& panel, const TIniStore& formatFile, const TIniStore& settings, int code, Restore restore) {
    // All nine lists are built before any choice is restored, because Select and SetText act on
    // the items now in each box.
    for (const TDialogBox& b : kBoxes) LoadList(panel.*b.box, formatFile, code, b.listKey, b.emptyListIsNull);
    const std::string section = FormatSection(code);
    for (const TDialogBox& b : kBoxes) {
        TParameterBox& box = panel.*b.box;
        // A missing position key reads as 0, the first item. The restore callback decides whether
        // a negative position shows a stored text.
        restore(box, b, settings.ReadInteger(section, b.positionKey, 0));
        box.dropDownCount = box.Count();
    }
    // The zoom box keeps its items; a value without a position ("center") selects nothing.
    panel.cmbZoom.Select(ZoomPosition(settings.ReadString(section, "paraZoom", "full")));
    // The video boxes and the zoom are enabled only when the format's video encoder list has
    // items, so a sound-only format greys them all out. The sound boxes follow the audio encoder
    // list in the same way.
    SetGroup({&panel.cmbVideoSize, &panel.cmbVideoEncoder, &panel.cmbVideoBitRate, &panel.cmbFrameRate, &panel.cmbZoom},
             panel.cmbVideoEncoder.Count() > 0);
    SetGroup({&panel.cmbSamplerate, &panel.cmbAudioEncoder, &panel.cmbChannel, &panel.cmbAudioBitRate, &panel.cmbVolume},
             panel.cmbAudioEncoder.Count() > 0);
}

}  // namespace

void LoadDialogFormat(TParameterPanel& panel, const TIniStore& formatFile, const TIniStore& settings, int code) {
    const std::string section = FormatSection(code);
    // A position below 0 on a box with a value key shows the stored text, or its default; for
    // example, iVideoSize = -1 with no paraVideoSize shows "320x240". Boxes without a value key
    // (encoders, channel, volume) always go through Select, even for a negative position.
    Fill(panel, formatFile, settings, code, [&](TParameterBox& box, const TDialogBox& b, int position) {
        if (position < 0 && b.valueKey) box.SetText(settings.ReadString(section, b.valueKey, b.valueDefault));
        else box.Select(position);
    });
}

void ReloadDialogFormat(TParameterPanel& panel, const TIniStore& formatFile, const TIniStore& settings, int code) {
    // Position only: a stored -1 is not replaced by the stored text, unlike in LoadDialogFormat.
    Fill(panel, formatFile, settings, code,
         [](TParameterBox& box, const TDialogBox&, int position) { box.Select(position); });
}

void SelectDialogDefaults(TParameterPanel& panel, const TIniStore& formatFile, int code) {
    const std::string section = FormatSection(code);
    // The default positions come from the format file's section (0 when a key is missing). The
    // lists already in the boxes are reused as they are.
    for (const TDialogBox& b : kBoxes) (panel.*b.box).Select(formatFile.ReadInteger(section, b.positionKey, 0));
    panel.cmbZoom.Select(0);
}

bool CheckDialogBoxes(TParameterPanel& panel, IUserPrompt& prompt) {
    if (panel.cmbVideoSize.enabled) {
        TParameterBox& size = panel.cmbVideoSize;
        // The text is copied before validation, which may rewrite the box. When the check passes
        // but the text changed, Ok stops so the corrected size is seen first. When the check
        // fails, only an "as source" spelling still lets Ok go on.
        const std::string typed = size.text;
        // A corrected size is shown first; "as source" goes on in its one spelling.
        const bool ok = ValidateFrameSizeBox(size, prompt, DialogVideoEncoder(panel))
                            ? size.text == typed
                            : CheckFrameSizeText(typed).kind == TFrameSizeCheck::fkAsSource;
        if (!ok) return false;
    }
    // The sample rate has no name for its message and no ceiling (infinity). The audio bit-rate
    // ceiling depends on the encoder the dialog currently shows.
    const struct {
        TParameterBox& box;
        TNumberRule rule;
        const char* message;
        const char* what;
        double maxKbps;
    } numbers[] = {
        {panel.cmbVideoBitRate, nrInteger, kMsgVideoBitRateInvalid, kVideoBitRateName, MaxVideoBitRateKbps()},
        {panel.cmbSamplerate, nrInteger, kMsgSampleRateInvalid, nullptr, std::numeric_limits<double>::infinity()},
        {panel.cmbAudioBitRate, nrDecimal, kMsgAudioBitRateInvalid, kAudioBitRateName,
         MaxAudioBitRateKbps(DialogAudioEncoder(panel))}};
    // Checked in order: video bit rate, sample rate, audio bit rate. Disabled boxes are skipped,
    // and the first failure returns at once, so at most one message is shown.
    for (const auto& n : numbers)
        if (n.box.enabled && !ValidateNumberBox(n.box, n.rule, n.message, prompt, n.what, n.maxKbps)) return false;
    return true;
}

std::string DialogVideoEncoder(const TParameterPanel& panel) {
    // VideoEncoderValue maps the shown item text to the stored encoder name; a text it does not
    // know gives "".
    return VideoEncoderValue(panel.cmbVideoEncoder.text).value_or("");
}

std::string DialogAudioEncoder(const TParameterPanel& panel) {
    return AudioEncoderValue(panel.cmbAudioEncoder.text).value_or("");
}

void StoreDialogChoices(const TParameterPanel& panel, const std::string& name, int code, const TIniStore& formatFile,
                        TIniStore& settings, IUserPrompt& prompt) {
    const std::string section = FormatSection(code);
    settings.WriteString(section, "Description", name);
    // The positions are written in kPositionOrder, not in loading order; the sample rate comes
    // before the audio bit rate and the audio encoder comes last. An itemIndex of -1 is stored for
    // a typed text that matches no item.
    for (TParameterBox TParameterPanel::*box : kPositionOrder)
        settings.WriteInteger(section, PositionKeyOf(box), (panel.*box).itemIndex);
    settings.WriteString(section, "paraVideoSize", panel.cmbVideoSize.text);
    settings.WriteString(section, "paraVideoBitRate", panel.cmbVideoBitRate.text);
    settings.WriteString(section, "paraFrameRate", panel.cmbFrameRate.text);
    const int zoom = panel.cmbZoom.itemIndex;
    // Without a selection (-1) or beyond the four known values, the stored zoom is left as it was.
    if (zoom >= 0 && zoom < 4) settings.WriteString(section, "paraZoom", kDialogZoomValues[zoom]);
    if (const std::optional<std::string> encoder = VideoEncoderValue(panel.cmbVideoEncoder.text)) {
        settings.WriteString(section, "paraVideoEncoder", *encoder);
        // Only for libx264, and only after the encoder itself is written, the H.264 extras are
        // copied through a TParameterRules for this format.
        if (*encoder == "libx264") TParameterRules(formatFile, settings, prompt, code).CopyH264Extras();
    }
    settings.WriteString(section, "paraSampleRate", panel.cmbSamplerate.text);
    settings.WriteString(section, "paraAudioBitRate", panel.cmbAudioBitRate.text);
    // A channel text that maps to no stored value writes nothing, and the old value remains.
    if (const std::optional<std::string> channel = ChannelValue(panel.cmbChannel.text))
        settings.WriteString(section, "paraChannel", *channel);
    // An empty box (a stored position outside the list) is no item to convert.
    if (!panel.cmbVolume.text.empty())
        if (const std::optional<std::string> volume = VolumeValue(panel.cmbVolume.text))
            settings.WriteString(section, "paraVolume", *volume);
    // Written last, so anything thrown by an earlier write or conversion leaves the audio encoder
    // unwritten.
    if (const std::optional<std::string> encoder = AudioEncoderValue(panel.cmbAudioEncoder.text))
        settings.WriteString(section, "paraAudioEncoder", *encoder);
}
