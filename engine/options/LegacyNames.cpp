// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/options/LegacyNames.h"

#include <cstring>

namespace {
struct TFlagPart {
    char sign;  // '+', '-' or 0 when the part has none (a plain flag name sets it)
    std::string name;
};

// "+a-b+c" -> {+a, -b, +c}.
std::vector<TFlagPart> SplitFlags(const std::string& value) {
    std::vector<TFlagPart> parts;
    size_t i = 0;
    while (i < value.size()) {
        char sign = 0;
        // A sign is taken only at the start of a part, and the name then runs to the next '+' or
        // '-' or to the end; for "+a-b" the first pass reads sign '+' and name "a" up to index 2,
        // and the second reads sign '-' and name "b", then stops.
        if (value[i] == '+' || value[i] == '-') sign = value[i++];
        const size_t end = value.find_first_of("+-", i);
        std::string name = value.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // A lone sign still makes a part with an empty name: "a+" gives {0,"a"} and {'+',""}. An
        // empty value makes no parts at all, because the loop never runs.
        if (!name.empty() || sign) parts.push_back({sign, std::move(name)});
        if (end == std::string::npos) break;
        i = end;
    }
    return parts;
}

// The lookup is a linear scan with an exact, case-sensitive match; it returns null when no row has
// the name.
const TLegacyOptionRow* FindOptionRow(const std::string& legacyName) {
    for (const TLegacyOptionRow& row : LegacyOptionTable())
        if (legacyName == row.legacyName) return &row;
    return nullptr;
}

// The old codec flag names for libx264's partitions, and today's list entries.
constexpr std::pair<const char*, const char*> kPartitions[] = {
    {"parti4x4", "i4x4"}, {"parti8x8", "i8x8"}, {"partp4x4", "p4x4"}, {"partp8x8", "p8x8"}, {"partb8x8", "b8x8"}};

// Today's libx264 reads its partitions as a list and looks for the partition names anywhere in it, so
// an old "-partp8x8" would turn p8x8 on. Only the "+" parts are kept.
std::string TodayPartitions(const std::string& value) {
    const std::vector<TFlagPart> parts = SplitFlags(value);
    // This first pass leaves the value untouched unless some part names an old partition flag, so
    // a value already written as today's comma list passes straight through.
    bool legacy = false;
    for (const TFlagPart& p : parts)
        for (const auto& [old, today] : kPartitions)
            if (p.name == old) legacy = true;
    if (!legacy) return value;
    std::string list;
    for (const TFlagPart& p : parts) {
        // "-" parts are dropped, and plain or "+" parts are kept in text order; part names that
        // are not in kPartitions add nothing. For example, "+parti4x4-partp8x8+partb8x8" gives
        // "i4x4,b8x8".
        if (p.sign == '-') continue;
        for (const auto& [old, today] : kPartitions) {
            if (p.name != old) continue;
            if (!list.empty()) list += ',';
            list += today;
        }
    }
    // When every legacy part carried "-", such as in "-parti4x4", the list stays empty and "none"
    // is returned.
    return list.empty() ? "none" : list;
}
}  // namespace

// The function-local static is built once, on the first call, and the same vector is returned
// after that.
const std::vector<TLegacyEncoderRow>& LegacyEncoderTable() {
    static const std::vector<TLegacyEncoderRow> table = {
        {"libfaac", "aac"},
        {"libflac", "flac"},
        // The native Vorbis encoder is experimental and stereo-only.
        {"vorbis", "libvorbis"},
    };
    return table;
}

const std::vector<TLegacyOptionRow>& LegacyOptionTable() {
    static const std::vector<TLegacyOptionRow> table = {
        {"directpred", "direct-pred", nullptr, nullptr},
        {"cqp", "qp", nullptr, nullptr},
        {"flags:scan_offset", "scan_offset", "1", "0"},
        {"flags2:wpred", "weightb", "1", "0"},
        {"flags2:dct8x8", "8x8dct", "1", "0"},
        {"flags2:bpyramid", "b-pyramid", "normal", "none"},
        {"flags2:mixed_refs", "mixed-refs", "1", "0"},
        {"flags2:fastpskip", "fast-pskip", "1", "0"},
    };
    return table;
}

// The match is exact and case-sensitive, so "libfaac" becomes "aac" while "aac" or "LIBFAAC" come
// back unchanged.
std::string TodayEncoderName(const std::string& name) {
    for (const TLegacyEncoderRow& row : LegacyEncoderTable())
        if (name == row.legacyName) return row.todayName;
    return name;
}

std::vector<std::pair<std::string, std::string>> TodayOptions(const std::string& name, const std::string& value) {
    if (name == "flags" || name == "flags2") {
        std::vector<std::pair<std::string, std::string>> result;
        std::string rest;
        // Each part is looked up as "<flags or flags2>:<part name>". For example, flags2
        // "+dct8x8-fastpskip+foo" gives ("8x8dct","1"), ("fast-pskip","0") and then
        // ("flags2","+foo").
        for (const TFlagPart& p : SplitFlags(value)) {
            const TLegacyOptionRow* row = FindOptionRow(name + ":" + p.name);
            if (row) {
                // A part without a sign counts as on, the same as "+".
                result.emplace_back(row->todayName, p.sign == '-' ? row->offValue : row->onValue);
            } else {
                if (p.sign) rest += p.sign;
                rest += p.name;
            }
        }
        // When every part was translated, the "flags"/"flags2" name itself is not emitted, and an
        // empty value yields an empty result.
        if (!rest.empty()) result.emplace_back(name, rest);
        return result;
    }
    if (name == "partitions") return {{name, TodayPartitions(value)}};
    // A row with a null onValue renames the option and keeps its value, so "cqp=20" becomes
    // ("qp","20").
    if (const TLegacyOptionRow* row = FindOptionRow(name)) return {{row->todayName, row->onValue ? row->onValue : value}};
    return {{name, value}};
}
