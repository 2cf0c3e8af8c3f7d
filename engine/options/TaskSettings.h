// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings records of one conversion task, each with its defaults. The option handlers fill a
// pending TInputSettings and a pending TOutputSettings; opening an input moves the pending input
// record into the input (a fresh one takes its place), adding an output moves the output file's
// part and each new stream the part of its type (the encoding parameters stay for the outputs
// after it, as the option store's values do). What belongs to the whole run is a TRunSettings that
// the run reads as const. Every field keeps one meaning for its whole life.
//
// Threads: the records are written on the configuring thread before the task runs and read by the
// task's worker thread during the run; never both at once, so no lock guards them.
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/avutil.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

// Exact (not reduced) equality of two rationals: 30000/1001 and 60000/2002 differ.
inline bool operator==(AVRational a, AVRational b) { return a.num == b.num && a.den == b.den; }

// Table limits of a task.
inline constexpr int MAX_STREAMS = 20;       // streams per file, also the size of the streamid map
inline constexpr int MAX_FILES = 20;         // input files and output files
inline constexpr int kMaxStreamMaps = MAX_FILES * MAX_STREAMS;
inline constexpr int kMaxMetaDataMaps = 20;

// Index of the per-media-type frame limits in TRunSettings::maxFrames.
enum TMaxFramesIndex { mfVideo = 0, mfAudio = 1, mfData = 2, mfSubtitle = 3 };

// One "map" record: input file/stream and the file/stream it syncs to.
struct TStreamMap {
    int fileIndex = 0;
    int streamIndex = 0;
    int syncFileIndex = 0;
    int syncStreamIndex = 0;
    bool operator==(const TStreamMap&) const = default;
};

// One "map_meta_data" record: output file outFileIndex takes its metadata from input inFileIndex.
struct TMetaDataMap {
    int outFileIndex = 0;
    int inFileIndex = 0;
    bool operator==(const TMetaDataMap&) const = default;
};

// One bitstream filter for the next output stream of a type ("vbsf"/"absf"/"sbsf"). The transcoder
// creates the AVBSFContext per stream (today's filters need the stream's parameters); `args` is the
// text after "=" of "name=args", kept for filters that take options.
struct TBitstreamFilterSpec {
    std::string name;
    std::string args;
    const AVBitStreamFilter* filter = nullptr;  // static library table entry, not owned
    bool operator==(const TBitstreamFilterSpec&) const = default;
};

using TQuantMatrix = std::array<uint16_t, 64>;

// What was given for the next output stream of one type ("v", "a" or "s" options). The stream
// made next takes it; the disable switch goes with the output file.
struct TStreamKindSettings {
    std::string codecName;                   // vcodec/acodec/scodec: the encoder (empty = the format's)
    bool streamCopy = false;                 // codec "copy"
    bool disable = false;                    // vn/an/sn: no stream of the type
    uint32_t tag = 0;                        // vtag/atag/stag (fourcc, little-endian); kept for later streams
    std::string language;                    // vlang/alang/slang
    std::vector<TBitstreamFilterSpec> bitstreamFilters;  // vbsf/absf/sbsf
    bool operator==(const TStreamKindSettings&) const = default;
};

// One input: what was given before it was opened. TInputFile keeps it.
struct TInputSettings {
    std::string formatName;                  // f: forced container (empty = detect)
    bool pgmyuvInput = false;                // f "pgmyuv"
    std::string videoDecoder, audioDecoder, subtitleDecoder;  // vcodec/acodec/scodec by name (empty = the stream's)
    bool videoDisable = false, audioDisable = false, subtitleDisable = false;  // vn/an/sn: its streams are discarded
    int videoDiscard = 0;                    // vdt (AVDiscard applied to its video streams when non-zero)
    int64_t seekUs = 0;                      // ss: where reading starts
    int64_t tsOffsetUs = 0;                  // itsoffset
    std::array<double, MAX_STREAMS> tsScale{};  // itsscale per stream (0 = none)
    int programId = 0;                       // programid (0 = all)
    bool loop = false;                       // loop_input
    // Parameters for raw and device inputs, which cannot tell them from the data.
    int sampleRate = 44100;                  // ar
    int channels = 2;                        // ac
    AVRational frameRate = {0, 0};           // r
    int frameWidth = 0, frameHeight = 0;     // s
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // pix_fmt
    int videoChannel = 0;                    // vc
    std::optional<std::string> tvStandard;   // tvstd
    bool operator==(const TInputSettings&) const = default;
};

// What an opened input offers the outputs after it as their defaults: the size, aspect, pixel
// format and rate of its (last) picture stream, the sound format of its (last) sound stream.
struct TSourceDefaults {
    bool picture = false;                    // a picture stream was seen
    int frameWidth = 0, frameHeight = 0;     // as shown (turned upright)
    double frameAspectRatio = 0.0;           // 0: the stream had no size
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate = {0, 0};           // 0/0: no picture rate (a cover picture)
    bool sound = false;                      // a sound stream was seen
    int64_t channelLayout = 0;               // channel mask, 0 = not a native order
    int channels = 0, sampleRate = 0;        // 0 = unknown
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
};

// The file part of an output, kept by TOutputFile.
struct TOutputFileSettings {
    std::string formatName;                  // f: forced container (empty = from the file name)
    std::vector<std::pair<std::string, std::string>> metadata;  // metadata, in order given
    std::array<int, MAX_STREAMS> streamIds{};  // streamid: stream index -> stream id (0 = the muxer's)
    int64_t timestampSeconds = 0;            // timestamp (creation time; 0 = none)
    double muxPreloadSeconds = 0.5;          // muxpreload
    double muxMaxDelaySeconds = 0.7;         // muxdelay
    int loopOutput = -1;                     // loop_output (-1 = none)
    bool operator==(const TOutputFileSettings&) const = default;
};

// The next output and its streams. The output file takes the file part; each new stream takes
// the part of its type; the encoding parameters stay for the streams and outputs after it.
struct TOutputSettings {
    TOutputFileSettings file;

    // ---- per stream type ----
    TStreamKindSettings video, audio, subtitle;

    // ---- picture encoding ----
    int frameWidth = 0, frameHeight = 0;     // s (an opened input sets its size, the crop options cut it)
    double frameAspectRatio = 0.0;           // aspect (display aspect ratio; 0 = none)
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // pix_fmt (taken by the next picture stream)
    AVRational frameRate = {0, 0};           // r (0/0: 25/1)
    double qscale = 0.0;                     // qscale (0 = bit-rate control)
    std::optional<TQuantMatrix> intraMatrix; // intra_matrix
    std::optional<TQuantMatrix> interMatrix; // inter_matrix
    std::optional<std::string> rcOverride;   // rc_override (parsed when the stream is made)
    bool sameq = false;                      // sameq
    int meThreshold = 0;                     // me_threshold
    int intraDcPrecision = 8;                // dc (the encoder receives value - 8)
    bool intraOnly = false;                  // intra (gop size 0)
    int videoGlobalHeader = 0;               // vglobal
    bool forceFps = false;                   // force_fps
    bool psnr = false;                       // psnr
    int pass = 0;                            // pass (0 = single pass, 1 or 2)

    // ---- sound encoding ----
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;  // sample_fmt
    int audioSampleRate = 44100;             // ar
    int audioChannels = 2;                   // ac
    int64_t inputChannelLayout = 0;          // channel mask of the last opened input's sound
    double audioQuality = -99999.0;          // aq (-99999 = none)

    TStreamKindSettings& Kind(AVMediaType type) {
        return type == AVMEDIA_TYPE_VIDEO ? video : type == AVMEDIA_TYPE_AUDIO ? audio : subtitle;
    }
    // The file part for the output being added: its format, metadata and stream ids go with it,
    // the muxer settings and creation time stay for the outputs after it.
    TOutputFileSettings TakeFile();
    // An input was opened: its picture and sound become the defaults of what follows.
    void TakeSourceDefaults(const TSourceDefaults& d);
    bool operator==(const TOutputSettings&) const = default;
};

// The whole run: read as const by the run (and by the files for what they share with it).
struct TRunSettings {
    // ---- the outputs' window in the sources' time ----
    int64_t startTimeUs = 0;                 // ss given after the inputs (0 = from the start)
    int64_t recordingTimeUs = INT64_MAX;     // t (INT64_MAX = none)
    std::array<int, 4> maxFrames = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};  // vframes/aframes/dframes/(subtitle), TMaxFramesIndex
    int64_t limitFileSizeBytes = 0;          // fs (0 = no limit)

    // ---- timing ----
    int videoSyncMethod = -1;                // vsync
    int audioSyncMethod = 0;                 // async
    double audioDriftThresholdSeconds = 0.1; // adrift_threshold
    double dtsDeltaThresholdSeconds = 10.0;  // dts_delta_threshold
    bool copyTimestamps = false;             // copyts
    bool shortest = false;                   // shortest
    bool rateEmulation = false;              // re
    bool inputSync = false;                  // isync
    int copyInitialNonKeyframes = 0;         // copyinkf

    // ---- the picture and sound paths ----
    int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;  // croptop ... cropright
    std::string videoFilters;                // vf / vfilters
    bool deinterlace = false;                // deinterlace
    int topFieldFirst = -1;                  // top (-1 = auto)
    bool sameq = false;                      // sameq: the decoders report their quantisers
    bool keepPictureType = false;            // me_threshold non-zero: the decoded picture types go on
    bool forceFps = false;                   // force_fps: a filter chain's rate stays as it is
    int audioVolume = 256;                   // vol (256 = unchanged)
    bool usingVideoHooks = false;            // a "vhook" module was added (the task's hook list holds it)
    // Subtitles drawn into the first input's pictures before the custom hook: a filter chain for
    // text subtitles (burnvf), or a picture subtitle stream of that input (burnsub, -1 none), kept
    // inside the part of the picture x, y, width, height (burnarea; width 0: the whole picture).
    std::string burnFilters;                 // burnvf
    int burnStream = -1;                     // burnsub
    std::array<int, 4> burnArea = {0, 0, 0, 0};  // burnarea

    // ---- mapping ----
    std::vector<TStreamMap> streamMaps;      // map
    std::vector<TMetaDataMap> metaDataMaps;  // map_meta_data

    // ---- passes and statistics ----
    std::string passLogFile;                 // passlogfile (prefix)
    std::optional<std::string> vstatsFile;   // vstats / vstats_file
    bool qpHistogram = false;                // qphist

    // ---- diagnostics ----
    bool dumpPackets = false;                // dump
    bool dumpHex = false;                    // hex
    bool exitOnError = false;                // xerror
    int verbose = 1;                         // v

    // ---- not set by options ----
    // Threads of every codec context: 0 lets the library use one per core.
    int threadCount = 0;
    // Initial flags of the option store's scaler context (SWS_BICUBIC).
    int swsFlags = 4;

    bool operator==(const TRunSettings&) const = default;
};

// A task's records: the pending input and output and the run's.
struct TTaskSettings {
    TInputSettings nextInput;
    TOutputSettings nextOutput;
    TRunSettings run;

    // The pending input record for the input being opened; a fresh one takes its place. What was
    // given before an input belongs to it alone: a start position is its seek (not the outputs'
    // window), codec names name its decoders, a format is its container.
    TInputSettings TakeInput();
    // "ss": the next input's seek, or (given after the inputs) the outputs' window start.
    void SetStartTime(int64_t us) { nextInput.seekUs = run.startTimeUs = us; }
    bool operator==(const TTaskSettings&) const = default;
};
