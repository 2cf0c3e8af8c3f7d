// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SourceProber.h"

#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

// Description and patterns alternate; the descriptions are shown translated (context
// "OpenDialogFilter").
const char* const kOpenDialogFilter =
    QT_TRANSLATE_NOOP("OpenDialogFilter", "All Supported Video Formats") "|*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.3G2;*.M4V;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.SWF;*.WEBM;*.OGV;*.M2TS;*.MTS;*.MXF;|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "All Supported Audio Formats") "|*.MP3;*.AAC;*.WAV;*.WMA;*.OGG;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;*.WV;*.TTA;*.AC3;*.DTS;*.OPUS;*.OGA;*.AIFF;*.AIF;*.AMR;*.SPX;|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "AVI files (*.avi)") "|*.avi|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MPEG4 files (*.mp4)") "|*.mp4|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MPEG files (*.mpg,*.mpeg)") "|*.mpg;*.mpeg|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "3GP files (*.3gp,*.3g2)") "|*.3gp;*.3g2|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Itunes Video files (*.m4v)") "|*.m4v|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Windows Media files (*.wmv,*.asf)") "|*.wmv;*.asf|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Real Media files (*.rm,*.rmvb)") "|*.rm;*.rmvb|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Video CD files (*.dat)") "|*.dat|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Quick Time files (*.mov)") "|*.mov|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Flash Video files (*.flv)") "|*.flv|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Matroska Video files (*.mkv)") "|*.mkv|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MJPEG Video files (*.mjpg,*.mjpeg)") "|*.mjpg;*.mjpeg|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Animated GIF files (*.gif)") "|*.gif|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "H.264/MPEG4 AVC Video files (*.mts,*.m2ts)") "|*.mts;*.m2ts|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "DVD video object files (*.vob)") "|*.vob|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MPEG-1 Video files (*.mpv)") "|*.mpv|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Video Transport Stream files (*.ts)") "|*.ts|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "TP Video files (*.tp)") "|*.tp|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Maceomeida Flash files (*.swf)") "|*.swf|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MP3 Audio files (*.mp3)") "|*.mp3|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Advanced Audio Coding files (*.aac)") "|*.aac|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Monkey's Audio files (*.ape)") "|*.ape|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Ogg Vorbis Audio files (*.ogg)") "|*.ogg|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Windows Media Audio files (*.wma)") "|*.wma|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MusePack Audio files (*.mpc)") "|*.mpc|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MPEG Audio files (*.mpa)") "|*.mpa|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MPEG-4 Audio files (*.m4a)") "|*.m4a|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Matroska Audio files (*.mka)") "|*.mka|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "DTS Audio files (*.dts)") "|*.dts|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Audio Codec 3 files (*.ac3)") "|*.ac3|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Speex Audio files (*.spx)") "|*.spx|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "Real Audio files (*.ra,*.ram)") "|*.ra;*.ram|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "MPEG Layer II Compressed Audio files (*.mp2)") "|*.mp2|"
    QT_TRANSLATE_NOOP("OpenDialogFilter", "All files (*.*)") "|*.*";

// Cancel joins any earlier worker first: assigning to worker_ while it still holds a joinable
// thread would call std::terminate. cancel_ is cleared only after that join, so the old worker
// never sees the new run's flag.
void TSourceProber::Start(std::vector<std::string> paths, TProgress onProgress, TDone onDone) {
    Cancel();
    cancel_ = false;
    // Set before the thread starts, so Idle() is false from the moment Start returns.
    running_ = true;
    worker_ = std::thread([this, paths = std::move(paths), onProgress = std::move(onProgress),
                           onDone = std::move(onDone)] {
        // The worker checks cancel_ through its address; the captured this stays valid because the
        // destructor's Cancel joins the thread before the members go.
        std::vector<TProbedSource> sources = ProbeSources(paths, &cancel_, onProgress);
        // onDone runs on the worker thread; a cancel that arrives after ProbeSources has returned
        // still suppresses it.
        if (!cancel_ && onDone) onDone(std::move(sources));
        running_ = false;
    });
}

// Also called by the destructor; once it returns no worker touches the object, and cancel_ stays
// true until the next Start clears it.
void TSourceProber::Cancel() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    running_ = false;
}

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // Through unsigned char so that bytes above 127 never reach std::tolower as negative values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The extensions of every media pattern of the filter ("*.avi" gives ".avi"); "*.*" is not one.
const std::set<std::string>& MediaExtensions() {
    // Built once, on first use; the initialisation of a function-local static is thread-safe in
    // C++, so concurrent callers all see the finished set.
    static const std::set<std::string> extensions = [] {
        std::set<std::string> set;
        const std::string_view filter = kOpenDialogFilter;
        size_t start = 0;
        bool patterns = false;  // the parts alternate: description, patterns
        // The last part, "*.*", has no '|' after it, so bar becomes size() and start becomes
        // size()+1, which ends the loop.
        while (start <= filter.size()) {
            size_t bar = filter.find('|', start);
            if (bar == std::string_view::npos) bar = filter.size();
            if (patterns) {
                const std::string_view part = filter.substr(start, bar - start);
                size_t p = 0;
                while (p < part.size()) {
                    size_t semi = part.find(';', p);
                    if (semi == std::string_view::npos) semi = part.size();
                    const std::string_view pattern = part.substr(p, semi - p);
                    // "*.AVI" is stored as ".avi"; "*.*" is skipped so "All files" does not make
                    // every name a media file, and the set absorbs the repeated "*.OGG".
                    if (pattern.size() > 2 && pattern.substr(0, 2) == "*." && pattern != "*.*")
                        set.insert(Lower(pattern.substr(1)));
                    p = semi + 1;
                }
            }
            patterns = !patterns;
            start = bar + 1;
        }
        return set;
    }();
    return extensions;
}

}  // namespace

bool IsMediaFileName(const std::string& name) {
    // Only the last extension counts: "clip.MKV" gives ".mkv" and matches, "a.tar.gz" gives ".gz",
    // and a name with no dot gives "" and is rejected.
    const std::string ext = Lower(fs::path(name).extension().string());
    return !ext.empty() && MediaExtensions().count(ext) > 0;
}

std::vector<std::string> ExpandMediaPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        std::error_code ec;
        // Anything that is not a folder, a missing path included (the error only makes
        // is_directory false), passes through unchanged.
        if (!fs::is_directory(path, ec)) {
            out.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code fileEc;
            if (it->is_regular_file(fileEc) && IsMediaFileName(it->path().filename().string()))
                found.push_back(it->path().string());
        }
        // Sorted by full path, byte by byte, so capitals come first ("B.mkv" before "a.mkv"); each
        // folder's files stay at the folder's place among the given paths.
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}
