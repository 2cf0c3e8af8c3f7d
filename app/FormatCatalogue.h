// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output format catalogue: categories of device profiles and one of today's codecs after
// them. A format is known by its code, category index * 100 + position in the category (both
// from 0). The catalogue, like everything else about a format, comes from the format table
// (data/make_format_file.py); what a format means beyond its name lives in the format file and
// the settings file, in the section FormatSection(code) of each.
//
// Pure data and look-ups; safe to call from any thread.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "FormatCounts.h"  // kFormatCategoryCount, kFormatCount: generated from the format table

// The category of today's codecs (HEVC, AV1, VP9, H.264 at 1080p, Opus, FLAC).
inline constexpr int kTodaysFormatsCategory = 25;

struct TFormatCategory {
    int index;
    std::string_view caption;                  // the group row text of the chooser
    std::span<const std::string_view> formats;  // display names in position order
};

struct TFormatEntry {
    int code;
    int category;
    int position;
    std::string_view name;
};

// The categories 0..25 in order.
std::span<const TFormatCategory> FormatCategories();

// Every format in code order.
std::span<const TFormatEntry> AllFormats();

int FormatCode(int category, int position);

std::optional<TFormatEntry> FindFormatByCode(int code);

// Blanks at both ends of name are ignored, and letter case.
std::optional<TFormatEntry> FindFormatByName(std::string_view name);

// "formatInfo" followed by the code in decimal: the format's section in both INI files.
std::string FormatSection(int code);
