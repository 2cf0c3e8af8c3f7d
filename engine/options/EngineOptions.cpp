// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/options/EngineOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <set>

#include "engine/task/FFmpegTask.h"

namespace {

// ASCII whitespace only, independent of the locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Lower(std::string s) {
    // Goes through unsigned char, as tolower needs non-negative values for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Names an input text skips: they only mean something for an output.
const std::set<std::string>& OutputOnlyNames() {
    // ApplyInputOptions skips these names.
    static const std::set<std::string> names = {"newvideo", "newaudio", "newsubtitle", "apre",
                                                "vpre",     "spre",     "vfilters",    "vf"};
    return names;
}

// Names an output text leaves to the defaults list and the new-stream lines.
const std::set<std::string>& DeferredOutputNames() {
    // ApplyOutputOptions does not set these from the text. The defaults list and
    // ApplyNewStreamLines set them instead.
    static const std::set<std::string> names = {"newvideo", "newaudio", "newsubtitle", "apre", "vpre",   "spre",
                                                "vfilters", "vf",       "acodec",      "vcodec", "scodec", "s"};
    return names;
}

// Names the defaults list collects from an output text.
bool IsDefaultsName(const std::string& name) {
    // "vfilters" is accepted here and renamed "vf" by the defaults list.
    static const std::set<std::string> names = {"acodec", "vcodec", "scodec", "apre", "vpre",
                                                "spre",   "s",      "vfilters", "vf"};
    return names.count(name) != 0;
}

}  // namespace

std::vector<TOptionLine> ParseExtOptions(const std::string& text) {
    // Only the text as a whole is trimmed. Spaces at the ends of single lines stay.
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;

    std::vector<TOptionLine> lines;
    // Empty lines are dropped. Only the first "=" splits a line, so a value may hold more of them.
    // The name is lowercased, the value is kept as written, and a line with no "=" gets an empty
    // value.
    auto addLine = [&](size_t from, size_t to) {
        if (from == to) return;
        const std::string line = text.substr(from, to - from);
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            lines.push_back({Lower(line), ""});
        else
            lines.push_back({Lower(line.substr(0, eq)), line.substr(eq + 1)});
    };
    // Lines end at CR, LF, CRLF or the literal text "<CRLF>". "VF=scale=640:-1<CRLF>an" gives vf
    // with "scale=640:-1", then an with an empty value.
    static const std::string kSeparator = "<CRLF>";
    size_t lineStart = begin;
    for (size_t i = begin; i < end;) {
        if (text[i] == '\r' || text[i] == '\n') {
            addLine(lineStart, i);
            // CRLF counts as one break, so it makes no empty line.
            i += (text[i] == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
            lineStart = i;
        } else if (text.compare(i, kSeparator.size(), kSeparator) == 0 && i + kSeparator.size() <= end) {
            addLine(lineStart, i);
            i += kSeparator.size();
            lineStart = i;
        } else {
            ++i;
        }
    }
    // The last line needs no break after it.
    addLine(lineStart, end);
    return lines;
}

void ApplyInputOptions(TFFmpeg& task, const TInputOptions& options) {
    for (const TOptionLine& line : ParseExtOptions(options.ExtOptions))
        if (!OutputOnlyNames().count(line.name)) task.SetOption(line.name, line.value);
    if (!options.FileFormat.empty()) task.SetFormat(options.FileFormat);
    if (options.StartTime != kNoTimestamp) task.SetStartTime(options.StartTime);
    if (options.ProgramID >= 0) task.SetProgramId(options.ProgramID);
}

// ---------------------------------------------------------------------------------------------
// Defaults list

TOutputDefaults::TOutputDefaults(const TOutputOptions& o) {
    // Record fields seed the list first, so they win over the text for the same name. Empty fields
    // add nothing.
    const std::pair<const char*, const std::string*> seeds[] = {
        {"acodec", &o.AudioCodec}, {"vcodec", &o.VideoCodec}, {"scodec", &o.SubtitleCodec},
        {"apre", &o.AudioPreset},  {"vpre", &o.VideoPreset},  {"spre", &o.SubtitlePreset},
        {"s", &o.FrameSize},       {"vf", &o.VideoFilters},
    };
    for (const auto& [name, value] : seeds)
        if (!value->empty()) defaults_.push_back({name, *value});
    for (TOptionLine line : ParseExtOptions(o.ExtOptions)) {
        // Lines with an empty value are ignored altogether.
        if (!IsDefaultsName(line.name) || line.value.empty()) continue;
        if (line.name == "vfilters") line.name = "vf";
        // With VideoCodec "mpeg4" and a text line "vcodec=libx264", the default stays mpeg4, and
        // the line waits in pending_ for the first new video stream. Without a record field, the
        // first text line also becomes the default.
        if (Default(line.name).empty()) defaults_.push_back(line);
        pending_.push_back(std::move(line));
    }
}

std::string TOutputDefaults::Default(const std::string& name) const {
    // The first match is returned. Empty means absent, since empty values are never stored.
    for (const TOptionLine& d : defaults_)
        if (d.name == name) return d.value;
    return {};
}

void TOutputDefaults::ApplyDefault(TFFmpeg& task, const std::string& name) const {
    const std::string value = Default(name);
    // An absent default sets nothing.
    if (!value.empty()) task.SetOption(name, value);
}

void TOutputDefaults::Take(TFFmpeg& task, const std::string& name) {
    // Each call uses up the first pending line of that name. With two vcodec lines and three new
    // video streams, the third falls back to the default.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->name != name) continue;
        const TOptionLine line = *it;
        pending_.erase(it);
        task.SetOption(line.name, line.value);
        return;
    }
    ApplyDefault(task, name);
}

std::vector<std::string> TOutputDefaults::Lines() const {
    std::vector<std::string> lines;
    // Defaults come first, with a "def_" prefix, then the lines still pending.
    for (const TOptionLine& d : defaults_) lines.push_back("def_" + d.name + "=" + d.value);
    for (const TOptionLine& p : pending_) lines.push_back(p.name + "=" + p.value);
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Output record

namespace {

const char* TargetKind(int type) {
    // Only 1, 2 and 3 name a target. Any other value gives null, and no target is set.
    switch (type) {
        case 1: return "vcd";
        case 2: return "svcd";
        case 3: return "dvd";
        default: return nullptr;
    }
}

const char* TargetNormName(int norm) {
    // Any other norm stays "auto".
    switch (norm) {
        case 1: return "pal";
        case 2: return "ntsc";
        default: return "auto";
    }
}

void SetIfPositive(TFFmpeg& task, const char* name, int value) {
    if (value > 0) task.SetOption(name, std::to_string(value));
}

void SetIfNotEmpty(TFFmpeg& task, const char* name, const std::string& value) {
    if (!value.empty()) task.SetOption(name, value);
}

}  // namespace

void ApplyOutputOptions(TFFmpeg& task, const TOutputOptions& o, const TOutputDefaults& defaults) {
    if (const char* kind = TargetKind(o.TargetType))
        task.SetTarget(kind, TargetNormName(o.TargetNorm), o.TargetDefaultNorm == 1 ? "pal" : "ntsc");

    // The codec and preset defaults are set before the text's options and the record fields.
    for (const char* name : {"acodec", "vcodec", "scodec"}) defaults.ApplyDefault(task, name);
    for (const char* name : {"apre", "vpre", "spre"}) defaults.ApplyDefault(task, name);

    // Deferred names are left out here, since the defaults and the new-stream lines set them.
    for (const TOptionLine& line : ParseExtOptions(o.ExtOptions))
        if (!DeferredOutputNames().count(line.name)) task.SetOption(line.name, line.value);

    // The record's fields, in the order of the record.
    SetIfNotEmpty(task, "f", o.FileFormat);
    // For these numeric fields, zero or a negative value means unset.
    SetIfPositive(task, "packetsize", o.PacketSize);
    SetIfPositive(task, "muxrate", o.MuxRate);
    task.SetMuxDelay(o.MuxDelay);      // each only when > 0
    task.SetMuxPreload(o.MuxPreload);
    if (o.DisableAudio) task.SetOption("an", "");
    if (o.AudioVolume >= 0) task.SetOption("vol", std::to_string(o.AudioVolume));
    SetIfPositive(task, "ac", o.AudioChannels);
    SetIfPositive(task, "ar", o.AudioSampleRate);
    SetIfPositive(task, "ab", o.AudioBitrate);
    SetIfPositive(task, "abt", o.AudioBitrateTolerance);
    // Languages, both sync methods and isync are always set, even when empty or 0.
    task.SetOption("alang", o.AudioLanguage);
    task.SetOption("async", std::to_string(o.AudioSyncMethod));
    SetIfNotEmpty(task, "atag", o.AudioTag);
    if (o.DisableVideo) task.SetOption("vn", "");
    SetIfNotEmpty(task, "r", o.FrameRate);
    SetIfNotEmpty(task, "aspect", o.FrameAspectRatio);
    SetIfPositive(task, "croptop", o.CropTop);
    SetIfPositive(task, "cropbottom", o.CropBottom);
    SetIfPositive(task, "cropleft", o.CropLeft);
    SetIfPositive(task, "cropright", o.CropRight);
    SetIfPositive(task, "g", o.GroupOfPictures);
    SetIfPositive(task, "vb", o.VideoBitrate);
    SetIfPositive(task, "maxrate", o.VideoMaxRate);
    SetIfPositive(task, "minrate", o.VideoMinRate);
    SetIfPositive(task, "bt", o.VideoBitrateTolerance);
    SetIfPositive(task, "bufsize", o.VideoBufferSize);
    task.SetOption("vsync", std::to_string(o.VideoSyncMethod));
    SetIfNotEmpty(task, "vtag", o.VideoTag);
    task.SetOption("vlang", o.VideoLanguage);
    if (o.DisableSubtitle) task.SetOption("sn", "");
    task.SetOption("slang", o.SubtitleLanguage);
    task.SetOption("isync", o.InputSync ? "1" : "0");
    if (o.CopyTimestamps) task.SetOption("copyts", "");
    task.SetStartTime(o.StartTime);          // each only when set
    task.SetRecordingTime(o.RecordingTime);  // also the expected duration of the task

    const TStreamInfo& m = o.Metadata;
    // A negative timestamp writes no creation time, and 0 stands for now.
    if (m.Timestamp >= 0) task.SetTimestampSeconds(TimestampToUnixSeconds(m.Timestamp));
    if (m.Year > 0) task.AddMetadata("year", std::to_string(m.Year));
    if (m.Track > 0) task.AddMetadata("track", std::to_string(m.Track));
    const std::pair<const char*, const std::string*> texts[] = {
        {"title", &m.Title},     {"author", &m.Author}, {"copyright", &m.Copyright},
        {"comment", &m.Comment}, {"album", &m.Album},   {"genre", &m.Genre},
    };
    // Only non-empty texts are added, in the order listed.
    for (const auto& [key, value] : texts)
        if (!value->empty()) task.AddMetadata(key, *value);

    // The frame size and video filter defaults come last, after every other option of the output.
    defaults.ApplyDefault(task, "s");
    defaults.ApplyDefault(task, "vf");
}

void ApplyNewStreamLines(TFFmpeg& task, const TOutputOptions& options, TOutputDefaults& defaults) {
    // New-stream lines are handled in text order, and all other lines are skipped.
    for (const TOptionLine& line : ParseExtOptions(options.ExtOptions)) {
        if (line.name == "newaudio") {
            // The kind's codec and preset (and for video, the size and filters) are set before the
            // new-stream option itself, so they are in place when it is applied.
            defaults.Take(task, "acodec");
            defaults.Take(task, "apre");
        } else if (line.name == "newvideo") {
            defaults.Take(task, "vcodec");
            defaults.Take(task, "vpre");
            defaults.Take(task, "s");
            defaults.Take(task, "vf");
        } else if (line.name == "newsubtitle") {
            defaults.Take(task, "scodec");
            defaults.Take(task, "spre");
        } else {
            continue;
        }
        task.SetOption(line.name, line.value);
    }
}

int64_t TimestampToUnixSeconds(double localDateTime) {
    // Zero means the current time.
    if (localDateTime == 0) return static_cast<int64_t>(std::time(nullptr));
    // The date-time counts local wall-clock days; mktime finds the UTC instant, summer time included.
    constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 in days since 1899-12-30
    // 25569.5 is noon of 1970-01-01 on the wall clock, 43200 wall seconds. mktime then shifts them
    // by the local zone, with tm_isdst -1 letting it decide on summer time.
    const int64_t wallSeconds = std::llround((localDateTime - kUnixEpochDays) * 86400.0);
    const std::time_t wall = static_cast<std::time_t>(wallSeconds);
    std::tm fields{};
    gmtime_r(&wall, &fields);  // the wall-clock fields, read as they are
    fields.tm_isdst = -1;
    const std::time_t utc = std::mktime(&fields);
    // When mktime fails, the wall seconds are taken as UTC.
    return utc == static_cast<std::time_t>(-1) ? wallSeconds : static_cast<int64_t>(utc);
}
