// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The format settings dialog's side of the ten parameter boxes: the same lists, mappings and
// checks as the main window's boxes (ParameterLists.h), but every choice stays in the boxes until
// the dialog's Ok writes them all at once, in a fixed order.
//
// Threads: the GUI thread only. Nothing here keeps state besides the boxes the caller owns.
#include <string>

#include "app/ParameterLists.h"

class TIniStore;

// Opening the dialog: the nine lists of the format and the stored choices. A stored position
// below 0 shows the stored text instead (frame size, bit rates, frame rate, sample rate; the
// defaults here are "320x240", "800", "25", "44100", "96"); the zoom box keeps its own items
// and selects the stored "paraZoom" ("center" and unknown values select nothing). Writes nothing.
void LoadDialogFormat(TParameterPanel& panel, const TIniStore& formatFile, const TIniStore& settings, int code);

// Another format chosen in the dialog's own chooser: its lists, every choice restored by its
// stored position only (a stored -1 leaves the box empty), the zoom as when opening.
void ReloadDialogFormat(TParameterPanel& panel, const TIniStore& formatFile, const TIniStore& settings, int code);

// Default: the format file's default positions in the nine boxes and zoom position 0. The lists
// are not rebuilt and nothing is stored.
void SelectDialogDefaults(TParameterPanel& panel, const TIniStore& formatFile, int code);

// The checks that leaving a typed box runs (frame size, video bit rate, sample rate, audio bit
// rate), for the enabled boxes, as Ok runs them before storing: a text typed and confirmed with
// the keyboard never reaches the settings file unchecked. False when a check had to show its
// message (the box is then corrected or reset and asks for the focus, as on leaving it).
bool CheckDialogBoxes(TParameterPanel& panel, IUserPrompt& prompt);
// The stored names of the encoders the dialog's boxes show ("" for an unknown item), whose
// limits its checks apply.
std::string DialogVideoEncoder(const TParameterPanel& panel);
std::string DialogAudioEncoder(const TParameterPanel& panel);

// Ok: writes into the format's section of the settings file, in this order, "Description" =
// name, the nine positions (-1 for a typed text that is no item), the frame size, video bit rate
// and frame rate texts, "paraZoom" (nothing without a selection), the video encoder (with the
// H.264 extras for "h264"), the sample rate and audio bit rate texts, the channel, the volume and
// the audio encoder. A volume item that is no number throws EConvertError after the writes
// before it; the audio encoder is then not written. An empty volume box writes no volume.
void StoreDialogChoices(const TParameterPanel& panel, const std::string& name, int code, const TIniStore& formatFile,
                        TIniStore& settings, IUserPrompt& prompt);
