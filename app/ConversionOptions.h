// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns one job into engine options: the format's static data (format file), the user's choices
// for that format (settings file), the job record and the facts of the source decide container,
// codecs, frame size, letterbox padding, crop, disc targets and the audio settings.
//
// Threads: the GUI thread (or the command line's main thread); the INI files are read on every
// call, nothing is kept between calls.
#include <QtGlobal>
#include <string>

#include "app/JobRecord.h"
#include "app/TrackChoice.h"
#include "engine/EngineRecords.h"
#include "probe/HdrMetadata.h"

class TIniStore;
class IUserPrompt;
class TCustomAVProbe;

inline constexpr const char* kMsgVideoSizeQuestion =
    QT_TRANSLATE_NOOP("ConversionOptions", "Error output Video Size.Use the default size 320x240?");
inline constexpr const char* kCaptionWarning = QT_TRANSLATE_NOOP("ConversionOptions", "Warning");

// What the builder needs to know about the source.
struct TSourceFacts {
    bool HasVideo = false;
    int Width = -1;         // of the first video stream; -1 unknown
    int Height = -1;
    int VideoBitRate = -1;  // bit/s of the first video stream
    bool Interlaced = false;  // the first video stream's pictures are stored as two fields
    int PixelFormat = -1;     // AVPixelFormat; -1 unknown
    int SarNum = 0, SarDen = 0;  // pixel aspect ratio; 0 unknown
    double FrameRate = 0;        // pictures per second; 0 unknown
    // AVColorPrimaries, AVColorTransferCharacteristic, AVColorSpace; 2 is unspecified.
    int ColorPrimaries = 2, ColorTransfer = 2, ColorSpace = 2;
    // Every stream of the source; empty when unknown (the job's track choice then stands only
    // when it says something).
    std::vector<TSourceTrack> Tracks{};
    int64_t StartUs = 0;  // the container's start time, microseconds
    THdrMetadata Hdr{};  // read for PQ and HLG sources only
};

// Put before the rest of the chain for interlaced sources: one picture per frame, and only the
// pictures the decoder marks interlaced are touched.
inline constexpr const char* kDeinterlaceFilter = "bwdif=mode=send_frame:parity=auto:deint=interlaced";

// Reads the facts from an opened probe.
TSourceFacts SourceFactsOf(TCustomAVProbe& probe);

// Fills `output` (initialised to the engine defaults, FileName set) and `input` (initialised,
// FileName set) for the format `code`. May ask the frame-size question through `prompt`. Throws
// EConvertError when the stored volume is not a whole number, or when the job's crop margins
// leave no picture; ETrackChoice (TrackChoice.h) when the job's sound or subtitle choice cannot be
// met. `tracks` (may be null) receives the plan of the job's tracks: a subtitle file it names is
// the caller's to add as the task's second input.
void BuildConversionOptions(const TlvFilesRecord& job, int code, TOutputOptions& output, const TSourceFacts& source,
                            TInputOptions& input, const TIniStore& formatFile, const TIniStore& settings,
                            IUserPrompt& prompt, TTrackPlan* tracks = nullptr);
void BuildConversionOptions(const TlvFilesRecord& job, int code, TOutputOptions& output, TCustomAVProbe& probe,
                            TInputOptions& input, const TIniStore& formatFile, const TIniStore& settings,
                            IUserPrompt& prompt);

// ---- Pieces, exposed for tests ----
struct TPads {
    int Top = 0, Bottom = 0, Left = 0, Right = 0;
    bool operator==(const TPads&) const = default;
};
// Letterbox pads that fit a Sw x Sh picture into W x H keeping its proportions. All zero when a
// size is not positive.
TPads LetterboxPads(int Sw, int Sh, int W, int H);
