// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormatCatalogue.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

using N = std::string_view;

// Names are stored as "FormatName" and keep their historic spelling; the desktop program shows
// them (and the category captions) translated, context "FormatCatalogue".
constexpr std::array<N, 9> kAppleIPod = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod Video MPEG-4 (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod Video H.264 (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod MPEG-4 Excellent (320 x 240)(*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod MPEG-4 Normal (320 x 240)(*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod MPEG-4 Mini (320 x 240)(*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod Touch MPEG-4 Excellent (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod Touch MPEG-4 (480 x 320) (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod Touch MPEG-4 (320 x 240) (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPod Touch MPEG-4 Wide Screen (*.mp4)"),
};
constexpr std::array<N, 5> kAppleIPhone = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPhone MPEG-4 Extra Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPhone MPEG-4 Wide Screen (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPhone MPEG-4 Movie (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPhone Movie for 480p TV Out (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iPhone Movie for 576p TV Out (*.mp4)"),
};
constexpr std::array<N, 6> kAppleTV = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Apple TV (640 x 480) MPEG-4 Excellent (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Apple TV (640 x 480) MPEG-4 Normal (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Apple TV (640 x 480) MPEG-4 Mini (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Apple H.264 (320 x 240) (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Apple H.264 480P (640 x 480) (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Apple H.264 720p (1280 x 720) (*.mp4)"),
};
constexpr std::array<N, 1> kGPhone = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "GPhone MPEG-4 Movie (*.mp4)"),
};
constexpr std::array<N, 5> kSonyPSP = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "PSP MPEG-4 Excellent Quality (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "PSP MPEG-4 Normal Quality (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "PSP MPEG-4 Mini Size (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "PSP H.264/AVC Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "PSP Video (480P) (*.mp4)"),
};
constexpr std::array<N, 4> kSonyPS3 = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "PS3 MPEG-4 Video (480P) (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "PS3 MPEG-4 Video (480P) Excellent (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "PS3 MPEG-4 Video (720P) (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "PS3 MPEG-4 Video (1080P) (*.mp4)"),
};
constexpr std::array<N, 3> kZune = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Microsoft Zune MPEG-4 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Microsoft Zune MPEG-4 AVC Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Microsoft Zune Windows Media Video (*.wmv)"),
};
constexpr std::array<N, 3> kWalkman = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Sony Walkman MPEG-4 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Sony Walkman AVC Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Sony Walkman WMV Video (*.wmv)"),
};
constexpr std::array<N, 7> kArchos = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Archos H.264 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Archos MPEG4 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Archos 105 Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Archos 404/405 Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Archos 504/604 Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Archos 605/705/TV+ Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Archos AV500/700 Video (*.avi)"),
};
constexpr std::array<N, 7> kCreativeZen = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Creative Zen H.264 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Creative Zen MPEG4 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Creative Zen Xvid Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Creative Zen X-Fi Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Creative Zen Vison Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Creative Zen Vison M Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Creative Zen Vison W Video (*.avi)"),
};
constexpr std::array<N, 10> kIRiver = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver H.264 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver MPEG4 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver WMV Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver Xvid Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver E10 Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver U10/Clix Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver B20/X20/Clix 2/E100/Lplayer Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver Spinn/D28/DICPLE D30 Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver P10/P20 Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)"),
};
constexpr std::array<N, 3> kSansa = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Sandisk Sansa AVI Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Sandisk Sansa WMV Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Sandisk Sansa MPEG-4 Video (*.mp4)"),
};
constexpr std::array<N, 3> kXbox = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Microsoft Xbox WMV Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Microsoft Xbox AVI Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Microsoft Xbox MPEG-4 Video (*.mp4)"),
};
constexpr std::array<N, 2> kWii = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Nitendeo Wii AVI Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Nitendeo Wii MOV Video (*.mov)"),
};
constexpr std::array<N, 6> kMobilePhone = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Mobile Phone 3GP h263 Video(*.3gp)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Mobile Phone 3GP MPEG-4 Video(*.3gp)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Mobile Phone 3GP2 h263 Video(*.3gp)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Mobile Phone 3GP2 MPEG-4 Video(*.3gp)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Mobile Phone MPEG-4 Video(*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Nokia N Series MPEG-4 Video(*.mp4)"),
};
constexpr std::array<N, 1> kBlackBerry = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "BlackBerry MPEG-4 Video(*.mp4)"),
};
constexpr std::array<N, 1> kNokia = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Nokia N Series MPEG-4 Video (*.mp4)"),
};
constexpr std::array<N, 8> kWindowsMobile = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Dell Axim 51 Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Dell Axim 51V Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HP iPAQ hw6500 Series Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HP iPAQ hx2000/rx3000/rx1900 Series Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HP iPAQ hx4700 Series Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Palm Treo Series Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HTC Touch Diamond Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "General Pocket PC Video (*.wmv)"),
};
constexpr std::array<N, 1> kQuickTime = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "MOV - Quick Time Video (*.mov)"),
};
constexpr std::array<N, 2> kFlash = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Flash Video Format (*.flv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Flash SWF Format (*.swf)"),
};
constexpr std::array<N, 1> kGigabeat = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "Toshiba Gigabeat WMV Movie (*.wmv)"),
};
constexpr std::array<N, 9> kHDVideo = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD AVI Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD Divx Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD H.264/MPEG-4 AVC Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD MOV Video (*.mov)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD WMV Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD MPEG-4 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD Xvid Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD MPEG2-PS Video (*.mpg)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "HD MPEG2-TS Video (*.ts)"),
};
constexpr std::array<N, 1> kMatroska = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "MKV - Matroska Video (*.mkv)"),
};
constexpr std::array<N, 10> kGeneralVideo = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "MPEG-1 Video (*.mpg)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "MPEG-2 Video (*.mpg)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "MPEG-4 Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "H.264/MPEG-4 AVC Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "AVI Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "WMV Video (*.wmv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Divx Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Xvid Video (*.avi)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "DV - NTSC -Digital Video Format (*.dv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "DV - PAL -Digital Video Format (*.dv)"),
};
constexpr std::array<N, 7> kGeneralAudio = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "MP3 MPEG Layer-3 Audio (*.mp3)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "AAC Advenced Audio Codec (*.aac)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "M4A MPEG-4 Audio (*.m4a)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "WMA - Windows Meida Audio (*.wma)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "WAV - Waveform Audio (*.wav)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "OGG Vorbis Audio Codec (*.ogg)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "AC-3 Audio Codec (*.ac3)"),
};
// The codecs of today, after the device profiles.
constexpr std::array<N, 8> kTodaysFormats = {
    QT_TRANSLATE_NOOP("FormatCatalogue", "H.265/HEVC Video (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "H.265/HEVC Video (*.mkv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "AV1 Video (*.mkv)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "AV1 Video (*.webm)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "VP9 Video (*.webm)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "H.264 Full HD (1920 x 1080) (*.mp4)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "Opus Audio (*.opus)"),
    QT_TRANSLATE_NOOP("FormatCatalogue", "FLAC Lossless Audio (*.flac)"),
};

constexpr std::array<TFormatCategory, kFormatCategoryCount> kCategories = {{
    {0, QT_TRANSLATE_NOOP("FormatCatalogue", "Apple iPod"), kAppleIPod},
    {1, QT_TRANSLATE_NOOP("FormatCatalogue", "Apple iPhone"), kAppleIPhone},
    {2, QT_TRANSLATE_NOOP("FormatCatalogue", "Apple TV"), kAppleTV},
    {3, QT_TRANSLATE_NOOP("FormatCatalogue", "GPhone"), kGPhone},
    {4, QT_TRANSLATE_NOOP("FormatCatalogue", "Sony PSP"), kSonyPSP},
    {5, QT_TRANSLATE_NOOP("FormatCatalogue", "Sony PS3"), kSonyPS3},
    {6, QT_TRANSLATE_NOOP("FormatCatalogue", "Microsoft Zune"), kZune},
    {7, QT_TRANSLATE_NOOP("FormatCatalogue", "Sony Walkman"), kWalkman},
    {8, QT_TRANSLATE_NOOP("FormatCatalogue", "Archos"), kArchos},
    {9, QT_TRANSLATE_NOOP("FormatCatalogue", "Creative Zen"), kCreativeZen},
    {10, QT_TRANSLATE_NOOP("FormatCatalogue", "iRiver"), kIRiver},
    {11, QT_TRANSLATE_NOOP("FormatCatalogue", "Sandisk Sansa"), kSansa},
    {12, QT_TRANSLATE_NOOP("FormatCatalogue", "Microsoft xbox 360"), kXbox},
    {13, QT_TRANSLATE_NOOP("FormatCatalogue", "Nitendeo WII"), kWii},
    {14, QT_TRANSLATE_NOOP("FormatCatalogue", "Mobile Phone"), kMobilePhone},
    {15, QT_TRANSLATE_NOOP("FormatCatalogue", "BlackBerry"), kBlackBerry},
    {16, QT_TRANSLATE_NOOP("FormatCatalogue", "Nokia"), kNokia},
    {17, QT_TRANSLATE_NOOP("FormatCatalogue", "Windows Mobile"), kWindowsMobile},
    {18, QT_TRANSLATE_NOOP("FormatCatalogue", "Quick Time Video - MOV"), kQuickTime},
    {19, QT_TRANSLATE_NOOP("FormatCatalogue", "Flash Video"), kFlash},
    {20, QT_TRANSLATE_NOOP("FormatCatalogue", "Toshiba Gigabeat"), kGigabeat},
    {21, QT_TRANSLATE_NOOP("FormatCatalogue", "HD Video"), kHDVideo},
    {22, QT_TRANSLATE_NOOP("FormatCatalogue", "Matroska Video - MKV"), kMatroska},
    {23, QT_TRANSLATE_NOOP("FormatCatalogue", "General Video formates"), kGeneralVideo},
    {24, QT_TRANSLATE_NOOP("FormatCatalogue", "General Audio formates"), kGeneralAudio},
    {25, QT_TRANSLATE_NOOP("FormatCatalogue", "Today's formats"), kTodaysFormats},
}};

std::vector<TFormatEntry> BuildEntries() {
    std::vector<TFormatEntry> entries;
    for (const TFormatCategory& c : kCategories)
        for (size_t p = 0; p < c.formats.size(); ++p)
            entries.push_back({FormatCode(c.index, static_cast<int>(p)), c.index, static_cast<int>(p), c.formats[p]});
    return entries;
}

// Blanks and control characters at both ends go.
std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const TFormatCategory> FormatCategories() { return kCategories; }

std::span<const TFormatEntry> AllFormats() {
    static const std::vector<TFormatEntry> entries = BuildEntries();
    return entries;
}

int FormatCode(int category, int position) { return category * 100 + position; }

std::optional<TFormatEntry> FindFormatByCode(int code) {
    for (const TFormatEntry& e : AllFormats())
        if (e.code == code) return e;
    return std::nullopt;
}

std::optional<TFormatEntry> FindFormatByName(std::string_view name) {
    const std::string_view sought = Trim(name);
    for (const TFormatEntry& e : AllFormats())
        if (SameTextIgnoringCase(e.name, sought)) return e;
    return std::nullopt;
}

std::string FormatSection(int code) { return "formatInfo" + std::to_string(code); }
