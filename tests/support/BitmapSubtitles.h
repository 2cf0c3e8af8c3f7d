// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sources with picture (DVD) subtitles, made at test time: the ffmpeg tool cannot draw text into
// picture subtitles, so the subtitle track is coded here with the libraries' DVD subtitle encoder
// from a bitmap of our own and joined to pictures and sound by the tool.
#include <string>

namespace testmedia {

// Where the subtitle shows on the 320x240 picture of BitmapSubtitleSource: a white bar drawn on a
// 720x576 canvas (so it is scaled to the picture), from 1 s to 2 s.
struct TSubtitleBox {
    int x0, y0, x1, y1;  // picture pixels, x1 and y1 not included
};
TSubtitleBox BitmapSubtitleBox();

// bitmapsubs.mkv: 3 s of a blue 320x240 picture at 25 fps with a 440 Hz tone (stream 1) and a DVD
// subtitle track (stream 2, English) holding the white bar of BitmapSubtitleBox from 1 s to 2 s.
std::string BitmapSubtitleSource();

// brokensubs.mkv: the same picture and sound with a DVD subtitle track (stream 2) whose packets
// hold no subtitle the decoder can read.
std::string BrokenBitmapSubtitleSource();

}  // namespace testmedia
