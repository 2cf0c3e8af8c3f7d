// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trim and crop dialogs for the screenshot tool: each with the video loaded, a trim range taken
// and a crop drawn.
#include <QString>

// Writes trim.png and crop.png into `out`; the dialogs' scratch settings go into `workDir`.
// False when the video cannot be opened or a picture could not be written.
bool ShootTrimCropDialogs(const QString& out, const QString& video, const QString& workDir);
