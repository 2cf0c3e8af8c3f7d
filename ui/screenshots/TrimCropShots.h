// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trim, crop and sound-and-subtitle dialogs for the screenshot tool: each with the video loaded, a trim range taken
// and a crop drawn.
#include <QString>

// Writes audio-and-subtitles.png (the sound and subtitle dialog on a file with several tracks).
bool ShootTracksDialog(const QString& out, const QString& video);
// Writes trim.png and crop.png into `out`; the dialogs' scratch settings go into `workDir`.
// False when the video cannot be opened or a picture could not be written.
bool ShootTrimCropDialogs(const QString& out, const QString& video, const QString& workDir);
