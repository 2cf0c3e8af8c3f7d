// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The effect and watermark dialog for the screenshot tool: the dialog on a playing video with a
// text and a transparent picture placed on it, one PNG per page.
#include <QString>

// Writes effect-dialog-<page>.png into `out`; the watermark picture is drawn into `workDir`.
// False when a picture could not be written or the preview showed nothing.
bool ShootEffectDialog(const QString& out, const QString& video, const QString& workDir);
