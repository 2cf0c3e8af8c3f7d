// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored choices a conversion reads for one output format. When the settings file holds none
// for the format (no section, or one lost to a damaged header, a foreign encoding or odd line
// ends), every list would read as absent and the conversion would silently lose its picture or
// its sound. The format's defaults from the format file stand in then, as the shipped settings
// hold them, overlaid by whatever keys the section still has. The settings file is not written:
// the stand-in lives in a scratch file in the temporary folder for the object's life.
//
// Threads: the GUI thread, like every settings access.
#include <memory>
#include <string>

class IUserPrompt;
class TIniStore;

class TFormatChoices {
public:
    TFormatChoices(const TIniStore& formatFile, const TIniStore& settings, IUserPrompt& prompt, int code);
    ~TFormatChoices();
    TFormatChoices(const TFormatChoices&) = delete;
    TFormatChoices& operator=(const TFormatChoices&) = delete;

    // Where to read the format's section: the settings file, or the stand-in.
    const TIniStore& Store() const;
    bool FromDefaults() const { return scratch_ != nullptr; }

private:
    const TIniStore& settings_;
    std::unique_ptr<TIniStore> scratch_;
};
