// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving the previewed frame as still pictures: a full-size one and a small one at the preview
// area's size, as BMP and/or JPEG as the snapshot preferences say, under fixed names in the
// snapshot folder, which is then opened.
//
// Threads: the GUI thread.
#include <functional>
#include <string>
#include <vector>

#include "base/Bitmap.h"

class TAppSettings;
class IUserPrompt;

inline constexpr const char* kSnapshotNames[] = {"Snapshot_full.bmp", "Snapshot_small.bmp", "Snapshot_full.jpg",
                                                 "Snapshot_small.jpg"};

// Writes a 24-bit picture (BGR rows top down) as a BMP file; throws std::runtime_error naming the
// file when it cannot.
void WriteBmpFile(const std::string& path, const TBitmap24& picture);
// Writes it as a JPEG file of the given quality (1..100) through libjpeg; throws likewise.
void WriteJpegFile(const std::string& path, const TBitmap24& picture, int quality);
// The picture stretched to width x height (proportions not kept).
TBitmap24 StretchBitmap(const TBitmap24& picture, int width, int height);

// Writes the full and the small picture under the fixed names into the snapshot folder (the first
// set; later sets add "_2", "_3", ... before the extension, never replacing a file), as the
// snapshot preferences say; returns the files written in order, and the folder (ending in '/') in
// *folder. A folder that cannot be made is reported, the default folder is made and stored, and
// the files are still written to the folder read first (so the write fails and throws).
std::vector<std::string> WriteSnapshot(const TBitmap24& full, const TBitmap24& small, TAppSettings& settings,
                                       IUserPrompt& prompt, std::string* folder = nullptr);
// Takes the snapshot of frame (nothing when it is empty) with the small picture at
// smallWidth x smallHeight (WriteSnapshot); openFolder gets the folder at the end.
std::vector<std::string> TakeSnapshot(const TBitmap24& frame, int smallWidth, int smallHeight, TAppSettings& settings,
                                      IUserPrompt& prompt, const std::function<void(const std::string&)>& openFolder);
