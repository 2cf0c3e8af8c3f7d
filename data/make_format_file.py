#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The format table: every output format defined once, with its code written out (category
index * 100 + position; stored settings and users' format files name formats by it, so a code
never changes). Each entry gives the display name, the container keyword and file extension,
the choice lists of the ten parameter boxes with their default positions, the extra H.264
settings where H.264 is offered, and the target: what the device or use the format is named
after accepts.

Without arguments it rewrites data/quillmarformat.ini, which is committed (a test checks it is
in step). The build runs it with --cxx-dir to generate the catalogue, the targets and the counts
the program is compiled with. Each profile keeps to what its device family plays: container,
codecs, frame sizes, frame and sample rates and bit rates within the device's limits, and only
encoders this FFmpeg has.
"""
import argparse
import os

# ---- Shared lists ----------------------------------------------------------------------------

VOLUME = ["25%", "50%", "75%", "100%", "125%", "150%", "175%", "200%", "250%", "300%", "350%", "400%"]
CH = ["mono 1 channel", "stereo 2 channels"]
CH_ANY = ["as source", "mono 1 channel", "stereo 2 channels"]

FPS_DEVICE = ["15", "20", "23.976", "24", "25", "29.97", "30"]
FPS_ANY = ["as source", "15", "23.976", "24", "25", "29.97", "30", "50", "59.94", "60"]
FPS_MPEG = ["23.976", "24", "25", "29.97", "30"]
FPS_MPEG_HD = ["23.976", "24", "25", "29.97", "30", "50", "59.94", "60"]
FPS_PHONE = ["10", "12", "15", "20", "25", "29.97"]

SR = ["22050", "32000", "44100", "48000"]
SR_PSP = ["24000", "44100", "48000"]
SR_PHONE = ["8000", "16000", "22050", "32000", "44100"]
SR_FLASH = ["11025", "22050", "44100"]
SR_DV = ["32000", "48000"]
SR_DV_NTSC = ["48000"]  # the DV muxer takes 32 kHz sound only with 625-line pictures
SR_MP2_FULL = ["32000", "44100", "48000"]  # below 32 kHz MP2 allows no more than 160 kbit/s
SR_WAV = ["8000", "11025", "22050", "32000", "44100", "48000"]

ABR_AAC = ["32", "48", "64", "96", "128", "160", "192"]
ABR_AAC_HI = ["64", "96", "128", "160", "192", "256", "320"]
ABR_MP3 = ["32", "48", "64", "96", "128", "160", "192", "224", "256", "320"]
ABR_WMA = ["32", "48", "64", "96", "128", "160", "192"]
ABR_PHONE = ["4.75", "5.15", "5.9", "6.7", "7.4", "7.95", "10.2", "12.2", "24", "32", "48", "64"]
ABR_MP2 = ["64", "96", "128", "160", "192", "224", "256", "320", "384"]
ABR_AC3 = ["96", "128", "160", "192", "224", "256", "320", "384", "448", "640"]
ABR_PCM = ["as source"]

H263_SIZES = ["128x96", "176x144", "352x288"]


class Video:
    def __init__(self, encoders, encoder, sizes, size, rates, rate, fps=FPS_DEVICE, frame_rate="29.97"):
        self.encoders, self.encoder = encoders, encoder
        self.sizes, self.size = sizes, size
        self.rates, self.rate = [str(r) for r in rates], str(rate)
        self.fps, self.frame_rate = fps, frame_rate


class Audio:
    def __init__(self, encoders, encoder, rates, rate, sample_rates=SR, sample_rate="44100",
                 channels=CH, channel="stereo 2 channels"):
        self.encoders, self.encoder = encoders, encoder
        self.rates, self.rate = [str(r) for r in rates], str(rate)
        self.sample_rates, self.sample_rate = sample_rates, sample_rate
        self.channels, self.channel = channels, channel


class H264:
    """Extra settings of a format that offers H.264: level (x10), VBV limits in kbit/s and kbit,
    entropy coder (0 CAVLC for baseline players, 1 CABAC), key-frame interval, quantiser."""

    def __init__(self, level, max_rate, coder, buffer_size=None, gop=250, qscale=23, bit_exact="false"):
        self.level, self.max_rate, self.coder = level, max_rate, coder
        self.buffer_size = buffer_size if buffer_size is not None else 2 * max_rate
        self.gop, self.qscale, self.bit_exact = gop, qscale, bit_exact


# Audio of the families.
def aac(rate=128, rates=ABR_AAC, sample_rates=SR, sample_rate="44100", channels=CH, channel="stereo 2 channels"):
    return Audio(["AAC"], "AAC", rates, rate, sample_rates, sample_rate, channels, channel)


def mp3(rate=128, sample_rates=SR, sample_rate="44100", channels=CH, channel="stereo 2 channels"):
    return Audio(["MP3"], "MP3", ABR_MP3, rate, sample_rates, sample_rate, channels, channel)


def wma(rate=128, sample_rate="44100", channels=CH):
    return Audio(["WMA2", "WMA1"], "WMA2", ABR_WMA, rate, SR, sample_rate, channels)


def phone_audio():
    return Audio(["AMR_NB", "AAC"], "AMR_NB", ABR_PHONE, "12.2", SR_PHONE, "8000", CH, "mono 1 channel")


# ---- What the devices take -------------------------------------------------------------------
# Each format's target: what the device or use it is named after accepts. The options builder
# makes every output meet it; the verifier reads an output back against it (app/FormatTargets.h).
# Codec names as the libraries give them; "aac" means AAC-LC.


class VideoTarget:
    """Video codecs (empty: sound only), the highest H.264 profile ("" none, "Baseline", "Main",
    "High") and level (x10), the largest picture as stored (landscape), frame and bit rate
    (kbit/s) ceilings, whether B-pictures may be used, the pixel formats allowed (the first
    preferred) and whether 10-bit PQ/HLG pictures are kept as they are."""

    def __init__(self, codecs, profile="", level=0, max_width=0, max_height=0, max_fps=0, max_kbps=0,
                 b_frames=False, pixel_formats="yuv420p", hdr=False):
        self.codecs, self.profile, self.level = codecs, profile, level
        self.max_width, self.max_height, self.max_fps, self.max_kbps = max_width, max_height, max_fps, max_kbps
        self.b_frames, self.pixel_formats, self.hdr = b_frames, pixel_formats, hdr


class AudioTarget:
    def __init__(self, codecs, max_channels, sample_rates):
        self.codecs, self.max_channels, self.sample_rates = codecs, max_channels, sample_rates


V_NONE = VideoTarget("")

# Containers as the demuxers name them when an output is read back, by format keyword.
DEMUXER_MP4 = "mov,mp4,m4a,3gp,3g2,mj2"
DEMUXER_OF_KEYWORD = {
    "ipod": DEMUXER_MP4, "psp": DEMUXER_MP4, "ps3": DEMUXER_MP4, "mp4": DEMUXER_MP4, "mov": DEMUXER_MP4,
    "3gp": DEMUXER_MP4, "3g2": DEMUXER_MP4, "avi": "avi", "asf": "asf", "matroska": "matroska,webm",
    "webm": "matroska,webm", "flv": "flv", "swf": "swf", "vob": "mpeg", "mpeg": "mpeg", "mpegts": "mpegts",
    "dv": "dv", "mp3": "mp3", "adts": "aac", "wav": "wav", "ogg": "ogg", "opus": "ogg", "ac3": "ac3",
    "flac": "flac",
}

# Sample rates.
AAC_RATES = "8000,11025,12000,16000,22050,24000,32000,44100,48000"
MP3_RATES = AAC_RATES
WMA_RATES = "8000,11025,16000,22050,32000,44100,48000"
MP2_RATES = "16000,22050,24000,32000,44100,48000"
AC3_RATES = "32000,44100,48000"
ANY_RATES = "8000,11025,12000,16000,22050,24000,32000,44100,48000,64000,88200,96000,176400,192000"
OPUS_RATES = "8000,12000,16000,24000,48000"

# Sound of the families.
A_AAC_STEREO = AudioTarget("aac", 2, AAC_RATES)
A_MP3_STEREO = AudioTarget("mp3", 2, MP3_RATES)
A_WMA_STEREO = AudioTarget("wmav2,wmav1", 2, WMA_RATES)
A_PHONE = AudioTarget("amr_nb,aac", 2, AAC_RATES)
A_AVI = AudioTarget("mp3,ac3", 6, MP3_RATES)
A_HD_AAC = AudioTarget("aac,ac3", 8, AAC_RATES)

# ---- Apple: iPod (5th generation, classic, nano 3rd generation, touch), iPhone and Apple TV
# technical specifications as published by Apple: H.264 up to 768 kbit/s, 320x240, 30 fps,
# Baseline up to level 1.3; H.264 up to 2.5 Mbit/s, 640x480, 30 fps, Baseline up to level 3.0;
# MPEG-4 up to 2.5 Mbit/s, 640x480, 30 fps, Simple Profile; AAC-LC up to 160 kbit/s, 48 kHz,
# stereo. Apple TV (1st generation): MPEG-4 SP up to 3 Mbit/s at 720x432 (640x480 holds fewer
# pixels and plays as well: the ceiling here is 720x480); H.264 Main Profile 1280x720 at 24 fps,
# raised to 30 fps (level 3.1) and 5 Mbit/s by the 2nd generation.
V_IPOD_MPEG4 = VideoTarget("mpeg4", "", 0, 640, 480, 30, 2500)
V_IPOD_H264 = VideoTarget("h264", "Baseline", 30, 640, 480, 30, 2500)
V_IPHONE = VideoTarget("mpeg4,h264", "Baseline", 30, 640, 480, 30, 2500)
V_APPLE_TV_MPEG4 = VideoTarget("mpeg4", "", 0, 720, 480, 30, 3000)

# ---- First Android phones (HTC Dream): Android's published supported media formats, H.264
# Baseline and MPEG-4 SP; the 480x360 at 30 fps of its encoding recommendations as the picture
# ceiling; the bit rate follows the iPhone of the same years.
V_GPHONE = VideoTarget("mpeg4,h264", "Baseline", 30, 480, 360, 30, 2500)

# ---- Sony PSP (system software 3.30 and later, Sony's published video specifications): MPEG-4
# SP up to 480x272; H.264/AVC Main Profile (CABAC) level 3.0 up to 720x480; AAC-LC at 24, 44.1
# or 48 kHz. No bit rate is published beyond the level's (10 Mbit/s); 4 Mbit/s for MPEG-4 SP
# follows the iPod's class.
V_PSP_MPEG4 = VideoTarget("mpeg4", "", 0, 480, 272, 30, 4000)
V_PSP_H264 = VideoTarget("h264", "Main", 30, 720, 480, 30, 10000, True)
A_PSP = AudioTarget("aac", 2, "24000,44100,48000")

# ---- Sony PS3 (Sony's published playback formats): MPEG-4 SP/ASP and H.264 High Profile up to
# level 4.1, 1920x1080; AAC-LC.
V_PS3 = VideoTarget("mpeg4,h264", "High", 41, 1920, 1080, 30, 50000, True)

# ---- Microsoft Zune (30/80 GB, firmware 2 and 3, Microsoft's published specifications): H.264
# Baseline up to 320x240 at 30 fps and 1.5 Mbit/s (level 3.0 at most), MPEG-4 SP up to 320x240
# and 2.5 Mbit/s, WMV9 up to 320x240 and 3 Mbit/s; AAC-LC, WMA stereo.
# ---- Sony Walkman video models (NWZ-A800/S700, Sony's published specifications): AVC Baseline
# 320x240 at 30 fps up to 768 kbit/s, MPEG-4 SP 320x240 up to 2.5 Mbit/s, WMV9 320x240 up to
# 768 kbit/s; AAC-LC stereo.
V_QVGA_MPEG4 = VideoTarget("mpeg4", "", 0, 320, 240, 30, 2500)
V_ZUNE_H264 = VideoTarget("h264", "Baseline", 30, 320, 240, 30, 1500)
V_ZUNE_WMV = VideoTarget("wmv2,wmv1", "", 0, 320, 240, 30, 3000)
V_WALKMAN_H264 = VideoTarget("h264", "Baseline", 13, 320, 240, 30, 768)
V_WALKMAN_WMV = VideoTarget("wmv2,wmv1", "", 0, 320, 240, 30, 768)

# ---- Archos (605, 5 and 7 generation, Archos' published specifications): H.264 up to 800x480
# at 30 fps (this needs level 3.1), MPEG-4 SP/ASP (Xvid) in AVI up to 720x576 at 30 fps and
# 2.5 Mbit/s, WMV9 on the 105 at its 160x128 screen; MP3 or AAC stereo. Baseline for H.264: the
# players of the generation without the HD plug-in decode no more.
V_ARCHOS_H264 = VideoTarget("h264", "Baseline", 31, 800, 576, 30, 2500)
V_ARCHOS_MPEG4 = VideoTarget("mpeg4", "", 0, 800, 576, 30, 2500, True)


# ---- Creative Zen, iRiver, SanDisk Sansa and Toshiba Gigabeat players: the makers publish
# "MPEG-4 SP / Xvid / WMV9, up to the screen size, 30 fps"; their H.264 (where offered) follows
# the iPod of the same years (Baseline up to level 3.0) and the bit rates follow it too.
V_PLAYER_H264 = VideoTarget("h264", "Baseline", 30, 320, 240, 30, 1500)


def player_mpeg4(width, height):
    return VideoTarget("mpeg4", "", 0, width, height, 30, 2500)


def player_wmv(width, height):
    return VideoTarget("wmv2,wmv1", "", 0, width, height, 30, 1500)


# ---- Xbox 360 (Microsoft's published video playback specifications): H.264 Baseline, Main and
# High up to level 4.1, 1920x1080 at 30 fps, 10 Mbit/s, AAC-LC stereo; MPEG-4 Part 2 SP/ASP
# 1280x720 at 30 fps, 5 Mbit/s; WMV7/8/9 1280x720 at 30 fps, 15 Mbit/s, WMA; AVI (DivX, Xvid)
# 1280x720 at 30 fps, 5 Mbit/s, with MP3 or Dolby Digital up to 5.1.
V_XBOX_WMV = VideoTarget("wmv2,wmv1", "", 0, 1280, 720, 30, 15000)
V_XBOX_AVI = VideoTarget("mpeg4", "", 0, 1280, 720, 30, 5000, True)
V_XBOX_MP4 = VideoTarget("mpeg4,h264", "High", 41, 1920, 1080, 30, 10000, True)

# ---- Wii Photo Channel (Nintendo's published support): Motion JPEG in AVI or MOV up to 640x480
# at 30 fps, 16-bit PCM or IMA-ADPCM sound.
V_WII_MJPEG = VideoTarget("mjpeg", "", 0, 640, 480, 30, 8000, False, "yuvj420p,yuvj422p")
A_WII = AudioTarget("pcm_s16le,adpcm_ima_wav", 2, WMA_RATES)

# ---- Mobile phones (3GPP TS 26.234/26.244 codec profiles: H.263 Profile 0 and MPEG-4 SP up to
# CIF, AMR-NB or AAC-LC); Nokia N series (N95, Nokia's published specifications: MPEG-4 SP up to
# VGA at 30 fps, 2 Mbit/s); BlackBerry Bold (RIM's published specifications: MPEG-4 SP up to
# 480x360 at 30 fps, 1.5 Mbit/s). Phones of the MP4 generation follow the iPhone.
V_PHONE_H263 = VideoTarget("h263", "", 0, 352, 288, 30, 384)
V_PHONE_MPEG4 = VideoTarget("mpeg4,h263", "", 0, 352, 288, 30, 384)
V_NOKIA = VideoTarget("mpeg4", "", 0, 640, 480, 30, 2000)

# ---- Windows Mobile devices: Windows Media Player 10 Mobile plays WMV9 Simple Profile up to the
# screen size at 30 fps; the devices' own screens (their makers' specifications) are the
# ceilings, portrait screens turned to landscape.
# ---- Generic files (QuickTime, Flash, HD, Matroska, general video): no device; they follow the
# 1080p players of their time (Blu-ray and the game consoles: H.264 High up to 1920x1080; 60
# pictures a second at level 4.2), MPEG-2 Main Profile at High Level for the MPEG-2 files (ISO/IEC
# 13818-2: 1920x1088, 80 Mbit/s), and 8-bit 4:2:0 pictures, which every player decodes.
MJPEG_OR_420 = "yuv420p,yuvj420p,yuvj422p"


def generic(codecs, pixel_formats="yuv420p"):
    return VideoTarget(codecs, "High", 42, 1920, 1080, 60, 62500, True, pixel_formats)


# ---- DV (IEC 61834): 720x480 at 29.97 fps in 4:1:1, 720x576 at 25 fps in 4:2:0, 25 Mbit/s,
# 16-bit PCM at 48 kHz (32 kHz with 625 lines).
V_DV_NTSC = VideoTarget("dvvideo", "", 0, 720, 480, 30, 25000, False, "yuv411p")
V_DV_PAL = VideoTarget("dvvideo", "", 0, 720, 576, 25, 25000, False, "yuv420p")


# ---- Today's formats: what browsers and current players take. HEVC Main/Main 10, AV1 Main and
# VP9 profiles 0/2 up to 3840x2160 at 60 fps, 8 or 10 bits, HDR (PQ/HLG, BT.2020) kept; H.264
# Full HD as the High profile at level 4.2 in 8-bit 4:2:0 (the profile every browser decodes).
def today_target(codec):
    return VideoTarget(codec, "", 0, 3840, 2160, 60, 100000, True, "yuv420p,yuv420p10le", True)


A_TODAY = AudioTarget("aac,opus,ac3,flac,vorbis", 8, ANY_RATES)


# ---- The catalogue ----------------------------------------------------------------------------

FORMATS = {}
CATEGORIES = {}


def category(index, caption):
    """Opens a category of the catalogue: its formats follow, their codes index * 100 + position."""
    assert index == len(CATEGORIES), index
    CATEGORIES[index] = caption


def fmt(code, name, keyword, ext, video, audio, h264=None, *, target):
    """One format: its code (written out, never moved: stored settings and format files name it),
    display name, container keyword and file extension, the video (None: sound only) and sound
    choices, the H.264 extras where H.264 is offered, and the target (VideoTarget, AudioTarget)."""
    assert code not in FORMATS, code
    category_index, position = divmod(code, 100)
    assert category_index == len(CATEGORIES) - 1, (code, "belongs to the last category opened")
    assert position == sum(1 for c in FORMATS if c // 100 == category_index), (code, "positions run from 0")
    offers_h264 = video is not None and "H264" in video.encoders
    assert offers_h264 == (h264 is not None), code
    assert (video is None) == (target[0].codecs == ""), code
    FORMATS[code] = (name, keyword, ext, video, audio, h264, target)


# Sizes of the players (pixels), smallest first.
QVGA = ["320x240", "320x180"]
IPOD_SIZES = ["320x240", "320x180", "480x320", "640x480"]
TOUCH_SIZES = ["480x320", "320x240", "640x480"]
WIDE_SIZES = ["480x272", "320x176", "640x352"]

# ---- 0 Apple iPod: MPEG-4 SP up to 2.5 Mbit/s at 640x480; H.264 baseline, 768 kbit/s at
# 320x240 (level 1.3), up to 1.5 Mbit/s at 640x480 (level 3.0); AAC-LC up to 160 kbit/s.
MP4_DEV_RATES = [384, 512, 768, 1000, 1500, 2000, 2500]
category(0, "Apple iPod")
fmt(0, "iPod Video MPEG-4 (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", IPOD_SIZES, "320x240", MP4_DEV_RATES, 768), aac(128),
    target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(1, "iPod Video H.264 (*.mp4)", "ipod", "mp4",
    Video(["H264"], "H264", IPOD_SIZES, "320x240", [256, 384, 512, 768, 1000, 1500], 768), aac(128),
    H264(13, 768, 0, buffer_size=3000), target=(V_IPOD_H264, A_AAC_STEREO))
fmt(2, "iPod MPEG-4 Excellent (320 x 240)(*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", QVGA, "320x240", MP4_DEV_RATES, 1500), aac(160), target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(3, "iPod MPEG-4 Normal (320 x 240)(*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", QVGA, "320x240", MP4_DEV_RATES, 768), aac(128), target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(4, "iPod MPEG-4 Mini (320 x 240)(*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", QVGA, "320x240", MP4_DEV_RATES, 384, FPS_DEVICE, "15"), aac(64),
    target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(5, "iPod Touch MPEG-4 Excellent (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", TOUCH_SIZES, "480x320", MP4_DEV_RATES, 1500), aac(160),
    target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(6, "iPod Touch MPEG-4 (480 x 320) (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", TOUCH_SIZES, "480x320", MP4_DEV_RATES, 1000), aac(128),
    target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(7, "iPod Touch MPEG-4 (320 x 240) (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", QVGA, "320x240", MP4_DEV_RATES, 768), aac(128), target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(8, "iPod Touch MPEG-4 Wide Screen (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", WIDE_SIZES, "480x272", MP4_DEV_RATES, 1000), aac(128),
    target=(V_IPOD_MPEG4, A_AAC_STEREO))

# ---- 1 Apple iPhone: 480x320 screen, the same decoders as the iPod touch; TV out at 480p/576p.
category(1, "Apple iPhone")
fmt(100, "iPhone MPEG-4 Extra Video (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", TOUCH_SIZES, "480x320", MP4_DEV_RATES, 2000), aac(160),
    target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(101, "iPhone MPEG-4 Wide Screen (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", WIDE_SIZES, "480x272", MP4_DEV_RATES, 1500), aac(128),
    target=(V_IPOD_MPEG4, A_AAC_STEREO))
fmt(102, "iPhone MPEG-4 Movie (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4", "H264"], "MPEG-4", TOUCH_SIZES, "480x320", MP4_DEV_RATES, 1000), aac(128),
    H264(30, 1500, 0, buffer_size=3000), target=(V_IPHONE, A_AAC_STEREO))
fmt(103, "iPhone Movie for 480p TV Out (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4", "H264"], "MPEG-4", ["640x480", "640x352", "480x320"], "640x480", MP4_DEV_RATES, 2000), aac(160),
    H264(30, 1500, 0, buffer_size=3000), target=(V_IPHONE, A_AAC_STEREO))
fmt(104, "iPhone Movie for 576p TV Out (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4", "H264"], "MPEG-4", ["640x480", "640x352", "480x320"], "640x480", MP4_DEV_RATES, 2000,
          FPS_DEVICE, "25"),
    aac(160, sample_rate="48000"), H264(30, 1500, 0, buffer_size=3000), target=(V_IPHONE, A_AAC_STEREO))

# ---- 2 Apple TV: MPEG-4 SP up to 3 Mbit/s at 640x480; H.264 main profile up to 5 Mbit/s at 720p.
TV_RATES = [768, 1000, 1500, 2000, 2500, 3000]
category(2, "Apple TV")
fmt(200, "Apple TV (640 x 480) MPEG-4 Excellent (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", ["640x480", "640x352"], "640x480", TV_RATES, 2500), aac(160),
    target=(V_APPLE_TV_MPEG4, A_AAC_STEREO))
fmt(201, "Apple TV (640 x 480) MPEG-4 Normal (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", ["640x480", "640x352"], "640x480", TV_RATES, 1500), aac(128),
    target=(V_APPLE_TV_MPEG4, A_AAC_STEREO))
fmt(202, "Apple TV (640 x 480) MPEG-4 Mini (*.mp4)", "ipod", "mp4",
    Video(["MPEG-4"], "MPEG-4", ["640x480", "640x352"], "640x480", TV_RATES, 768), aac(96),
    target=(V_APPLE_TV_MPEG4, A_AAC_STEREO))
fmt(203, "Apple H.264 (320 x 240) (*.mp4)", "ipod", "mp4",
    Video(["H264"], "H264", ["320x240", "320x180"], "320x240", [384, 512, 768], 768), aac(128),
    H264(13, 768, 0, buffer_size=3000), target=(VideoTarget("h264", "Baseline", 13, 320, 240, 30, 768), A_AAC_STEREO))
fmt(204, "Apple H.264 480P (640 x 480) (*.mp4)", "ipod", "mp4",
    Video(["H264"], "H264", ["640x480", "640x352"], "640x480", [768, 1000, 1500], 1500), aac(160),
    H264(30, 1500, 0, buffer_size=3000), target=(VideoTarget("h264", "Baseline", 30, 640, 480, 30, 1500), A_AAC_STEREO))
fmt(205, "Apple H.264 720p (1280 x 720) (*.mp4)", "mp4", "mp4",
    Video(["H264"], "H264", ["1280x720", "960x540", "640x480"], "1280x720", [2000, 3000, 4000, 5000], 4000),
    aac(160, rates=ABR_AAC_HI, sample_rate="48000"), H264(31, 5000, 1, buffer_size=10000),
    target=(VideoTarget("h264", "Main", 31, 1280, 720, 30, 5000, True), A_AAC_STEREO))

# ---- 3 GPhone (first Android phones): 480x320 screen, MPEG-4 SP / H.264 baseline, AAC.
category(3, "GPhone")
fmt(300, "GPhone MPEG-4 Movie (*.mp4)", "mp4", "mp4",
    Video(["MPEG-4", "H264"], "MPEG-4", ["480x320", "320x240", "480x272"], "480x320", [384, 512, 768, 1000, 1500], 768),
    aac(128), H264(30, 1500, 0), target=(V_GPHONE, A_AAC_STEREO))

# ---- 4 Sony PSP: MPEG-4 SP up to 480x272, AVC main profile up to 720x480 (level 3.0);
# AAC at 24 or 48 kHz plays on every firmware.
PSP_SIZES = ["480x272", "320x240", "368x208"]
PSP_RATES = [384, 512, 768, 1000, 1500]
category(4, "Sony PSP")
fmt(400, "PSP MPEG-4 Excellent Quality (*.mp4)", "psp", "mp4",
    Video(["MPEG-4"], "MPEG-4", PSP_SIZES, "480x272", PSP_RATES, 1000),
    aac(128, sample_rates=SR_PSP, sample_rate="48000"), target=(V_PSP_MPEG4, A_PSP))
fmt(401, "PSP MPEG-4 Normal Quality (*.mp4)", "psp", "mp4",
    Video(["MPEG-4"], "MPEG-4", PSP_SIZES, "320x240", PSP_RATES, 768),
    aac(96, sample_rates=SR_PSP, sample_rate="48000"), target=(V_PSP_MPEG4, A_PSP))
fmt(402, "PSP MPEG-4 Mini Size (*.mp4)", "psp", "mp4",
    Video(["MPEG-4"], "MPEG-4", PSP_SIZES, "320x240", PSP_RATES, 384),
    aac(64, sample_rates=SR_PSP, sample_rate="24000"), target=(V_PSP_MPEG4, A_PSP))
fmt(403, "PSP H.264/AVC Video (*.mp4)", "psp", "mp4",
    Video(["H264"], "H264", PSP_SIZES + ["720x480"], "480x272", [384, 512, 768, 1000, 1500], 768),
    aac(128, sample_rates=SR_PSP, sample_rate="48000"), H264(30, 1500, 1, buffer_size=4000), target=(V_PSP_H264, A_PSP))
fmt(404, "PSP Video (480P) (*.mp4)", "psp", "mp4",
    Video(["H264"], "H264", ["720x480", "480x272"], "720x480", [768, 1000, 1500, 2000], 1500),
    aac(128, sample_rates=SR_PSP, sample_rate="48000"), H264(30, 2000, 1, buffer_size=4000), target=(V_PSP_H264, A_PSP))

# ---- 5 Sony PS3: MPEG-4 SP/ASP and H.264 high profile in MP4 up to 1080p.
PS3_AUDIO = aac(160, rates=ABR_AAC_HI, sample_rate="48000")
category(5, "Sony PS3")
fmt(500, "PS3 MPEG-4 Video (480P) (*.mp4)", "ps3", "mp4",
    Video(["MPEG-4", "H264"], "MPEG-4", ["720x480", "720x576", "640x480"], "720x480", [1000, 1500, 2000, 3000, 4000],
          2000),
    PS3_AUDIO, H264(30, 3500, 1, buffer_size=7000), target=(V_PS3, A_AAC_STEREO))
fmt(501, "PS3 MPEG-4 Video (480P) Excellent (*.mp4)", "ps3", "mp4",
    Video(["MPEG-4", "H264"], "MPEG-4", ["720x480", "720x576", "640x480"], "720x480",
          [1000, 1500, 2000, 3000, 4000, 5000], 3000),
    PS3_AUDIO, H264(30, 5000, 1, buffer_size=10000), target=(V_PS3, A_AAC_STEREO))
fmt(502, "PS3 MPEG-4 Video (720P) (*.mp4)", "ps3", "mp4",
    Video(["MPEG-4", "H264"], "H264", ["1280x720", "720x480"], "1280x720", [2000, 3000, 4000, 6000, 8000], 4000),
    PS3_AUDIO, H264(31, 10000, 1, buffer_size=10000), target=(V_PS3, A_AAC_STEREO))
fmt(503, "PS3 MPEG-4 Video (1080P) (*.mp4)", "ps3", "mp4",
    Video(["MPEG-4", "H264"], "H264", ["1920x1080", "1280x720"], "1920x1080", [4000, 6000, 8000, 10000, 15000], 8000),
    PS3_AUDIO, H264(41, 20000, 1, buffer_size=20000), target=(V_PS3, A_AAC_STEREO))

# ---- 6 Microsoft Zune / 7 Sony Walkman: 320x240, MPEG-4 SP and H.264 baseline up to 768 kbit/s
# and more, WMV; Windows Media 8 is the newest video this FFmpeg encodes.
POCKET_RATES = [256, 384, 512, 768, 1000, 1500]
for base, caption, names, h264_target, wmv_target in (
        (600, "Microsoft Zune", ("Microsoft Zune MPEG-4 Video (*.mp4)", "Microsoft Zune MPEG-4 AVC Video (*.mp4)",
               "Microsoft Zune Windows Media Video (*.wmv)"), V_ZUNE_H264, V_ZUNE_WMV),
        (700, "Sony Walkman",
         ("Sony Walkman MPEG-4 Video (*.mp4)", "Sony Walkman AVC Video (*.mp4)", "Sony Walkman WMV Video (*.wmv)"),
         V_WALKMAN_H264, V_WALKMAN_WMV)):
    category(base // 100, caption)
    fmt(base + 0, names[0], "mp4", "mp4", Video(["MPEG-4"], "MPEG-4", QVGA, "320x240", POCKET_RATES, 768), aac(128),
        target=(V_QVGA_MPEG4, A_AAC_STEREO))
    fmt(base + 1, names[1], "mp4", "mp4", Video(["H264"], "H264", QVGA, "320x240", POCKET_RATES, 768), aac(128),
        H264(30, 1500, 0), target=(h264_target, A_AAC_STEREO))
    fmt(base + 2, names[2], "asf", "wmv", Video(["WMV2", "WMV1"], "WMV2", QVGA, "320x240", POCKET_RATES, 768), wma(128),
        target=(wmv_target, A_WMA_STEREO))

# ---- 8 Archos: MP4 players of the 5/7 generation, WMV on the 105, MPEG-4 SP in AVI elsewhere.
AVI_VIDEO = ["MPEG-4", "XVID"]
AVI_RATES = [384, 512, 768, 1000, 1500, 2000, 2500]
category(8, "Archos")
fmt(800, "Archos H.264 Video (*.mp4)", "mp4", "mp4",
    Video(["H264"], "H264", ["720x480", "800x480", "480x272", "320x240"], "720x480", [768, 1000, 1500, 2000], 1500),
    aac(128), H264(30, 2000, 0), target=(V_ARCHOS_H264, A_AAC_STEREO))
fmt(801, "Archos MPEG4 Video (*.mp4)", "mp4", "mp4",
    Video(["MPEG-4"], "MPEG-4", ["720x480", "800x480", "480x272", "320x240"], "720x480", AVI_RATES, 1500), aac(128),
    target=(V_ARCHOS_MPEG4, A_AAC_STEREO))
fmt(802, "Archos 105 Video (*.wmv)", "asf", "wmv",
    Video(["WMV2", "WMV1"], "WMV2", ["160x128", "176x144", "320x240"], "160x128", [128, 192, 256, 384, 512], 256,
          FPS_DEVICE, "15"),
    wma(96, channels=CH), target=(player_wmv(320, 240), A_WMA_STEREO))
fmt(803, "Archos 404/405 Video (*.avi)", "avi", "avi",
    Video(AVI_VIDEO, "MPEG-4", ["320x240", "640x480", "720x480"], "320x240", AVI_RATES, 768), mp3(128),
    target=(V_ARCHOS_MPEG4, A_MP3_STEREO))
fmt(804, "Archos 504/604 Video (*.avi)", "avi", "avi",
    Video(AVI_VIDEO, "MPEG-4", ["480x272", "320x240", "640x480", "720x480"], "480x272", AVI_RATES, 1000), mp3(128),
    target=(V_ARCHOS_MPEG4, A_MP3_STEREO))
fmt(805, "Archos 605/705/TV+ Video (*.avi)", "avi", "avi",
    Video(AVI_VIDEO, "MPEG-4", ["720x480", "720x576", "640x480", "480x272"], "720x480", AVI_RATES, 2000), mp3(160),
    target=(V_ARCHOS_MPEG4, A_MP3_STEREO))
fmt(806, "Archos AV500/700 Video (*.avi)", "avi", "avi",
    Video(AVI_VIDEO, "MPEG-4", ["480x272", "320x240", "640x480"], "480x272", AVI_RATES, 1000), mp3(128),
    target=(V_ARCHOS_MPEG4, A_MP3_STEREO))

# ---- 9 Creative Zen: 320x240 players (Vision: 640x480, Vision W: 480x272), Xvid/MPEG-4 in AVI.
ZEN_RATES = [256, 384, 512, 768, 1000, 1500]
category(9, "Creative Zen")
fmt(900, "Creative Zen H.264 Video (*.mp4)", "mp4", "mp4",
    Video(["H264"], "H264", QVGA, "320x240", ZEN_RATES, 768), aac(128), H264(30, 1500, 0),
    target=(V_PLAYER_H264, A_AAC_STEREO))
fmt(901, "Creative Zen MPEG4 Video (*.mp4)", "mp4", "mp4",
    Video(["MPEG-4"], "MPEG-4", QVGA, "320x240", ZEN_RATES, 768), aac(128),
    target=(player_mpeg4(320, 240), A_AAC_STEREO))
fmt(902, "Creative Zen Xvid Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", QVGA, "320x240", ZEN_RATES, 768), mp3(128),
    target=(player_mpeg4(320, 240), A_MP3_STEREO))
fmt(903, "Creative Zen X-Fi Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", QVGA, "320x240", ZEN_RATES, 512, FPS_DEVICE, "20"), mp3(128),
    target=(player_mpeg4(320, 240), A_MP3_STEREO))
fmt(904, "Creative Zen Vison Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", ["640x480", "320x240"], "640x480", ZEN_RATES, 1500), mp3(128),
    target=(player_mpeg4(640, 480), A_MP3_STEREO))
fmt(905, "Creative Zen Vison M Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", QVGA, "320x240", ZEN_RATES, 768), mp3(128),
    target=(player_mpeg4(320, 240), A_MP3_STEREO))
fmt(906, "Creative Zen Vison W Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", ["480x272", "320x240"], "480x272", ZEN_RATES, 1000), mp3(128),
    target=(player_mpeg4(480, 272), A_MP3_STEREO))

# ---- 10 iRiver: MP4 and WMV on the newer players, Xvid in AVI with MP3 elsewhere.
category(10, "iRiver")
fmt(1000, "iRiver H.264 Video (*.mp4)", "mp4", "mp4",
    Video(["H264"], "H264", QVGA, "320x240", ZEN_RATES, 768), aac(128), H264(30, 1500, 0),
    target=(V_PLAYER_H264, A_AAC_STEREO))
fmt(1001, "iRiver MPEG4 Video (*.mp4)", "mp4", "mp4",
    Video(["MPEG-4"], "MPEG-4", QVGA, "320x240", ZEN_RATES, 768), aac(128),
    target=(player_mpeg4(320, 240), A_AAC_STEREO))
fmt(1002, "iRiver WMV Video (*.wmv)", "asf", "wmv",
    Video(["WMV2", "WMV1"], "WMV2", QVGA, "320x240", ZEN_RATES, 768), wma(128),
    target=(player_wmv(320, 240), A_WMA_STEREO))
fmt(1003, "iRiver Xvid Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", QVGA, "320x240", ZEN_RATES, 768), mp3(128),
    target=(player_mpeg4(320, 240), A_MP3_STEREO))
fmt(1004, "iRiver E10 Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", ["160x128", "128x96"], "160x128", [128, 192, 256, 384], 256, FPS_DEVICE, "15"),
    mp3(96), target=(player_mpeg4(160, 128), A_MP3_STEREO))
fmt(1005, "iRiver U10/Clix Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", ["320x240", "160x128"], "320x240", ZEN_RATES, 512, FPS_DEVICE, "15"), mp3(128),
    target=(player_mpeg4(320, 240), A_MP3_STEREO))
fmt(1006, "iRiver B20/X20/Clix 2/E100/Lplayer Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", ["320x240", "220x176", "160x128"], "320x240", ZEN_RATES, 512, FPS_DEVICE, "15"),
    mp3(128), target=(player_mpeg4(320, 240), A_MP3_STEREO))
fmt(1007, "iRiver Spinn/D28/DICPLE D30 Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", ["320x240", "400x240", "480x272"], "320x240", ZEN_RATES, 768), mp3(128),
    target=(player_mpeg4(480, 272), A_MP3_STEREO))
fmt(1008, "iRiver P10/P20 Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", ["320x240", "640x480"], "320x240", ZEN_RATES, 768), mp3(128),
    target=(player_mpeg4(640, 480), A_MP3_STEREO))
fmt(1009, "iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", ["320x240", "640x480"], "320x240", ZEN_RATES, 768), mp3(128),
    target=(player_mpeg4(640, 480), A_MP3_STEREO))

# ---- 11 Sandisk Sansa: 220x176 and 320x240 screens.
SANSA_SIZES = ["320x240", "220x176", "176x144"]
category(11, "Sandisk Sansa")
fmt(1100, "Sandisk Sansa AVI Video (*.avi)", "avi", "avi",
    Video(["XVID", "MPEG-4"], "XVID", SANSA_SIZES, "320x240", ZEN_RATES, 512, FPS_DEVICE, "20"), mp3(128),
    target=(player_mpeg4(320, 240), A_MP3_STEREO))
fmt(1101, "Sandisk Sansa WMV Video (*.wmv)", "asf", "wmv",
    Video(["WMV2", "WMV1"], "WMV2", SANSA_SIZES, "320x240", ZEN_RATES, 512), wma(128),
    target=(player_wmv(320, 240), A_WMA_STEREO))
fmt(1102, "Sandisk Sansa MPEG-4 Video (*.mp4)", "mp4", "mp4",
    Video(["MPEG-4"], "MPEG-4", SANSA_SIZES, "320x240", ZEN_RATES, 512), aac(128),
    target=(player_mpeg4(320, 240), A_AAC_STEREO))

# ---- 12 Xbox 360: WMV and MPEG-4 up to 720p, H.264 up to 1080p.
XBOX_SIZES = ["1280x720", "640x480", "720x480", "1920x1080"]
XBOX_RATES = [1500, 2000, 3000, 4000, 5000, 8000]
category(12, "Microsoft xbox 360")
fmt(1200, "Microsoft Xbox WMV Video (*.wmv)", "asf", "wmv",
    Video(["WMV2", "WMV1"], "WMV2", XBOX_SIZES, "1280x720", XBOX_RATES, 4000),
    Audio(["WMA2"], "WMA2", ABR_WMA, 192, SR, "48000"), target=(V_XBOX_WMV, A_WMA_STEREO))
fmt(1201, "Microsoft Xbox AVI Video (*.avi)", "avi", "avi",
    Video(AVI_VIDEO, "MPEG-4", XBOX_SIZES[:3], "1280x720", XBOX_RATES[:5], 3000),
    Audio(["MP3", "AC-3"], "MP3", ABR_MP3, 192, SR, "48000"), target=(V_XBOX_AVI, A_AVI))
fmt(1202, "Microsoft Xbox MPEG-4 Video (*.mp4)", "mp4", "mp4",
    Video(["MPEG-4", "H264"], "H264", XBOX_SIZES, "1280x720", XBOX_RATES, 4000),
    aac(160, rates=ABR_AAC_HI, sample_rate="48000"), H264(41, 10000, 1, buffer_size=10000),
    target=(V_XBOX_MP4, A_AAC_STEREO))

# ---- 13 Wii photo channel: Motion JPEG up to 640x480 at 30 frames/s with PCM sound.
WII_SIZES = ["640x480", "512x384", "320x240"]
WII_RATES = [2000, 3000, 4000, 6000, 8000]
category(13, "Nitendeo WII")
fmt(1300, "Nitendeo Wii AVI Video (*.avi)", "avi", "avi",
    Video(["MJPEG"], "MJPEG", WII_SIZES, "640x480", WII_RATES, 4000, FPS_DEVICE, "29.97"),
    Audio(["PCM_S16", "ADPCM_IMA_WAV"], "PCM_S16", ABR_PCM, "as source", SR, "32000"), target=(V_WII_MJPEG, A_WII))
fmt(1301, "Nitendeo Wii MOV Video (*.mov)", "mov", "mov",
    Video(["MJPEG"], "MJPEG", WII_SIZES, "640x480", WII_RATES, 4000, FPS_DEVICE, "29.97"),
    Audio(["PCM_S16"], "PCM_S16", ABR_PCM, "as source", SR, "32000"), target=(V_WII_MJPEG, A_WII))

# ---- 14 Mobile phones: 3GP with H.263 (its fixed picture sizes) or MPEG-4 SP, AMR-NB speech
# or AAC; phones of the MP4 generation at 320x240.
PHONE_RATES = [64, 96, 128, 192, 256, 384]
category(14, "Mobile Phone")
fmt(1400, "Mobile Phone 3GP h263 Video(*.3gp)", "3gp", "3gp",
    Video(["H263"], "H263", H263_SIZES, "176x144", PHONE_RATES, 128, FPS_PHONE, "15"), phone_audio(),
    target=(V_PHONE_H263, A_PHONE))
fmt(1401, "Mobile Phone 3GP MPEG-4 Video(*.3gp)", "3gp", "3gp",
    Video(["MPEG-4", "H263"], "MPEG-4", ["176x144", "320x240", "352x288"], "176x144", PHONE_RATES, 192, FPS_PHONE,
          "15"),
    phone_audio(), target=(V_PHONE_MPEG4, A_PHONE))
fmt(1402, "Mobile Phone 3GP2 h263 Video(*.3gp)", "3g2", "3gp",
    Video(["H263"], "H263", H263_SIZES, "176x144", PHONE_RATES, 128, FPS_PHONE, "15"), phone_audio(),
    target=(V_PHONE_H263, A_PHONE))
fmt(1403, "Mobile Phone 3GP2 MPEG-4 Video(*.3gp)", "3g2", "3gp",
    Video(["MPEG-4", "H263"], "MPEG-4", ["176x144", "320x240", "352x288"], "176x144", PHONE_RATES, 192, FPS_PHONE,
          "15"),
    phone_audio(), target=(V_PHONE_MPEG4, A_PHONE))
fmt(1404, "Mobile Phone MPEG-4 Video(*.mp4)", "mp4", "mp4",
    Video(["MPEG-4"], "MPEG-4", ["320x240", "176x144", "480x320"], "320x240", [128, 256, 384, 512, 768], 384,
          FPS_DEVICE, "15"),
    aac(96, rates=ABR_AAC), target=(VideoTarget("mpeg4", "", 0, 480, 320, 30, 1500), A_AAC_STEREO))
NOKIA = Video(["MPEG-4"], "MPEG-4", ["320x240", "640x360", "176x144"], "320x240", [256, 384, 512, 768, 1000], 512,
              FPS_DEVICE, "25")
fmt(1405, "Nokia N Series MPEG-4 Video(*.mp4)", "mp4", "mp4", NOKIA, aac(128), target=(V_NOKIA, A_AAC_STEREO))

# ---- 15 BlackBerry (Curve 320x240, Bold 480x320) / 16 Nokia N series.
category(15, "BlackBerry")
fmt(1500, "BlackBerry MPEG-4 Video(*.mp4)", "mp4", "mp4",
    Video(["MPEG-4"], "MPEG-4", ["320x240", "480x320", "240x160"], "320x240", [256, 384, 512, 768, 1000], 512,
          FPS_DEVICE, "24"),
    aac(96), target=(VideoTarget("mpeg4", "", 0, 480, 360, 30, 1500), A_AAC_STEREO))
category(16, "Nokia")
fmt(1600, "Nokia N Series MPEG-4 Video (*.mp4)", "mp4", "mp4", NOKIA, aac(128), target=(V_NOKIA, A_AAC_STEREO))

# ---- 17 Windows Mobile: WMV at the screen sizes of the devices (portrait screens turned).
def pocket(code, name, sizes, size, rate, screen):
    fmt(code, name, "asf", "wmv", Video(["WMV2", "WMV1"], "WMV2", sizes, size, [256, 384, 512, 768, 1000, 1500], rate,
                                        FPS_DEVICE, "24"), wma(96), target=(player_wmv(*screen), A_WMA_STEREO))


# Screens: Dell Axim X51 (320x240) and X51v (640x480), iPAQ hw6500 (240x240), hx2000/rx3000/rx1900
# (320x240), hx4700 (640x480), Palm Treo (240x240, 320x320 turned to the list's 320x240), HTC Touch
# Diamond (640x480), general Pocket PC (up to VGA).
category(17, "Windows Mobile")
pocket(1700, "Dell Axim 51 Video (*.wmv)", ["320x240", "240x180"], "320x240", 512, (320, 240))
pocket(1701, "Dell Axim 51V Video (*.wmv)", ["640x480", "320x240"], "640x480", 1000, (640, 480))
pocket(1702, "HP iPAQ hw6500 Series Video (*.wmv)", ["240x240", "240x180"], "240x180", 384, (240, 240))
pocket(1703, "HP iPAQ hx2000/rx3000/rx1900 Series Video (*.wmv)", ["320x240", "240x180"], "320x240", 512, (320, 240))
pocket(1704, "HP iPAQ hx4700 Series Video (*.wmv)", ["640x480", "320x240"], "640x480", 1000, (640, 480))
pocket(1705, "Palm Treo Series Video (*.wmv)", ["240x240", "240x180", "320x240"], "240x180", 384, (320, 240))
pocket(1706, "HTC Touch Diamond Video (*.wmv)", ["640x480", "640x360", "320x240"], "640x480", 1000, (640, 480))
pocket(1707, "General Pocket PC Video (*.wmv)", ["320x240", "240x180", "640x480"], "320x240", 512, (640, 480))

# ---- 18 QuickTime.
GENERIC_SIZES = ["640x480", "320x240", "720x480", "720x576", "1280x720", "as source"]
GENERIC_RATES = [512, 768, 1000, 1500, 2000, 3000, 4000, 6000]
category(18, "Quick Time Video - MOV")
fmt(1800, "MOV - Quick Time Video (*.mov)", "mov", "mov",
    Video(["MPEG-4", "H264", "MJPEG", "SVQ1"], "MPEG-4", GENERIC_SIZES, "640x480", GENERIC_RATES, 1500, FPS_ANY,
          "as source"),
    Audio(["AAC", "MP3", "PCM_S16"], "AAC", ABR_AAC_HI, 128, SR, "44100", CH_ANY), H264(30, 6000, 1),
    target=(generic("mpeg4,h264,mjpeg,svq1", "yuv420p,yuvj420p,yuvj422p,yuv410p"),
            AudioTarget("aac,mp3,pcm_s16le", 8, ANY_RATES)))

# ---- 19 Flash: Sorenson Spark (or H.264) in FLV; SWF carries Spark and MP3 only.
FLASH_SIZES = ["320x240", "400x300", "480x360", "640x480"]
# Flash Player 9 update 3 and later: Sorenson Spark, H.264 up to High; MP3 at the rates FLV can
# name, AAC-LC.
category(19, "Flash Video")
fmt(1900, "Flash Video Format (*.flv)", "flv", "flv",
    Video(["FLV", "H264"], "FLV", FLASH_SIZES, "320x240", [256, 384, 512, 768, 1000, 1500], 512, FPS_DEVICE, "25"),
    Audio(["MP3", "AAC"], "MP3", ABR_MP3, 96, SR_FLASH, "44100"), H264(30, 1500, 1),
    target=(generic("flv1,h264"), AudioTarget("mp3,aac", 2, "11025,22050,44100,48000")))
fmt(1901, "Flash SWF Format (*.swf)", "swf", "swf",
    Video(["SWF"], "SWF", FLASH_SIZES, "320x240", [256, 384, 512, 768, 1000], 512, FPS_DEVICE, "25"),
    Audio(["MP3"], "MP3", ABR_MP3, 96, SR_FLASH, "44100"),
    target=(generic("flv1"), AudioTarget("mp3", 2, "11025,22050,44100")))

# ---- 20 Toshiba Gigabeat: 320x240 WMV.
category(20, "Toshiba Gigabeat")
fmt(2000, "Toshiba Gigabeat WMV Movie (*.wmv)", "asf", "wmv",
    Video(["WMV2", "WMV1"], "WMV2", QVGA, "320x240", POCKET_RATES, 768), wma(128),
    target=(player_wmv(320, 240), A_WMA_STEREO))

# ---- 21 HD video.
HD_SIZES = ["1280x720", "1920x1080", "1440x1080", "as source"]
HD_RATES = [2000, 4000, 6000, 8000, 10000, 15000]
HD_AAC = Audio(["AAC", "AC-3"], "AAC", ABR_AAC_HI, 192, SR, "48000", CH_ANY)
category(21, "HD Video")
fmt(2100, "HD AVI Video (*.avi)", "avi", "avi",
    Video(["MPEG-4", "XVID", "MJPEG"], "MPEG-4", HD_SIZES, "1280x720", HD_RATES, 6000, FPS_ANY, "as source"),
    Audio(["MP3", "AC-3"], "MP3", ABR_MP3, 192, SR, "48000", CH_ANY),
    target=(generic("mpeg4,mjpeg", MJPEG_OR_420), A_AVI))
fmt(2101, "HD Divx Video (*.avi)", "avi", "avi",
    Video(["MPEG-4", "MSMPEG4"], "MPEG-4", HD_SIZES, "1280x720", HD_RATES, 6000, FPS_ANY, "as source"),
    Audio(["MP3", "AC-3"], "MP3", ABR_MP3, 192, SR, "48000", CH_ANY), target=(generic("mpeg4,msmpeg4v3"), A_AVI))
fmt(2102, "HD H.264/MPEG-4 AVC Video (*.mp4)", "mp4", "mp4",
    Video(["H264"], "H264", HD_SIZES, "1280x720", HD_RATES, 6000, FPS_ANY, "as source"), HD_AAC,
    H264(41, 20000, 1, buffer_size=20000), target=(generic("h264"), A_HD_AAC))
fmt(2103, "HD MOV Video (*.mov)", "mov", "mov",
    Video(["H264", "MPEG-4", "MJPEG"], "H264", HD_SIZES, "1280x720", HD_RATES, 6000, FPS_ANY, "as source"), HD_AAC,
    H264(41, 20000, 1, buffer_size=20000), target=(generic("h264,mpeg4,mjpeg", MJPEG_OR_420), A_HD_AAC))
fmt(2104, "HD WMV Video (*.wmv)", "asf", "wmv",
    Video(["WMV2", "WMV1"], "WMV2", HD_SIZES, "1280x720", HD_RATES, 6000, FPS_ANY, "as source"),
    Audio(["WMA2", "WMA1"], "WMA2", ABR_WMA, 192, SR, "48000", CH_ANY), target=(generic("wmv2,wmv1"), A_WMA_STEREO))
fmt(2105, "HD MPEG-4 Video (*.mp4)", "mp4", "mp4",
    Video(["MPEG-4"], "MPEG-4", HD_SIZES, "1280x720", HD_RATES, 6000, FPS_ANY, "as source"), HD_AAC,
    target=(generic("mpeg4"), A_HD_AAC))
fmt(2106, "HD Xvid Video (*.avi)", "avi", "avi",
    Video(["XVID"], "XVID", HD_SIZES, "1280x720", HD_RATES, 6000, FPS_ANY, "as source"),
    Audio(["MP3", "AC-3"], "MP3", ABR_MP3, 192, SR, "48000", CH_ANY), target=(generic("mpeg4"), A_AVI))
MPEG2_HD = ["1920x1080", "1280x720", "1440x1080"]
fmt(2107, "HD MPEG2-PS Video (*.mpg)", "vob", "mpg",
    Video(["mpeg2video"], "mpeg2video", MPEG2_HD, "1920x1080", [6000, 8000, 10000, 15000, 20000], 15000, FPS_MPEG_HD,
          "29.97"),
    Audio(["AC-3", "MP2"], "AC-3", ABR_AC3, 384, ["48000"], "48000", CH_ANY),
    target=(VideoTarget("mpeg2video", "", 0, 1920, 1088, 60, 80000, True), AudioTarget("ac3,mp2", 6, "48000")))
fmt(2108, "HD MPEG2-TS Video (*.ts)", "mpegts", "ts",
    Video(["mpeg2video", "H264"], "mpeg2video", MPEG2_HD, "1920x1080", [6000, 8000, 10000, 15000, 20000], 15000,
          FPS_MPEG_HD, "29.97"),
    Audio(["AC-3", "MP2", "AAC"], "AC-3", ABR_AC3, 384, ["48000"], "48000", CH_ANY),
    H264(41, 20000, 1, buffer_size=20000),
    target=(VideoTarget("mpeg2video,h264", "High", 42, 1920, 1088, 60, 80000, True),
            AudioTarget("ac3,mp2,aac", 6, "48000")))

# ---- 22 Matroska.
category(22, "Matroska Video - MKV")
fmt(2200, "MKV - Matroska Video (*.mkv)", "matroska", "mkv",
    Video(["H264", "MPEG-4", "XVID"], "H264",
          ["1280x720", "640x480", "720x480", "720x576", "1920x1080", "as source"], "1280x720",
          [768, 1000, 1500, 2000, 4000, 6000, 8000], 4000, FPS_ANY, "as source"),
    Audio(["AAC", "MP3", "AC-3", "OGG", "FLAC"], "AAC", ABR_AAC_HI, 160, SR, "48000", CH_ANY),
    H264(40, 20000, 1, buffer_size=20000),
    target=(generic("h264,mpeg4"), AudioTarget("aac,mp3,ac3,vorbis,flac", 8, ANY_RATES)))

# ---- 23 General video.
GEN_SIZES = ["640x480", "320x240", "720x480", "720x576", "1280x720", "as source"]
# MPEG-1 (ISO/IEC 11172-2) takes any size up to 4095x4095: 640x480, the list's largest, is the
# ceiling; MPEG-2 is the DVD target (Main Profile at Main Level, 720x576, 9.8 Mbit/s).
category(23, "General Video formates")
fmt(2300, "MPEG-1 Video (*.mpg)", "mpeg", "mpg",
    Video(["mpeg1video"], "mpeg1video", ["352x240", "352x288", "320x240", "640x480"], "352x240",
          [768, 1150, 1500, 2000, 3000], 1150, FPS_MPEG, "29.97"),
    Audio(["MP2", "MP3"], "MP2", ABR_MP2, 224, SR_MP2_FULL, "44100"),
    target=(VideoTarget("mpeg1video", "", 0, 640, 480, 30, 4000, True), AudioTarget("mp2,mp3", 2, MP2_RATES)))
fmt(2301, "MPEG-2 Video (*.mpg)", "vob", "mpg",
    Video(["mpeg2video"], "mpeg2video", ["720x480", "720x576", "352x480", "352x576"], "720x480",
          [2000, 3000, 4000, 6000, 8000, 9000], 6000, FPS_MPEG, "29.97"),
    Audio(["MP2", "AC-3"], "MP2", ABR_MP2, 224, ["48000", "44100"], "48000", CH_ANY),
    target=(VideoTarget("mpeg2video", "", 0, 720, 576, 30, 9800, True), AudioTarget("mp2,ac3", 6, "48000")))
fmt(2302, "MPEG-4 Video (*.mp4)", "mp4", "mp4",
    Video(["MPEG-4"], "MPEG-4", GEN_SIZES, "640x480", GENERIC_RATES, 1500, FPS_ANY, "as source"),
    Audio(["AAC", "MP3"], "AAC", ABR_AAC_HI, 128, SR, "44100", CH_ANY),
    target=(generic("mpeg4"), AudioTarget("aac,mp3", 8, AAC_RATES)))
fmt(2303, "H.264/MPEG-4 AVC Video (*.mp4)", "mp4", "mp4",
    Video(["H264"], "H264", GEN_SIZES, "640x480", GENERIC_RATES, 1500, FPS_ANY, "as source"),
    Audio(["AAC", "MP3"], "AAC", ABR_AAC_HI, 128, SR, "44100", CH_ANY), H264(30, 6000, 1, buffer_size=12000),
    target=(generic("h264"), AudioTarget("aac,mp3", 8, AAC_RATES)))
fmt(2304, "AVI Video (*.avi)", "avi", "avi",
    Video(["MPEG-4", "XVID", "MSMPEG4", "MJPEG", "H264"], "MPEG-4", GEN_SIZES, "640x480", GENERIC_RATES, 1500,
          FPS_ANY, "as source"),
    Audio(["MP3", "MP2", "AC-3", "PCM_S16"], "MP3", ABR_MP3, 128, SR, "44100", CH_ANY),
    H264(30, 6000, 1, buffer_size=12000),
    target=(generic("mpeg4,msmpeg4v3,mjpeg,h264", MJPEG_OR_420), AudioTarget("mp3,mp2,ac3,pcm_s16le", 6, ANY_RATES)))
fmt(2305, "WMV Video (*.wmv)", "asf", "wmv",
    Video(["WMV2", "WMV1"], "WMV2", GEN_SIZES, "640x480", GENERIC_RATES, 1500, FPS_ANY, "as source"),
    Audio(["WMA2", "WMA1"], "WMA2", ABR_WMA, 128, SR, "44100", CH_ANY), target=(generic("wmv2,wmv1"), A_WMA_STEREO))
fmt(2306, "Divx Video (*.avi)", "avi", "avi",
    Video(["MPEG-4", "MSMPEG4"], "MPEG-4", GEN_SIZES, "640x480", GENERIC_RATES, 1500, FPS_ANY, "as source"),
    Audio(["MP3", "AC-3"], "MP3", ABR_MP3, 128, SR, "44100", CH_ANY), target=(generic("mpeg4,msmpeg4v3"), A_AVI))
fmt(2307, "Xvid Video (*.avi)", "avi", "avi",
    Video(["XVID"], "XVID", GEN_SIZES, "640x480", GENERIC_RATES, 1500, FPS_ANY, "as source"),
    Audio(["MP3", "AC-3"], "MP3", ABR_MP3, 128, SR, "44100", CH_ANY), target=(generic("mpeg4"), A_AVI))
# DV: fixed picture, rate and data rate; 16-bit PCM at 48 kHz, or 32 kHz with PAL.
fmt(2308, "DV - NTSC -Digital Video Format (*.dv)", "dv", "dv",
    Video(["DVVIDEO"], "DVVIDEO", ["720x480"], "720x480", [25000], 25000, ["29.97"], "29.97"),
    Audio(["PCM_S16"], "PCM_S16", ABR_PCM, "as source", SR_DV_NTSC, "48000", ["stereo 2 channels"]),
    target=(V_DV_NTSC, AudioTarget("pcm_s16le", 2, "48000")))
fmt(2309, "DV - PAL -Digital Video Format (*.dv)", "dv", "dv",
    Video(["DVVIDEO"], "DVVIDEO", ["720x576"], "720x576", [25000], 25000, ["25"], "25"),
    Audio(["PCM_S16"], "PCM_S16", ABR_PCM, "as source", SR_DV, "48000", ["stereo 2 channels"]),
    target=(V_DV_PAL, AudioTarget("pcm_s16le", 2, "32000,48000")))

# ---- 24 General audio. The video lists hold only "as source" so that Default and Start find a
# valid text there; without a video encoder the five boxes stay greyed out.
def audio_only(code, name, keyword, ext, audio, target):
    fmt(code, name, keyword, ext, None, audio, target=(V_NONE, target))


category(24, "General Audio formates")
audio_only(2400, "MP3 MPEG Layer-3 Audio (*.mp3)", "mp3", "mp3",
    Audio(["MP3"], "MP3", ABR_MP3, 128, SR, "44100", CH_ANY), AudioTarget("mp3", 2, MP3_RATES))
audio_only(2401, "AAC Advenced Audio Codec (*.aac)", "adts", "aac",
    Audio(["AAC"], "AAC", ABR_AAC_HI, 128, SR, "44100", CH_ANY), AudioTarget("aac", 8, AAC_RATES))
audio_only(2402, "M4A MPEG-4 Audio (*.m4a)", "ipod", "m4a",
    Audio(["AAC"], "AAC", ABR_AAC_HI, 128, SR, "44100", CH_ANY), AudioTarget("aac", 8, AAC_RATES))
audio_only(2403, "WMA - Windows Meida Audio (*.wma)", "asf", "wma",
    Audio(["WMA2", "WMA1"], "WMA2", ABR_WMA, 128, SR, "44100", CH_ANY), AudioTarget("wmav2,wmav1", 2, WMA_RATES))
# "PCM_MULAW " keeps its trailing blank: that is the item text the encoder table knows.
audio_only(2404, "WAV - Waveform Audio (*.wav)", "wav", "wav",
    Audio(["PCM_S16", "PCM_ALAW", "PCM_MULAW ", "ADPCM_MS", "ADPCM_IMA_WAV"], "PCM_S16", ABR_PCM, "as source",
          SR_WAV, "44100", CH_ANY),
    AudioTarget("pcm_s16le,pcm_alaw,pcm_mulaw,adpcm_ms,adpcm_ima_wav", 8, ANY_RATES))
audio_only(2405, "OGG Vorbis Audio Codec (*.ogg)", "ogg", "ogg",
    Audio(["OGG"], "OGG", ABR_AAC_HI, 128, SR, "44100", CH_ANY), AudioTarget("vorbis", 8, ANY_RATES))
audio_only(2406, "AC-3 Audio Codec (*.ac3)", "ac3", "ac3",
    Audio(["AC-3"], "AC-3", ABR_AC3, 192, ["32000", "44100", "48000"], "48000", CH_ANY),
    AudioTarget("ac3", 6, AC3_RATES))

# ---- 25 Today's formats: HEVC, AV1 and VP9 up to 2160p, H.264 at 1080p, Opus and lossless FLAC.
# The speed of each encoder is the options builder's (quality at half real time on two cores).
TODAY_SIZES = ["1920x1080", "3840x2160", "2560x1440", "1280x720", "854x480", "as source"]
HEVC_RATES = [1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000, 24000]
AV1_RATES = [800, 1200, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000]
VP9_RATES = [1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 18000, 24000]
ABR_OPUS = ["32", "48", "64", "96", "128", "160", "192", "256"]
SR_OPUS = ["48000", "24000", "16000"]  # what the encoder takes; 44.1 kHz sound is resampled
SR_FLAC = ["as source", "44100", "48000", "88200", "96000"]
TODAY_AAC = Audio(["AAC", "Opus", "AC-3"], "AAC", ABR_AAC_HI, 160, SR, "48000", CH_ANY, "stereo 2 channels")
TODAY_OPUS = Audio(["Opus", "OGG"], "Opus", ABR_OPUS, 128, SR_OPUS, "48000", CH_ANY, "stereo 2 channels")


def today(encoder, rates, rate):
    return Video([encoder], encoder, TODAY_SIZES, "1920x1080", rates, rate, FPS_ANY, "as source")


category(25, "Today's formats")
fmt(2500, "H.265/HEVC Video (*.mp4)", "mp4", "mp4",
    today("H.265", HEVC_RATES, 4000), aac(160, rates=ABR_AAC_HI, sample_rate="48000", channels=CH_ANY),
    target=(today_target("hevc"), AudioTarget("aac", 8, AAC_RATES)))
fmt(2501, "H.265/HEVC Video (*.mkv)", "matroska", "mkv",
    today("H.265", HEVC_RATES, 4000), TODAY_AAC, target=(today_target("hevc"), A_TODAY))
fmt(2502, "AV1 Video (*.mkv)", "matroska", "mkv",
    today("AV1", AV1_RATES, 3000),
    Audio(["Opus", "AAC", "FLAC"], "Opus", ABR_OPUS, 128, SR_OPUS, "48000", CH_ANY, "stereo 2 channels"),
    target=(today_target("av1"), A_TODAY))
fmt(2503, "AV1 Video (*.webm)", "webm", "webm",
    today("AV1", AV1_RATES, 3000), TODAY_OPUS, target=(today_target("av1"), AudioTarget("opus,vorbis", 8, OPUS_RATES)))
fmt(2504, "VP9 Video (*.webm)", "webm", "webm",
    today("VP9", VP9_RATES, 4000), TODAY_OPUS, target=(today_target("vp9"), AudioTarget("opus,vorbis", 8, OPUS_RATES)))
fmt(2505, "H.264 Full HD (1920 x 1080) (*.mp4)", "mp4", "mp4",
    Video(["H264"], "H264", ["1920x1080", "1280x720", "as source"], "1920x1080",
          [4000, 6000, 8000, 10000, 12000, 15000], 8000, FPS_ANY, "as source"),
    aac(160, rates=ABR_AAC_HI, sample_rate="48000", channels=CH_ANY), H264(41, 20000, 1, buffer_size=20000),
    target=(generic("h264"), AudioTarget("aac", 8, AAC_RATES)))
audio_only(2506, "Opus Audio (*.opus)", "opus", "opus",
    Audio(["Opus"], "Opus", ABR_OPUS, 128, SR_OPUS, "48000", CH_ANY), AudioTarget("opus", 8, OPUS_RATES))
audio_only(2507, "FLAC Lossless Audio (*.flac)", "flac", "flac",
    Audio(["FLAC"], "FLAC", ABR_PCM, "as source", SR_FLAC, "as source", CH_ANY, "as source"),
    AudioTarget("flac", 8, ANY_RATES))


# ---- Writing ---------------------------------------------------------------------------------

def lines_of(code):
    _name, keyword, ext, video, audio, h264, _target = FORMATS[code]
    out = ["[formatInfo%d]" % code, "Format=" + keyword, "FileExt=" + ext]

    def put(key, items, default):
        assert default in items, (code, key, default)
        out.append("%s=%s" % (key, ",".join(items)))
        out.append("i%s=%d" % (key, items.index(default)))

    if video is not None:
        put("VideoSize", video.sizes, video.size)
        put("VideoBitRate", video.rates, video.rate)
        put("FrameRate", video.fps, video.frame_rate)
        put("VideoEncoder", video.encoders, video.encoder)
    else:
        put("VideoSize", ["as source"], "as source")
        put("VideoBitRate", ["as source"], "as source")
        put("FrameRate", ["as source"], "as source")
        out += ["VideoEncoder=null", "iVideoEncoder=0"]
    put("AudioBitRate", audio.rates, audio.rate)
    put("SampleRate", audio.sample_rates, audio.sample_rate)
    put("AudioEncoder", audio.encoders, audio.encoder)
    put("Channel", audio.channels, audio.channel)
    put("Volume", VOLUME, "100%")
    if h264 is not None:
        out += ["paraBitExact=" + h264.bit_exact,
                "paraMaxBitrate=%d" % h264.max_rate,
                "paraBufferSize=%d" % h264.buffer_size,
                "paraLevel=%d" % h264.level,
                "paraQscale=%d" % h264.qscale,
                "paraGop=%d" % h264.gop,
                "paraCoder=%d" % h264.coder]
    return out


def format_file_text():
    text = ["; Output formats of Quillmar: container keyword, file extension, the choice lists of the",
            "; parameter boxes with their default positions, and extra H.264 settings.",
            "; Written by data/make_format_file.py; edit the script, not this file.", ""]
    for code in sorted(FORMATS):
        text += lines_of(code) + [""]
    return "\n".join(text)


GENERATED = "// Written by data/make_format_file.py from its format table: edit the table, not this file."


def cxx_text(s):
    assert all(" " <= c <= "~" for c in s), s
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def counts_header():
    return "\n".join([GENERATED, "#pragma once", "",
                      "inline constexpr int kFormatCategoryCount = %d;" % len(CATEGORIES),
                      "inline constexpr int kFormatCount = %d;" % len(FORMATS), ""])


def noop(text):
    return 'QT_TRANSLATE_NOOP("FormatCatalogue", %s)' % cxx_text(text)


def video_row(v):
    profile = "TH264Profile::" + (v.profile or "None")
    return "{%s, %s, %d, %d, %d, %d, %d, %s, %s, %s}" % (
        cxx_text(v.codecs), profile, v.level, v.max_width, v.max_height, v.max_fps, v.max_kbps,
        "true" if v.b_frames else "false", cxx_text(v.pixel_formats), "true" if v.hdr else "false")


def distinct(items):
    return list(dict.fromkeys(items))


def table_header():
    """The catalogue (names and captions marked for translation), each format's target, and every
    encoder item the lists offer, for the C++ side (app/FormatCatalogue.cpp, app/FormatTargets.cpp,
    app/ParameterLists.cpp)."""
    out = [GENERATED, "#pragma once", "", "#include <QtGlobal>", "", '#include "app/FormatTargets.h"', "",
           "namespace formattable {", "", "struct TCategoryRow {", "    int index;", "    const char* caption;", "};",
           "struct TFormatRow {", "    int code;", "    const char* name;", "};", "",
           "// Names are stored as \"FormatName\" and keep their historic spelling; the desktop program shows",
           "// them (and the category captions) translated, context \"FormatCatalogue\".",
           "inline constexpr TCategoryRow kCategories[] = {"]
    out += ["    {%d, %s}," % (i, noop(c)) for i, c in sorted(CATEGORIES.items())]
    out += ["};", "", "inline constexpr TFormatRow kFormats[] = {"]
    out += ["    {%d, %s}," % (code, noop(FORMATS[code][0])) for code in sorted(FORMATS)]
    out += ["};", "", "inline constexpr TFormatTarget kTargets[] = {"]
    for code in sorted(FORMATS):
        keyword, (video, audio) = FORMATS[code][1], FORMATS[code][6]
        out.append("    {%d, %s, %s, {%s, %d, %s}}," % (
            code, cxx_text(DEMUXER_OF_KEYWORD[keyword]), video_row(video), cxx_text(audio.codecs),
            audio.max_channels, cxx_text(audio.sample_rates)))
    out += ["};", ""]
    videos = distinct(e for f in FORMATS.values() if f[3] is not None for e in f[3].encoders)
    audios = distinct(e for f in FORMATS.values() for e in f[4].encoders)
    out += ["// Every encoder item the lists offer: each must have its row in the item tables.",
            "inline constexpr const char* kVideoEncoderItems[] = {%s};" % ", ".join(map(cxx_text, videos)),
            "inline constexpr const char* kAudioEncoderItems[] = {%s};" % ", ".join(map(cxx_text, audios)),
            "", "}  // namespace formattable", ""]
    return "\n".join(out)


def write_if_changed(path, text):
    """Leaves an unchanged file alone, so that what includes it is not built again."""
    try:
        with open(path, newline="") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--format-file", help="write the format file here instead of data/quillmarformat.ini")
    parser.add_argument("--cxx-dir", help="also write FormatCounts.h and FormatTable.h into this folder")
    parser.add_argument("--counts", action="store_true", help="print the numbers of categories and formats, and stop")
    args = parser.parse_args()
    if args.counts:
        print("%d;%d" % (len(CATEGORIES), len(FORMATS)))
        return
    path = args.format_file or os.path.join(os.path.dirname(os.path.abspath(__file__)), "quillmarformat.ini")
    write_if_changed(path, format_file_text())
    if args.cxx_dir:
        write_if_changed(os.path.join(args.cxx_dir, "FormatCounts.h"), counts_header())
        write_if_changed(os.path.join(args.cxx_dir, "FormatTable.h"), table_header())
    if not args.format_file:
        print("wrote %s (%d formats)" % (path, len(FORMATS)))


if __name__ == "__main__":
    main()
