// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which sound tracks and subtitles of a source go into its output: the tracks a source holds, the
// choice a job keeps in its record (AudioTracks, Subtitles, SubtitleFile), a subtitle file found
// beside the source, and the plan that turns the choice into engine options (stream maps, extra
// sound and subtitle streams, the subtitle codec the container holds, the filter that burns a
// subtitle into the pictures, a subtitle file as a further input).
//
// Threads: plain functions; SourceTracksOf reads an opened input, SubtitleFileProblem opens the
// file with the media libraries (any thread, no shared state).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/JobRecord.h"

struct AVFormatContext;

struct TSourceTrack {
    int Index = -1;          // stream number in the source, as "info" shows it (#0.N)
    char Kind = '?';         // 'v' pictures, 'a' sound, 's' subtitles, '?' anything else
    std::string Language;    // as the source stores it ("eng", "ger"); "" when it says none
    std::string Codec;       // the codec's short name
    int Channels = 0;        // sound
    bool Default = false;    // the source marks the track default
    bool Bitmap = false;     // subtitles drawn as pictures (DVD, PGS, DVB)
    int64_t Area = 0;        // pictures: width x height
};
std::vector<TSourceTrack> SourceTracksOf(const AVFormatContext* ctx);

// The ISO 639-2/T code for a language code of two or three letters in any letter case ("de",
// "ger", "DEU" -> "deu"); other texts in lower case as they are.
std::string CanonicalLanguage(std::string_view code);

// The code containers store for a language: the bibliographic one where there is one ("deu" ->
// "ger"), as Matroska and most tools write it.
std::string StoredLanguage(std::string_view code);

// A sound track spec: "all", a stream number, or a language code of two or three letters.
bool ValidAudioSpec(std::string_view spec);
// A subtitle choice: "none", "keep", "burn", or "burn:" with a stream number or a language code.
bool ValidSubtitleSpec(std::string_view spec);

// A subtitle file beside `source`: "<base>.srt", "<base>.ass", "<base>.ssa", "<base>.vtt", or the
// same with a language between ("film.de.srt"); the one without a language first, then by name.
struct TSubtitleFile {
    std::string Path;
    std::string Language;  // canonical; "" when the name tells none
};
std::optional<TSubtitleFile> SubtitleFileBeside(const std::string& source);
// The language a subtitle file's name tells ("film.de.srt" -> "deu"), or "".
std::string LanguageOfSubtitleName(const std::string& path);

// True when the bytes are UTF-8 (a byte-order mark allowed).
bool IsUtf8(std::string_view bytes);
// Why the subtitle file cannot be used ("" when it can): unreadable, or not subtitles the
// libraries can read. encoding: "" for UTF-8, else the character set its bytes are read in.
std::string SubtitleFileProblem(const std::string& path, std::string& encoding);

// What the output of a job will hold, as the engine creates its streams.
struct TOutputLayout {
    std::string Container;  // muxer name ("mp4", "matroska", "webm", ...)
    bool Video = false;     // the output gets a picture stream
    bool Audio = false;     // the output gets a sound stream
    // Source time of the output's time 0 (the source's start plus the trim start), microseconds:
    // a burned subtitle shows at its source time.
    int64_t SourceTimeUs = 0;
};

// A track choice that cannot be met: the message names the file and the track.
class ETrackChoice : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TTrackPlan {
    std::vector<std::string> OutputLines;  // "name=value" lines for the output's ExtOptions
    std::string InputFile;                 // a subtitle file to open as a further input, or ""
    std::string InputLines;                // its input options ("sub_charenc=...")
    std::string SubtitleCodec;             // the first soft subtitles' codec ("copy", "mov_text", ...)
    std::string SubtitleLanguage;          // the first soft subtitles' language (a subtitle file's)
    bool DisableSubtitle = false;          // no soft subtitles
    // What draws a subtitle into the pictures: a filter for text subtitles, or the source's stream
    // number of picture subtitles (-1: none).
    std::string BurnFilter;
    int BurnStream = -1;
    std::vector<std::string> Notes;        // what the output leaves out, for the user
};
// The stream numbers of the sound tracks the job's choice names, in the source's order; throws
// ETrackChoice.
std::vector<int> ChosenSoundTracks(const TlvFilesRecord& job, const std::vector<TSourceTrack>& tracks);
// The plan for `job` with the source's tracks; throws ETrackChoice.
TTrackPlan PlanTracks(const TlvFilesRecord& job, const std::vector<TSourceTrack>& tracks, const TOutputLayout& layout);

// A file path as one option value in a filter graph description.
std::string FilterGraphPath(const std::string& path);

// The streams a preview of the job plays, on any thread: its first chosen sound track and the
// subtitle track it burns in (-1 left as it is: the file's own choice; subtitles -2: none, also
// when the subtitles come from a file beside it).
void PreviewStreams(const TlvFilesRecord& job, const AVFormatContext* ctx, int& audio, int& subtitle);

// The choice at a glance: "Sound: default; subtitles: keep" and so on.
std::string TrackChoiceSummary(const TlvFilesRecord& job);
