// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormatCatalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "FormatTable.h"

namespace {

// The display names in code order, and the categories as spans of them; both from the format
// table (data/make_format_file.py), whose rows are in code order.
constexpr auto kNames = [] {
    // Built at compile time. Slot i takes the name of the table's row i, so kNames[i] is the i-th
    // format in code order, and the table must hold kFormatCount rows.
    std::array<std::string_view, kFormatCount> names{};
    for (size_t i = 0; i < names.size(); ++i) names[i] = formattable::kFormats[i].name;
    return names;
}();

constexpr auto kCategories = [] {
    std::array<TFormatCategory, kFormatCategoryCount> categories{};
    size_t first = 0;
    // Each category is the run of consecutive rows whose code / 100 equals the category's index.
    // Each scan starts where the previous run ended, so the rows must be sorted by code. Example:
    // codes 0, 1, 100, 101, 102 give category 0 the span [0, 2) and category 1 the span [2, 5). A
    // category with no rows gets an empty span.
    for (size_t c = 0; c < categories.size(); ++c) {
        size_t end = first;
        while (end < kNames.size() && formattable::kFormats[end].code / 100 == static_cast<int>(c)) ++end;
        categories[c] = {formattable::kCategories[c].index, formattable::kCategories[c].caption,
                         std::span<const std::string_view>(kNames).subspan(first, end - first)};
        first = end;
    }
    return categories;
}();
// Checked at compile time, so a table whose category order shifts stops the build instead of
// misnaming the category.
static_assert(std::string_view(formattable::kCategories[kTodaysFormatsCategory].caption) == "Today's formats",
              "kTodaysFormatsCategory names the category of today's codecs in the format table");

// Position p is the index inside the category's span, so FormatCode(c.index, p) rebuilds the row's
// code. For example, category 2 at position 3 gives 203.
std::vector<TFormatEntry> BuildEntries() {
    std::vector<TFormatEntry> entries;
    for (const TFormatCategory& c : kCategories)
        for (size_t p = 0; p < c.formats.size(); ++p)
            entries.push_back({FormatCode(c.index, static_cast<int>(p)), c.index, static_cast<int>(p), c.formats[p]});
    return entries;
}

// Blanks and control characters at both ends go.
std::string_view Trim(std::string_view s) {
    // Any byte at or below the space character counts as blank, including tabs and line ends. The
    // unsigned cast keeps bytes above 127, so they are never trimmed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The sizes are compared first, so std::equal never reads past the end of b. Letters are folded
// one byte at a time with std::tolower.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const TFormatCategory> FormatCategories() { return kCategories; }

std::span<const TFormatEntry> AllFormats() {
    // Built on the first call (a function-local static, initialised once even with several
    // threads). The returned span stays valid for the rest of the program.
    static const std::vector<TFormatEntry> entries = BuildEntries();
    return entries;
}

int FormatCode(int category, int position) { return category * 100 + position; }

// Linear scan over every entry. The first entry with the code wins, and an unknown code gives
// nullopt.
std::optional<TFormatEntry> FindFormatByCode(int code) {
    for (const TFormatEntry& e : AllFormats())
        if (e.code == code) return e;
    return std::nullopt;
}

// Only the sought name is trimmed; the table's names are compared as stored.
std::optional<TFormatEntry> FindFormatByName(std::string_view name) {
    const std::string_view sought = Trim(name);
    for (const TFormatEntry& e : AllFormats())
        if (SameTextIgnoringCase(e.name, sought)) return e;
    return std::nullopt;
}

std::string FormatSection(int code) { return "formatInfo" + std::to_string(code); }
