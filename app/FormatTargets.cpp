// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormatTargets.h"

#include <algorithm>
#include <array>

namespace {

using P = TH264Profile;

// Containers as the demuxers name them when the output is read back.
constexpr std::string_view kMp4 = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr std::string_view kAvi = "avi";
constexpr std::string_view kAsf = "asf";
constexpr std::string_view kMkv = "matroska,webm";

// Sample rates.
constexpr std::string_view kAacRates = "8000,11025,12000,16000,22050,24000,32000,44100,48000";
constexpr std::string_view kMp3Rates = kAacRates;
constexpr std::string_view kWmaRates = "8000,11025,16000,22050,32000,44100,48000";
constexpr std::string_view kMp2Rates = "16000,22050,24000,32000,44100,48000";
constexpr std::string_view kAc3Rates = "32000,44100,48000";
constexpr std::string_view kAnyRates =
    "8000,11025,12000,16000,22050,24000,32000,44100,48000,64000,88200,96000,176400,192000";
constexpr std::string_view kOpusRates = "8000,12000,16000,24000,48000";

// Sound of the families.
constexpr TAudioTarget kAacStereo{"aac", 2, kAacRates};
constexpr TAudioTarget kMp3Stereo{"mp3", 2, kMp3Rates};
constexpr TAudioTarget kWmaStereo{"wmav2,wmav1", 2, kWmaRates};
constexpr TAudioTarget kPhoneAudio{"amr_nb,aac", 2, kAacRates};
constexpr TAudioTarget kAviAudio{"mp3,ac3", 6, kMp3Rates};
constexpr TAudioTarget kHdAac{"aac,ac3", 8, kAacRates};

// ---- Apple: iPod (5th generation, classic, nano 3rd generation, touch), iPhone and Apple TV
// technical specifications as published by Apple: H.264 up to 768 kbit/s, 320x240, 30 fps,
// Baseline up to level 1.3; H.264 up to 2.5 Mbit/s, 640x480, 30 fps, Baseline up to level 3.0;
// MPEG-4 up to 2.5 Mbit/s, 640x480, 30 fps, Simple Profile; AAC-LC up to 160 kbit/s, 48 kHz,
// stereo. Apple TV (1st generation): MPEG-4 SP up to 3 Mbit/s at 720x432 (640x480 holds fewer
// pixels and plays as well: the ceiling here is 720x480); H.264 Main Profile 1280x720 at 24 fps,
// raised to 30 fps (level 3.1) and 5 Mbit/s by the 2nd generation.
constexpr TVideoTarget kIPodMpeg4{"mpeg4", P::None, 0, 640, 480, 30, 2500};
constexpr TVideoTarget kIPodH264{"h264", P::Baseline, 30, 640, 480, 30, 2500};
constexpr TVideoTarget kIPhone{"mpeg4,h264", P::Baseline, 30, 640, 480, 30, 2500};
constexpr TVideoTarget kAppleTvMpeg4{"mpeg4", P::None, 0, 720, 480, 30, 3000};

// ---- First Android phones (HTC Dream): Android's published supported media formats, H.264
// Baseline and MPEG-4 SP; the 480x360 at 30 fps of its encoding recommendations as the picture
// ceiling; the bit rate follows the iPhone of the same years.
constexpr TVideoTarget kGPhone{"mpeg4,h264", P::Baseline, 30, 480, 360, 30, 2500};

// ---- Sony PSP (system software 3.30 and later, Sony's published video specifications): MPEG-4
// SP up to 480x272; H.264/AVC Main Profile (CABAC) level 3.0 up to 720x480; AAC-LC at 24, 44.1
// or 48 kHz. No bit rate is published beyond the level's (10 Mbit/s); 4 Mbit/s for MPEG-4 SP
// follows the iPod's class.
constexpr TVideoTarget kPspMpeg4{"mpeg4", P::None, 0, 480, 272, 30, 4000};
constexpr TVideoTarget kPspH264{"h264", P::Main, 30, 720, 480, 30, 10000, true};
constexpr TAudioTarget kPspAudio{"aac", 2, "24000,44100,48000"};

// ---- Sony PS3 (Sony's published playback formats): MPEG-4 SP/ASP and H.264 High Profile up to
// level 4.1, 1920x1080; AAC-LC.
constexpr TVideoTarget kPs3{"mpeg4,h264", P::High, 41, 1920, 1080, 30, 50000, true};

// ---- Microsoft Zune (30/80 GB, firmware 2 and 3, Microsoft's published specifications): H.264
// Baseline up to 320x240 at 30 fps and 1.5 Mbit/s (level 3.0 at most), MPEG-4 SP up to 320x240
// and 2.5 Mbit/s, WMV9 up to 320x240 and 3 Mbit/s; AAC-LC, WMA stereo.
// ---- Sony Walkman video models (NWZ-A800/S700, Sony's published specifications): AVC Baseline
// 320x240 at 30 fps up to 768 kbit/s, MPEG-4 SP 320x240 up to 2.5 Mbit/s, WMV9 320x240 up to
// 768 kbit/s; AAC-LC stereo.
constexpr TVideoTarget kQvgaMpeg4{"mpeg4", P::None, 0, 320, 240, 30, 2500};
constexpr TVideoTarget kZuneH264{"h264", P::Baseline, 30, 320, 240, 30, 1500};
constexpr TVideoTarget kZuneWmv{"wmv2,wmv1", P::None, 0, 320, 240, 30, 3000};
constexpr TVideoTarget kWalkmanH264{"h264", P::Baseline, 13, 320, 240, 30, 768};
constexpr TVideoTarget kWalkmanWmv{"wmv2,wmv1", P::None, 0, 320, 240, 30, 768};

// ---- Archos (605, 5 and 7 generation, Archos' published specifications): H.264 up to 800x480
// at 30 fps (this needs level 3.1), MPEG-4 SP/ASP (Xvid) in AVI up to 720x576 at 30 fps and
// 2.5 Mbit/s, WMV9 on the 105 at its 160x128 screen; MP3 or AAC stereo. Baseline for H.264: the
// players of the generation without the HD plug-in decode no more.
constexpr TVideoTarget kArchosH264{"h264", P::Baseline, 31, 800, 576, 30, 2500};
constexpr TVideoTarget kArchosMpeg4{"mpeg4", P::None, 0, 800, 576, 30, 2500, true};

// ---- Creative Zen, iRiver, SanDisk Sansa and Toshiba Gigabeat players: the makers publish
// "MPEG-4 SP / Xvid / WMV9, up to the screen size, 30 fps"; their H.264 (where offered) follows
// the iPod of the same years (Baseline up to level 3.0) and the bit rates follow it too.
constexpr TVideoTarget kPlayerH264{"h264", P::Baseline, 30, 320, 240, 30, 1500};
constexpr TVideoTarget PlayerMpeg4(int w, int h) { return {"mpeg4", P::None, 0, w, h, 30, 2500}; }
constexpr TVideoTarget PlayerWmv(int w, int h) { return {"wmv2,wmv1", P::None, 0, w, h, 30, 1500}; }

// ---- Xbox 360 (Microsoft's published video playback specifications): H.264 Baseline, Main and
// High up to level 4.1, 1920x1080 at 30 fps, 10 Mbit/s, AAC-LC stereo; MPEG-4 Part 2 SP/ASP
// 1280x720 at 30 fps, 5 Mbit/s; WMV7/8/9 1280x720 at 30 fps, 15 Mbit/s, WMA; AVI (DivX, Xvid)
// 1280x720 at 30 fps, 5 Mbit/s, with MP3 or Dolby Digital up to 5.1.
constexpr TVideoTarget kXboxWmv{"wmv2,wmv1", P::None, 0, 1280, 720, 30, 15000};
constexpr TVideoTarget kXboxAvi{"mpeg4", P::None, 0, 1280, 720, 30, 5000, true};
constexpr TVideoTarget kXboxMp4{"mpeg4,h264", P::High, 41, 1920, 1080, 30, 10000, true};

// ---- Wii Photo Channel (Nintendo's published support): Motion JPEG in AVI or MOV up to 640x480
// at 30 fps, 16-bit PCM or IMA-ADPCM sound.
constexpr TVideoTarget kWiiMjpeg{"mjpeg", P::None, 0, 640, 480, 30, 8000, false, "yuvj420p,yuvj422p"};
constexpr TAudioTarget kWiiAudio{"pcm_s16le,adpcm_ima_wav", 2, kWmaRates};

// ---- Mobile phones (3GPP TS 26.234/26.244 codec profiles: H.263 Profile 0 and MPEG-4 SP up to
// CIF, AMR-NB or AAC-LC); Nokia N series (N95, Nokia's published specifications: MPEG-4 SP up to
// VGA at 30 fps, 2 Mbit/s); BlackBerry Bold (RIM's published specifications: MPEG-4 SP up to
// 480x360 at 30 fps, 1.5 Mbit/s). Phones of the MP4 generation follow the iPhone.
constexpr TVideoTarget kPhoneH263{"h263", P::None, 0, 352, 288, 30, 384};
constexpr TVideoTarget kPhoneMpeg4{"mpeg4,h263", P::None, 0, 352, 288, 30, 384};
constexpr TVideoTarget kNokia{"mpeg4", P::None, 0, 640, 480, 30, 2000};

// ---- Windows Mobile devices: Windows Media Player 10 Mobile plays WMV9 Simple Profile up to the
// screen size at 30 fps; the devices' own screens (their makers' specifications) are the
// ceilings, portrait screens turned to landscape.
// ---- Generic files (QuickTime, Flash, HD, Matroska, general video): no device; they follow the
// 1080p players of their time (Blu-ray and the game consoles: H.264 High up to 1920x1080; 60
// pictures a second at level 4.2), MPEG-2 Main Profile at High Level for the MPEG-2 files (ISO/IEC
// 13818-2: 1920x1088, 80 Mbit/s), and 8-bit 4:2:0 pictures, which every player decodes.
constexpr TVideoTarget Generic(std::string_view codecs, std::string_view pixelFormats = "yuv420p") {
    return {codecs, P::High, 42, 1920, 1080, 60, 62500, true, pixelFormats};
}
constexpr std::string_view kMjpegOr420 = "yuv420p,yuvj420p,yuvj422p";

// ---- DV (IEC 61834): 720x480 at 29.97 fps in 4:1:1, 720x576 at 25 fps in 4:2:0, 25 Mbit/s,
// 16-bit PCM at 48 kHz (32 kHz with 625 lines).
constexpr TVideoTarget kDvNtsc{"dvvideo", P::None, 0, 720, 480, 30, 25000, false, "yuv411p"};
constexpr TVideoTarget kDvPal{"dvvideo", P::None, 0, 720, 576, 25, 25000, false, "yuv420p"};

// ---- Today's formats: what browsers and current players take. HEVC Main/Main 10, AV1 Main and
// VP9 profiles 0/2 up to 3840x2160 at 60 fps, 8 or 10 bits, HDR (PQ/HLG, BT.2020) kept; H.264
// Full HD as the High profile at level 4.2 in 8-bit 4:2:0 (the profile every browser decodes).
constexpr TVideoTarget Today(std::string_view codec) {
    return {codec, P::None, 0, 3840, 2160, 60, 100000, true, "yuv420p,yuv420p10le", true};
}
constexpr TAudioTarget kTodayAudio{"aac,opus,ac3,flac,vorbis", 8, kAnyRates};

constexpr TVideoTarget kNone{};

constexpr auto kTable = std::to_array<TFormatTarget>({
    // Apple iPod
    {0, kMp4, kIPodMpeg4, kAacStereo},
    {1, kMp4, kIPodH264, kAacStereo},
    {2, kMp4, kIPodMpeg4, kAacStereo},
    {3, kMp4, kIPodMpeg4, kAacStereo},
    {4, kMp4, kIPodMpeg4, kAacStereo},
    {5, kMp4, kIPodMpeg4, kAacStereo},
    {6, kMp4, kIPodMpeg4, kAacStereo},
    {7, kMp4, kIPodMpeg4, kAacStereo},
    {8, kMp4, kIPodMpeg4, kAacStereo},
    // Apple iPhone
    {100, kMp4, kIPodMpeg4, kAacStereo},
    {101, kMp4, kIPodMpeg4, kAacStereo},
    {102, kMp4, kIPhone, kAacStereo},
    {103, kMp4, kIPhone, kAacStereo},
    {104, kMp4, kIPhone, kAacStereo},
    // Apple TV
    {200, kMp4, kAppleTvMpeg4, kAacStereo},
    {201, kMp4, kAppleTvMpeg4, kAacStereo},
    {202, kMp4, kAppleTvMpeg4, kAacStereo},
    {203, kMp4, {"h264", P::Baseline, 13, 320, 240, 30, 768}, kAacStereo},
    {204, kMp4, {"h264", P::Baseline, 30, 640, 480, 30, 1500}, kAacStereo},
    {205, kMp4, {"h264", P::Main, 31, 1280, 720, 30, 5000, true}, kAacStereo},
    // GPhone
    {300, kMp4, kGPhone, kAacStereo},
    // Sony PSP
    {400, kMp4, kPspMpeg4, kPspAudio},
    {401, kMp4, kPspMpeg4, kPspAudio},
    {402, kMp4, kPspMpeg4, kPspAudio},
    {403, kMp4, kPspH264, kPspAudio},
    {404, kMp4, kPspH264, kPspAudio},
    // Sony PS3
    {500, kMp4, kPs3, kAacStereo},
    {501, kMp4, kPs3, kAacStereo},
    {502, kMp4, kPs3, kAacStereo},
    {503, kMp4, kPs3, kAacStereo},
    // Microsoft Zune
    {600, kMp4, kQvgaMpeg4, kAacStereo},
    {601, kMp4, kZuneH264, kAacStereo},
    {602, kAsf, kZuneWmv, kWmaStereo},
    // Sony Walkman
    {700, kMp4, kQvgaMpeg4, kAacStereo},
    {701, kMp4, kWalkmanH264, kAacStereo},
    {702, kAsf, kWalkmanWmv, kWmaStereo},
    // Archos
    {800, kMp4, kArchosH264, kAacStereo},
    {801, kMp4, kArchosMpeg4, kAacStereo},
    {802, kAsf, PlayerWmv(320, 240), kWmaStereo},
    {803, kAvi, kArchosMpeg4, kMp3Stereo},
    {804, kAvi, kArchosMpeg4, kMp3Stereo},
    {805, kAvi, kArchosMpeg4, kMp3Stereo},
    {806, kAvi, kArchosMpeg4, kMp3Stereo},
    // Creative Zen (Vision: 640x480 screen out, Vision W: 480x272)
    {900, kMp4, kPlayerH264, kAacStereo},
    {901, kMp4, PlayerMpeg4(320, 240), kAacStereo},
    {902, kAvi, PlayerMpeg4(320, 240), kMp3Stereo},
    {903, kAvi, PlayerMpeg4(320, 240), kMp3Stereo},
    {904, kAvi, PlayerMpeg4(640, 480), kMp3Stereo},
    {905, kAvi, PlayerMpeg4(320, 240), kMp3Stereo},
    {906, kAvi, PlayerMpeg4(480, 272), kMp3Stereo},
    // iRiver
    {1000, kMp4, kPlayerH264, kAacStereo},
    {1001, kMp4, PlayerMpeg4(320, 240), kAacStereo},
    {1002, kAsf, PlayerWmv(320, 240), kWmaStereo},
    {1003, kAvi, PlayerMpeg4(320, 240), kMp3Stereo},
    {1004, kAvi, PlayerMpeg4(160, 128), kMp3Stereo},
    {1005, kAvi, PlayerMpeg4(320, 240), kMp3Stereo},
    {1006, kAvi, PlayerMpeg4(320, 240), kMp3Stereo},
    {1007, kAvi, PlayerMpeg4(480, 272), kMp3Stereo},
    {1008, kAvi, PlayerMpeg4(640, 480), kMp3Stereo},
    {1009, kAvi, PlayerMpeg4(640, 480), kMp3Stereo},
    // SanDisk Sansa
    {1100, kAvi, PlayerMpeg4(320, 240), kMp3Stereo},
    {1101, kAsf, PlayerWmv(320, 240), kWmaStereo},
    {1102, kMp4, PlayerMpeg4(320, 240), kAacStereo},
    // Xbox 360
    {1200, kAsf, kXboxWmv, kWmaStereo},
    {1201, kAvi, kXboxAvi, kAviAudio},
    {1202, kMp4, kXboxMp4, kAacStereo},
    // Wii
    {1300, kAvi, kWiiMjpeg, kWiiAudio},
    {1301, kMp4, kWiiMjpeg, kWiiAudio},
    // Mobile phones
    {1400, kMp4, kPhoneH263, kPhoneAudio},
    {1401, kMp4, kPhoneMpeg4, kPhoneAudio},
    {1402, kMp4, kPhoneH263, kPhoneAudio},
    {1403, kMp4, kPhoneMpeg4, kPhoneAudio},
    {1404, kMp4, {"mpeg4", P::None, 0, 480, 320, 30, 1500}, kAacStereo},
    {1405, kMp4, kNokia, kAacStereo},
    // BlackBerry, Nokia
    {1500, kMp4, {"mpeg4", P::None, 0, 480, 360, 30, 1500}, kAacStereo},
    {1600, kMp4, kNokia, kAacStereo},
    // Windows Mobile: Dell Axim X51 (320x240) and X51v (640x480), iPAQ hw6500 (240x240),
    // hx2000/rx3000/rx1900 (320x240), hx4700 (640x480), Palm Treo (240x240, 320x320 turned to the
    // list's 320x240), HTC Touch Diamond (640x480), general Pocket PC (up to VGA)
    {1700, kAsf, PlayerWmv(320, 240), kWmaStereo},
    {1701, kAsf, PlayerWmv(640, 480), kWmaStereo},
    {1702, kAsf, PlayerWmv(240, 240), kWmaStereo},
    {1703, kAsf, PlayerWmv(320, 240), kWmaStereo},
    {1704, kAsf, PlayerWmv(640, 480), kWmaStereo},
    {1705, kAsf, PlayerWmv(320, 240), kWmaStereo},
    {1706, kAsf, PlayerWmv(640, 480), kWmaStereo},
    {1707, kAsf, PlayerWmv(640, 480), kWmaStereo},
    // QuickTime
    {1800, kMp4, Generic("mpeg4,h264,mjpeg,svq1", "yuv420p,yuvj420p,yuvj422p,yuv410p"),
     {"aac,mp3,pcm_s16le", 8, kAnyRates}},
    // Flash (Flash Player 9 update 3 and later: Sorenson Spark, H.264 up to High; MP3 at the
    // rates FLV can name, AAC-LC)
    {1900, "flv", Generic("flv1,h264"), {"mp3,aac", 2, "11025,22050,44100,48000"}},
    {1901, "swf", Generic("flv1"), {"mp3", 2, "11025,22050,44100"}},
    // Toshiba Gigabeat
    {2000, kAsf, PlayerWmv(320, 240), kWmaStereo},
    // HD video
    {2100, kAvi, Generic("mpeg4,mjpeg", kMjpegOr420), kAviAudio},
    {2101, kAvi, Generic("mpeg4,msmpeg4v3"), kAviAudio},
    {2102, kMp4, Generic("h264"), kHdAac},
    {2103, kMp4, Generic("h264,mpeg4,mjpeg", kMjpegOr420), kHdAac},
    {2104, kAsf, Generic("wmv2,wmv1"), kWmaStereo},
    {2105, kMp4, Generic("mpeg4"), kHdAac},
    {2106, kAvi, Generic("mpeg4"), kAviAudio},
    {2107, "mpeg", {"mpeg2video", P::None, 0, 1920, 1088, 60, 80000, true}, {"ac3,mp2", 6, "48000"}},
    {2108, "mpegts", {"mpeg2video,h264", P::High, 42, 1920, 1088, 60, 80000, true}, {"ac3,mp2,aac", 6, "48000"}},
    // Matroska
    {2200, kMkv, Generic("h264,mpeg4"), {"aac,mp3,ac3,vorbis,flac", 8, kAnyRates}},
    // General video: MPEG-1 (ISO/IEC 11172-2, any size up to 4095x4095; 640x480 the list's
    // largest), MPEG-2 (the DVD target: Main Profile at Main Level, 720x576, 9.8 Mbit/s)
    {2300, "mpeg", {"mpeg1video", P::None, 0, 640, 480, 30, 4000, true}, {"mp2,mp3", 2, kMp2Rates}},
    {2301, "mpeg", {"mpeg2video", P::None, 0, 720, 576, 30, 9800, true}, {"mp2,ac3", 6, "48000"}},
    {2302, kMp4, Generic("mpeg4"), {"aac,mp3", 8, kAacRates}},
    {2303, kMp4, Generic("h264"), {"aac,mp3", 8, kAacRates}},
    {2304, kAvi, Generic("mpeg4,msmpeg4v3,mjpeg,h264", kMjpegOr420), {"mp3,mp2,ac3,pcm_s16le", 6, kAnyRates}},
    {2305, kAsf, Generic("wmv2,wmv1"), kWmaStereo},
    {2306, kAvi, Generic("mpeg4,msmpeg4v3"), kAviAudio},
    {2307, kAvi, Generic("mpeg4"), kAviAudio},
    {2308, "dv", kDvNtsc, {"pcm_s16le", 2, "48000"}},
    {2309, "dv", kDvPal, {"pcm_s16le", 2, "32000,48000"}},
    // General audio
    {2400, "mp3", kNone, {"mp3", 2, kMp3Rates}},
    {2401, "aac", kNone, {"aac", 8, kAacRates}},
    {2402, kMp4, kNone, {"aac", 8, kAacRates}},
    {2403, kAsf, kNone, {"wmav2,wmav1", 2, kWmaRates}},
    {2404, "wav", kNone, {"pcm_s16le,pcm_alaw,pcm_mulaw,adpcm_ms,adpcm_ima_wav", 8, kAnyRates}},
    {2405, "ogg", kNone, {"vorbis", 8, kAnyRates}},
    {2406, "ac3", kNone, {"ac3", 6, kAc3Rates}},
    // Today's formats
    {2500, kMp4, Today("hevc"), {"aac", 8, kAacRates}},
    {2501, kMkv, Today("hevc"), kTodayAudio},
    {2502, kMkv, Today("av1"), kTodayAudio},
    {2503, kMkv, Today("av1"), {"opus,vorbis", 8, kOpusRates}},
    {2504, kMkv, Today("vp9"), {"opus,vorbis", 8, kOpusRates}},
    {2505, kMp4, Generic("h264"), {"aac", 8, kAacRates}},
    {2506, "ogg", kNone, {"opus", 8, kOpusRates}},
    {2507, "flac", kNone, {"flac", 8, kAnyRates}},
});

}  // namespace

std::span<const TFormatTarget> FormatTargets() { return kTable; }

const TFormatTarget* FormatTargetOf(int code) {
    const auto it = std::lower_bound(kTable.begin(), kTable.end(), code,
                                     [](const TFormatTarget& t, int c) { return t.code < c; });
    return it != kTable.end() && it->code == code ? &*it : nullptr;
}

bool ListHas(std::string_view list, std::string_view item) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == item) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::string PixelFormatsFor(const TVideoTarget& video, bool mjpeg) {
    std::string out;
    std::string_view list = video.pixelFormats;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        if (mjpeg || item.substr(0, 4) != "yuvj") out += (out.empty() ? "" : ",") + std::string(item);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}
