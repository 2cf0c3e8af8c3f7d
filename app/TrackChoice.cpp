// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrackChoice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/AppText.h"
#include "base/UnicodeProtocol.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace fs = std::filesystem;

namespace {


std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// At most three digits, so std::stoi on a spec that passes cannot overflow; "007" passes and means
// stream 7.
bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Any two or three letters, listed in kLanguages or not: "xx" passes, "english" does not.
bool LanguageCode(std::string_view s) {
    return (s.size() == 2 || s.size() == 3) &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c); });
}

// Two-letter, bibliographic and terminology codes of the languages films come in; the last of
// each row is the one tracks are compared by.
constexpr std::string_view kLanguages[][3] = {
    {"en", "", "eng"},    {"de", "ger", "deu"}, {"fr", "fre", "fra"}, {"es", "", "spa"},   {"it", "", "ita"},
    {"nl", "dut", "nld"}, {"pt", "", "por"},    {"ru", "", "rus"},    {"ja", "", "jpn"},   {"zh", "chi", "zho"},
    {"sv", "", "swe"},    {"da", "", "dan"},    {"no", "", "nor"},    {"fi", "", "fin"},   {"pl", "", "pol"},
    {"cs", "cze", "ces"}, {"el", "gre", "ell"}, {"tr", "", "tur"},    {"ar", "", "ara"},   {"ko", "", "kor"},
    {"hu", "", "hun"},    {"he", "", "heb"},    {"hi", "", "hin"},    {"ro", "rum", "ron"}, {"sk", "slo", "slk"},
    {"uk", "", "ukr"},    {"bg", "", "bul"},    {"hr", "", "hrv"},    {"sr", "", "srp"},   {"sl", "", "slv"},
    {"et", "", "est"},    {"lv", "", "lav"},    {"lt", "", "lit"},    {"is", "ice", "isl"}, {"ca", "", "cat"},
    {"eu", "baq", "eus"}, {"fa", "per", "fas"}, {"th", "", "tha"},    {"vi", "", "vie"},   {"id", "", "ind"},
    {"ms", "may", "msa"}, {"cy", "wel", "cym"}, {"ga", "", "gle"},    {"sq", "alb", "sqi"}, {"mk", "mac", "mkd"},
    {"hy", "arm", "hye"}, {"ka", "geo", "kat"}, {"nb", "", "nob"},    {"nn", "", "nno"},
};

bool IsSubtitleExtension(const std::string& ext) {
    const std::string e = Lower(ext);
    return e == ".srt" || e == ".ass" || e == ".ssa" || e == ".vtt";
}

// An empty language never matches, so untagged tracks are reached only by number or as the
// default; "de" and "GER" match since both become "deu".
bool SameLanguage(const std::string& a, const std::string& b) {
    return !a.empty() && CanonicalLanguage(a) == CanonicalLanguage(b);
}

// Looks up by stream index, not by position in the vector.
const TSourceTrack* TrackByIndex(const std::vector<TSourceTrack>& tracks, int index) {
    for (const TSourceTrack& t : tracks)
        if (t.Index == index) return &t;
    return nullptr;
}

std::vector<const TSourceTrack*> OfKind(const std::vector<TSourceTrack>& tracks, char kind) {
    std::vector<const TSourceTrack*> out;
    for (const TSourceTrack& t : tracks)
        if (t.Kind == kind) out.push_back(&t);
    return out;
}

// "1 (eng), 2 (deu)": what the source offers, for messages.
std::string TrackList(const std::vector<const TSourceTrack*>& tracks) {
    std::string text;
    for (const TSourceTrack* t : tracks) {
        if (!text.empty()) text += ", ";
        text += std::to_string(t->Index);
        if (!t->Language.empty()) text += " (" + t->Language + ")";
    }
    return text.empty() ? AppText("TrackChoice", "none") : text;
}

// Empty parts are dropped and nothing is trimmed: "1,,eng," gives "1" and "eng".
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        const std::string part = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return parts;
}

// Containers that hold one sound track only.
bool HoldsOneSoundTrack(const std::string& container) {
    static constexpr std::string_view kSingle[] = {"mp3", "wav", "flac", "adts", "ac3", "eac3", "amr", "flv",
                                                   "swf", "mp2", "au",  "aiff", "opus", "ogg", "wv", "tta"};
    return std::find(std::begin(kSingle), std::end(kSingle), container) != std::end(kSingle);
}

const AVOutputFormat* OutputFormat(const std::string& container) {
    // Looked up by short format name; an empty name gives null without asking libavformat.
    return container.empty() ? nullptr : av_guess_format(container.c_str(), nullptr, nullptr);
}

// The sound tracks the job asks for, in the source's order.
std::vector<const TSourceTrack*> ChosenSound(const TlvFilesRecord& job, const std::vector<TSourceTrack>& tracks) {
    const std::vector<const TSourceTrack*> sound = OfKind(tracks, 'a');
    // With no spec: the first track flagged default, else the first sound track, else nothing.
    if (job.AudioTracks.empty()) {
        for (const TSourceTrack* t : sound)
            if (t->Default) return {t};
        return sound.empty() ? std::vector<const TSourceTrack*>{} : std::vector<const TSourceTrack*>{sound.front()};
    }
    std::vector<bool> chosen(sound.size(), false);
    // Specs are lowered once and each marks every sound track it matches, so the result keeps the
    // source's order and a track named twice appears once: with 1 (eng) and 2 (deu), "deu,eng"
    // gives 1, 2.
    for (const std::string& spec : SplitCommas(Lower(job.AudioTracks))) {
        if (spec == "all") {
            std::fill(chosen.begin(), chosen.end(), true);
            continue;
        }
        bool found = false;
        for (size_t i = 0; i < sound.size(); ++i) {
            // A number compares the stream index ("2" is the file's stream 2, not its second sound
            // track); anything else compares languages through CanonicalLanguage.
            const bool match = AllDigits(spec) ? sound[i]->Index == std::stoi(spec) : SameLanguage(sound[i]->Language, spec);
            if (match) chosen[i] = found = true;
        }
        // A spec that matches no track fails the whole choice, and the message lists the sound
        // tracks on offer.
        if (found) continue;
        if (AllDigits(spec))
            throw ETrackChoice(FillIn(AppText("TrackChoice", "\"%1\": stream %2 is not a sound track (sound tracks: %3)."),
                                      {job.SourceFile, spec, TrackList(sound)}));
        throw ETrackChoice(FillIn(AppText("TrackChoice", "\"%1\" has no sound track in the language \"%2\" (sound tracks: %3)."),
                                  {job.SourceFile, spec, TrackList(sound)}));
    }
    std::vector<const TSourceTrack*> out;
    for (size_t i = 0; i < sound.size(); ++i)
        if (chosen[i]) out.push_back(sound[i]);
    return out;
}

// What the subtitle choice names: mode and the track spec after "burn:".
struct TSubtitleChoice {
    std::string mode;  // "", "none", "keep", "burn"
    std::string track;
};
// "Burn:ENG" gives {"burn", "eng"}, "keep" gives {"keep", ""}; any other mode, "" included,
// reaches PlanKeep with asked false.
TSubtitleChoice SubtitleChoiceOf(const std::string& text) {
    const std::string lower = Lower(text);
    const size_t colon = lower.find(':');
    if (colon == std::string::npos) return {lower, ""};
    return {lower.substr(0, colon), lower.substr(colon + 1)};
}

// The external subtitle file of the job: the one chosen, else the one beside the source.
std::optional<TSubtitleFile> ExternalFile(const TlvFilesRecord& job) {
    // A chosen file's language comes from its name alone, "" when the name has no tag.
    if (!job.SubtitleFile.empty()) return TSubtitleFile{job.SubtitleFile, LanguageOfSubtitleName(job.SubtitleFile)};
    return SubtitleFileBeside(job.SourceFile);
}

// The encoding of a usable subtitle file; ETrackChoice naming it otherwise.
std::string CheckedEncoding(const TSubtitleFile& file) {
    std::string encoding;
    // encoding comes back "" for UTF-8 text and "CP1252" otherwise.
    const std::string problem = SubtitleFileProblem(file.Path, encoding);
    if (!problem.empty())
        throw ETrackChoice(FillIn(AppText("TrackChoice", "The subtitle file \"%1\" cannot be used: %2."), {file.Path, problem}));
    return encoding;
}

// The pictures reach the filter timed from the output's start: for the subtitle they are timed as
// in the source, and back again after it. (Whole numbers: no decimal point for any locale.)
std::string BurnFilterFor(const std::string& path, int subtitleNumber, const std::string& encoding,
                          int64_t sourceTimeUs) {
    std::string filter = "subtitles=filename=" + FilterGraphPath(path);
    // si counts subtitle streams only, by position among them, not the file's stream index; -1
    // leaves it out for a separate subtitle file.
    if (subtitleNumber >= 0) filter += ":si=" + std::to_string(subtitleNumber);
    if (!encoding.empty()) filter += ":charenc=" + encoding;
    if (sourceTimeUs == 0) return filter;
    // With sourceTimeUs 2500000 the shift is "2500000/1000000/TB", 2.5 s in time-base units,
    // giving setpts=PTS+2500000/1000000/TB,subtitles=...,setpts=PTS-2500000/1000000/TB.
    const std::string shift = std::to_string(sourceTimeUs) + "/1000000/TB";
    return "setpts=PTS+" + shift + "," + filter + ",setpts=PTS-" + shift;
}

// The source's subtitle track a burn choice names, or null for the job's subtitle file (then in
// `external`); ETrackChoice when there is none.
const TSourceTrack* BurnTrack(const TlvFilesRecord& job, const std::string& spec, const std::vector<TSourceTrack>& tracks,
                              std::optional<TSubtitleFile>& external) {
    const std::vector<const TSourceTrack*> subtitles = OfKind(tracks, 's');
    external = ExternalFile(job);
    const TSourceTrack* track = nullptr;
    bool useExternal = false;
    // The branches, in order: a stream number, a language, no spec with a chosen file, no spec at
    // all.
    if (AllDigits(spec)) {
        track = TrackByIndex(tracks, std::stoi(spec));
        if (!track || track->Kind != 's')
            throw ETrackChoice(FillIn(AppText("TrackChoice", "\"%1\": stream %2 is not a subtitle track (subtitle tracks: %3)."),
                                      {job.SourceFile, spec, TrackList(subtitles)}));
    } else if (!spec.empty()) {
        for (const TSourceTrack* t : subtitles)
            if (!track && SameLanguage(t->Language, spec)) track = t;
        // A source track of the language wins over an external file of the same language.
        useExternal = !track && external && SameLanguage(external->Language, spec);
        if (!track && !useExternal)
            throw ETrackChoice(FillIn(AppText("TrackChoice", "\"%1\" has no subtitles in the language \"%2\" (subtitle tracks: %3)."),
                                      {job.SourceFile, spec, TrackList(subtitles)}));
    } else if (!job.SubtitleFile.empty()) {
        // A chosen subtitle file wins over the source's tracks when no track is named;
        // ExternalFile always returns it in this case.
        useExternal = true;
    } else {
        // The default-flagged subtitle first, then the first subtitle stream, then a file beside
        // the source.
        for (const TSourceTrack* t : subtitles)
            if (!track && t->Default) track = t;
        if (!track && !subtitles.empty()) track = subtitles.front();
        useExternal = !track && external;
        if (!track && !useExternal)
            throw ETrackChoice(FillIn(AppText("TrackChoice", "\"%1\" has no subtitles to burn in."), {job.SourceFile}));
    }
    return useExternal ? nullptr : track;
}

// What burns the job's choice in: a filter for text, the stream for picture subtitles;
// ETrackChoice when there is nothing (usable) to burn.
void PlanBurn(const TlvFilesRecord& job, const std::string& spec, const std::vector<TSourceTrack>& tracks,
              const TOutputLayout& layout, TTrackPlan& plan) {
    // Checked first, so a job without picture output fails before any subtitle or file is looked
    // at.
    if (!layout.Video)
        throw ETrackChoice(FillIn(AppText("TrackChoice", "\"%1\": subtitles cannot be burned in: the output has no pictures."),
                                  {job.SourceFile}));
    std::optional<TSubtitleFile> external;
    const TSourceTrack* track = BurnTrack(job, spec, tracks, external);
    const bool useExternal = !track;
    const std::vector<const TSourceTrack*> subtitles = OfKind(tracks, 's');
    if (useExternal) {
        plan.BurnFilter = BurnFilterFor(external->Path, -1, CheckedEncoding(*external), layout.SourceTimeUs);
        return;
    }
    // Picture subtitles are handed on as a stream index in BurnStream; only text ones get a
    // filter.
    if (track->Bitmap) {
        plan.BurnStream = track->Index;
        return;
    }
    // The track's position among subtitle streams: with streams 0 video, 1 sound, 2 and 3
    // subtitles, burning stream 3 gives si=1.
    int number = 0;
    for (const TSourceTrack* t : subtitles) {
        if (t == track) break;
        ++number;
    }
    plan.BurnFilter = BurnFilterFor(job.SourceFile, number, "", layout.SourceTimeUs);
}

// The subtitle codec a container takes: its own default, else the first it can hold of the
// text codecs and then the picture ones (MP4 names none of its own but holds mov_text).
AVCodecID SubtitleCodecOf(const std::string& container) {
    const AVOutputFormat* format = OutputFormat(container);
    if (!format) return AV_CODEC_ID_NONE;
    // The container's own default wins; the list below is tried only when it names none.
    if (format->subtitle_codec != AV_CODEC_ID_NONE) return format->subtitle_codec;
    for (const AVCodecID id : {AV_CODEC_ID_MOV_TEXT, AV_CODEC_ID_WEBVTT, AV_CODEC_ID_SUBRIP, AV_CODEC_ID_ASS,
                               AV_CODEC_ID_DVB_SUBTITLE, AV_CODEC_ID_DVD_SUBTITLE})
        if (avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 1) return id;
    return AV_CODEC_ID_NONE;
}

// The soft subtitles the container takes, the codec they are written in; notes for the rest.
struct TKeptSubtitles {
    std::vector<const TSourceTrack*> tracks;
    bool external = false;
    std::vector<std::string> codecs;  // per kept track, the file's first
};

// The encoder that writes a subtitle file's own kind (for one whose text must be re-coded).
std::string EncoderOfFile(const std::string& path) {
    const std::string ext = Lower(fs::path(path).extension().string());
    // Any extension other than .vtt and .srt is written as ASS.
    return ext == ".vtt" ? "webvtt" : ext == ".srt" ? "srt" : "ass";
}
// asked is true when the job said "keep": then a failure throws; otherwise it becomes a note and
// the job goes on without those subtitles.
TKeptSubtitles PlanKeep(const TlvFilesRecord& job, bool asked, const std::vector<TSourceTrack>& tracks,
                        const TOutputLayout& layout, TTrackPlan& plan) {
    TKeptSubtitles kept;
    const std::vector<const TSourceTrack*> subtitles = OfKind(tracks, 's');
    std::optional<TSubtitleFile> external = ExternalFile(job);
    if (subtitles.empty() && !external) {
        if (asked) plan.Notes.push_back(FillIn(AppText("TrackChoice", "\"%1\" has no subtitles to keep."), {job.SourceFile}));
        return kept;
    }
    // Matroska keeps every source subtitle as a copy; other containers keep only the tracks whose
    // picture-or-text kind matches the target codec's.
    const bool matroska = layout.Container == "matroska";
    const AVCodecID target = SubtitleCodecOf(layout.Container);
    if (!matroska && target == AV_CODEC_ID_NONE) {
        const std::string text = FillIn(AppText("TrackChoice", "\"%1\": the output format holds no subtitles; choose burn or none."),
                                        {job.SourceFile});
        if (asked) throw ETrackChoice(text);
        plan.Notes.push_back(text);
        return kept;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(target);
    const bool targetBitmap = descriptor && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB);
    for (const TSourceTrack* t : subtitles) {
        if (matroska || t->Bitmap == targetBitmap) {
            kept.tracks.push_back(t);
        } else {
            plan.Notes.push_back(FillIn(AppText("TrackChoice", "\"%1\": subtitle stream %2 (%3) cannot be kept in this format."),
                                        {job.SourceFile, std::to_string(t->Index), t->Codec}));
        }
    }
    const std::string codec = matroska ? "copy" : avcodec_get_name(target);
    std::string encoding;
    if (external && !targetBitmap) {
        // e.g. an unreadable film.srt found beside the source becomes a note and is dropped, while
        // the same file named by the job, or any failure when "keep" was asked, throws.
        try {
            encoding = CheckedEncoding(*external);
        } catch (const ETrackChoice& e) {
            // A file nobody asked for that turns out unusable is left out, and said so.
            if (asked || !job.SubtitleFile.empty()) throw;
            plan.Notes.push_back(e.what());
            external.reset();
        }
    }
    if (external && !targetBitmap) {
        // The file's subtitles come first: the first subtitle stream is the one a language is
        // given for (the source's tracks bring their own).
        plan.InputLines = encoding.empty() ? "" : "sub_charenc=" + encoding;
        plan.InputFile = external->Path;
        plan.SubtitleLanguage = external->Language.empty() ? "" : StoredLanguage(external->Language);
        kept.external = true;
        // A copy would carry the bytes as they are: text in another character set is re-coded.
        kept.codecs.push_back(codec == "copy" && !encoding.empty() ? EncoderOfFile(external->Path) : codec);
    }
    // The codecs line up with subtitleSources in PlanTracks: the external file's codec first, then
    // one per kept source track.
    kept.codecs.insert(kept.codecs.end(), kept.tracks.size(), codec);
    if (kept.tracks.empty() && !kept.external && asked)
        throw ETrackChoice(FillIn(AppText("TrackChoice", "\"%1\": none of its subtitles can be kept in this format; choose burn or none."),
                                  {job.SourceFile}));
    return kept;
}

}  // namespace

std::vector<TSourceTrack> SourceTracksOf(const AVFormatContext* ctx) {
    std::vector<TSourceTrack> tracks;
    if (!ctx) return tracks;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        TSourceTrack t;
        t.Index = static_cast<int>(i);
        // Streams of other media types keep Kind's default, so OfKind never counts them.
        switch (par->codec_type) {
            case AVMEDIA_TYPE_VIDEO: t.Kind = 'v'; break;
            case AVMEDIA_TYPE_AUDIO: t.Kind = 'a'; break;
            case AVMEDIA_TYPE_SUBTITLE: t.Kind = 's'; break;
            default: break;
        }
        if (const AVDictionaryEntry* lang = av_dict_get(st->metadata, "language", nullptr, 0)) t.Language = lang->value;
        // "und" (undetermined) is cleared so that such a track counts as untagged.
        if (t.Language == "und") t.Language.clear();
        t.Codec = avcodec_get_name(par->codec_id);
        t.Channels = par->ch_layout.nb_channels;
        t.Default = (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
        const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id);
        // Only subtitle tracks can be Bitmap; the codec descriptor's bitmap flag decides.
        t.Bitmap = t.Kind == 's' && d && (d->props & AV_CODEC_PROP_BITMAP_SUB);
        // Multiplied in 64 bits; streams without a picture size give 0.
        t.Area = static_cast<int64_t>(par->width) * par->height;
        tracks.push_back(std::move(t));
    }
    return tracks;
}

std::string CanonicalLanguage(std::string_view code) {
    const std::string lower = Lower(code);
    // Each row is searched across all three codes: "GER", "de" and "deu" all give "deu"; an
    // unknown code comes back lowered, so "XX" gives "xx".
    for (const auto& row : kLanguages)
        for (const std::string_view c : row)
            if (!c.empty() && c == lower) return std::string(row[2]);
    return lower;
}

std::string StoredLanguage(std::string_view code) {
    const std::string canonical = CanonicalLanguage(code);
    for (const auto& row : kLanguages)
        if (row[2] == canonical && !row[1].empty()) return std::string(row[1]);
    return canonical;
}

bool ValidAudioSpec(std::string_view spec) {
    const std::string lower = Lower(spec);
    // A single spec: "ALL", "2" and "eng" pass, "2,eng" fails since none of the cases allows a
    // comma.
    return lower == "all" || AllDigits(lower) || LanguageCode(lower);
}

bool ValidSubtitleSpec(std::string_view spec) {
    const TSubtitleChoice c = SubtitleChoiceOf(std::string(spec));
    // With a colon only "burn:" followed by a number or a code passes, so "burn:" with nothing
    // after fails while "burn" alone passes.
    if (spec.find(':') != std::string_view::npos) return c.mode == "burn" && (AllDigits(c.track) || LanguageCode(c.track));
    return c.mode == "none" || c.mode == "keep" || c.mode == "burn";
}

std::string LanguageOfSubtitleName(const std::string& path) {
    const fs::path p(path);
    const std::string stem = p.stem().string();  // "film.de"
    // "film.de.srt" gives stem "film.de", tag "de", language "deu"; "film.srt" and "my.movie.srt"
    // (tag "movie" has five letters) give "".
    const size_t dot = stem.find_last_of('.');
    if (dot == std::string::npos) return "";
    const std::string tag = stem.substr(dot + 1);
    return LanguageCode(tag) ? CanonicalLanguage(tag) : "";
}

std::optional<TSubtitleFile> SubtitleFileBeside(const std::string& source) {
    const fs::path src(source);
    const std::string base = src.stem().string();
    std::error_code ec;
    std::vector<std::string> candidates;
    for (fs::directory_iterator it(src.has_parent_path() ? src.parent_path() : fs::path("."), ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (!IsSubtitleExtension(name.extension().string()) || !it->is_regular_file(ec)) continue;
        const std::string stem = name.stem().string();
        // For a source "film.mkv" this accepts "film.srt" and "film.<two or three letters>.srt";
        // "films.srt" and "film.extra.srt" are left out.
        if (stem == base || (stem.size() > base.size() + 1 && stem.compare(0, base.size() + 1, base + ".") == 0 &&
                             LanguageCode(stem.substr(base.size() + 1))))
            candidates.push_back(it->path().string());
    }
    if (candidates.empty()) return std::nullopt;
    std::sort(candidates.begin(), candidates.end(), [](const std::string& a, const std::string& b) {
        const bool aPlain = LanguageOfSubtitleName(a).empty(), bPlain = LanguageOfSubtitleName(b).empty();
        // Untagged files sort first, then by path: with film.de.srt and film.srt beside the
        // source, film.srt is chosen.
        return aPlain != bPlain ? aPlain : a < b;
    });
    return TSubtitleFile{candidates.front(), LanguageOfSubtitleName(candidates.front())};
}

bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t follow = 0;
        // Each lead byte fixes how many 10xxxxxx bytes must follow; 0xC0, 0xC1, 0xF5..0xFF and
        // stray continuation bytes are rejected, so C3 A9 passes and A9 alone fails.
        if (c < 0x80) follow = 0;
        else if (c >= 0xC2 && c <= 0xDF) follow = 1;
        else if (c >= 0xE0 && c <= 0xEF) follow = 2;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3;
        else return false;
        // A sequence cut off by the end of the text fails.
        if (i + follow >= s.size()) return false;
        for (size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

std::string SubtitleFileProblem(const std::string& path, std::string& encoding) {
    encoding.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return AppText("TrackChoice", "it cannot be read");
    // The whole file is read, because the encoding test looks at every byte.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return AppText("TrackChoice", "it cannot be read");
    // Subtitle files that are not UTF-8 are nearly always Windows' Western code page, of which
    // Latin-1's letters are a part.
    if (!IsUtf8(bytes)) encoding = "CP1252";
    AVFormatContext* ctx = nullptr;
    const std::string url = LibraryFileName(path);
    // Opened only to see whether libavformat finds a subtitle stream; a file it cannot open counts
    // the same as one without subtitles.
    if (avformat_open_input(&ctx, url.c_str(), nullptr, nullptr) < 0)
        return AppText("TrackChoice", "it holds no subtitles the program can read");
    // A failed stream-info pass also counts as no subtitles.
    bool subtitles = avformat_find_stream_info(ctx, nullptr) >= 0;
    if (subtitles) {
        subtitles = false;
        for (unsigned i = 0; i < ctx->nb_streams; ++i)
            subtitles = subtitles || ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
    }
    avformat_close_input(&ctx);
    return subtitles ? "" : AppText("TrackChoice", "it holds no subtitles the program can read");
}

std::vector<int> ChosenSoundTracks(const TlvFilesRecord& job, const std::vector<TSourceTrack>& tracks) {
    std::vector<int> out;
    for (const TSourceTrack* t : ChosenSound(job, tracks)) out.push_back(t->Index);
    return out;
}

TTrackPlan PlanTracks(const TlvFilesRecord& job, const std::vector<TSourceTrack>& tracks, const TOutputLayout& layout) {
    TTrackPlan plan;
    std::vector<const TSourceTrack*> sound;
    if (layout.Audio) {
        sound = ChosenSound(job, tracks);
        // A single-track container keeps only the first chosen track, in source order, with a note
        // instead of a failure.
        if (sound.size() > 1 && HoldsOneSoundTrack(layout.Container)) {
            plan.Notes.push_back(FillIn(AppText("TrackChoice", "\"%1\": the output format holds one sound track: only stream %2 is kept."),
                                        {job.SourceFile, std::to_string(sound.front()->Index)}));
            sound.resize(1);
        }
    } else if (!job.AudioTracks.empty() && OfKind(tracks, 'a').empty() && Lower(job.AudioTracks) != "all") {
        throw ETrackChoice(FillIn(AppText("TrackChoice", "\"%1\" has no sound tracks."), {job.SourceFile}));
    }

    const TSubtitleChoice choice = SubtitleChoiceOf(job.Subtitles);
    // Subtitles go with pictures or sound: alone they make a file no player shows, and the job
    // fails for what it lacks instead.
    const bool accompanied = (layout.Video && !OfKind(tracks, 'v').empty()) || !sound.empty();
    TKeptSubtitles kept;
    if (choice.mode == "burn") {
        PlanBurn(job, choice.track, tracks, layout, plan);
        plan.DisableSubtitle = true;
    } else if (choice.mode == "none" || !accompanied) {
        plan.DisableSubtitle = true;
    } else {
        kept = PlanKeep(job, choice.mode == "keep", tracks, layout, plan);
        // Nothing kept disables subtitles; otherwise the first codec becomes SubtitleCodec and
        // further ones go into scodec lines below.
        plan.DisableSubtitle = kept.codecs.empty();
        if (!kept.codecs.empty()) plan.SubtitleCodec = kept.codecs.front();
    }

    // Without a choice to make, the engine's own pick is the same: no maps.
    const size_t keptSubtitles = kept.tracks.size() + (kept.external ? 1 : 0);
    const bool soundChosen = !job.AudioTracks.empty() || OfKind(tracks, 'a').size() > 1;
    const bool firstSubtitle = kept.tracks.empty() || kept.tracks.front() == OfKind(tracks, 's').front();
    // That is: no sound spec and at most one sound track, at most one kept subtitle stream, it
    // being the source's first, and no external file.
    if (!soundChosen && keptSubtitles <= 1 && firstSubtitle && !kept.external) return plan;
    auto map = [&](int file, int stream) { plan.OutputLines.push_back("map=" + std::to_string(file) + ":" + std::to_string(stream)); };
    if (layout.Video) {
        // The engine's pick: the biggest picture, the first of equals.
        const TSourceTrack* best = nullptr;
        for (const TSourceTrack* t : OfKind(tracks, 'v'))
            if (!best || t->Area > best->Area) best = t;
        if (best) map(0, best->Index);
    }
    // Map order is picture, first sound, first subtitle, further sounds, further subtitles: with
    // video 0, sounds 1 and 2, subtitle 3 and an external file, the maps are 0:0, 0:1, 1:0, 0:2,
    // 0:3.
    if (!sound.empty()) map(0, sound.front()->Index);
    std::vector<std::pair<int, int>> subtitleSources;
    if (kept.external) subtitleSources.emplace_back(1, 0);
    for (const TSourceTrack* t : kept.tracks) subtitleSources.emplace_back(0, t->Index);
    if (!subtitleSources.empty()) map(subtitleSources.front().first, subtitleSources.front().second);
    for (size_t i = 1; i < sound.size(); ++i) map(0, sound[i]->Index);
    for (size_t i = 1; i < subtitleSources.size(); ++i) map(subtitleSources[i].first, subtitleSources[i].second);
    // One "newaudio=" per further sound stream, and one "scodec=" and one "newsubtitle=" per
    // further subtitle stream.
    for (size_t i = 1; i < sound.size(); ++i) plan.OutputLines.push_back("newaudio=");
    // Each further subtitle stream takes the next codec line.
    for (size_t i = 1; i < subtitleSources.size(); ++i) plan.OutputLines.push_back("scodec=" + kept.codecs[i]);
    for (size_t i = 1; i < subtitleSources.size(); ++i) plan.OutputLines.push_back("newsubtitle=");
    return plan;
}

// Example: the path a'b is quoted as 'a'\''b' and then escaped to \'a\'\\\'\'b\'.
std::string FilterGraphPath(const std::string& path) {
    // Quoted for the filter's options, then escaped for the graph description around them.
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    std::string escaped;
    for (const char c : quoted) {
        if (c == '\\' || c == '\'' || c == '[' || c == ']' || c == ',' || c == ';') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void PreviewStreams(const TlvFilesRecord& job, const AVFormatContext* ctx, int& audio, int& subtitle) {
    const std::vector<TSourceTrack> tracks = SourceTracksOf(ctx);
    try {
        const std::vector<int> sound = ChosenSoundTracks(job, tracks);
        // audio keeps the caller's value when nothing is chosen or the choice fails.
        if (!sound.empty()) audio = sound.front();
    } catch (const ETrackChoice&) {
        // The conversion says what is wrong; the preview plays the file's own choice.
    }
    const TSubtitleChoice c = SubtitleChoiceOf(job.Subtitles);
    // -2 is written whenever the choice shows none of the played file's subtitles; a mode other
    // than "none" and "burn" leaves subtitle as the caller set it.
    if (c.mode == "none") subtitle = -2;
    if (c.mode != "burn") return;
    try {
        std::optional<TSubtitleFile> external;
        const TSourceTrack* track = BurnTrack(job, c.track, tracks, external);
        subtitle = track ? track->Index : -2;  // a subtitle file is not part of the played file
    } catch (const ETrackChoice&) {
        subtitle = -2;
    }
}

std::string TrackChoiceSummary(const TlvFilesRecord& job) {
    // e.g. AudioTracks "" and Subtitles "burn:eng" give "Sound: default; subtitles: burn in eng"
    // before translation.
    const std::string sound = job.AudioTracks.empty() ? AppText("TrackChoice", "default") : job.AudioTracks;
    const TSubtitleChoice c = SubtitleChoiceOf(job.Subtitles);
    std::string subtitles = c.mode == "none"   ? AppText("TrackChoice", "none")
                            : c.mode == "burn" ? AppText("TrackChoice", "burn in") + (c.track.empty() ? "" : " " + c.track)
                            : c.mode == "keep" ? AppText("TrackChoice", "keep")
                                               : AppText("TrackChoice", "as the format holds them");
    std::string text = FillIn(AppText("TrackChoice", "Sound: %1; subtitles: %2"), {sound, subtitles});
    if (!job.SubtitleFile.empty()) text += FillIn(AppText("TrackChoice", "; subtitle file: %1"), {job.SubtitleFile});
    return text;
}
