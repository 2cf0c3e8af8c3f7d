// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress window and the engine's preview window for the screenshot tool.
#include <QString>

class TfrmMain;

// Starts the window's batch, writes progress.png mid-conversion (with its live picture) and
// previewer.png, then cancels the batch. The window's output folder should be a scratch one.
bool ShootProgress(TfrmMain& window, const QString& out);
// Starts the batch again with two conversions at once and writes progress-several.png while both
// run, then cancels it and restores the stored count. Nothing to shoot on a single core.
bool ShootSeveralRunning(TfrmMain& window, const QString& out);
