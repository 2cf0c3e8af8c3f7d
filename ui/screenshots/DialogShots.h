// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preference, file information and format settings dialogs for the screenshot tool.
#include <QString>

// Writes preference.png, fileinfo.png, formatsettings.png and formatsettings-chooser.png (its
// format list open) into `out`, on a settings file made in `workDir`; `media` is the file shown.
bool ShootDialogs(const QString& out, const QString& media, const QString& workDir);
