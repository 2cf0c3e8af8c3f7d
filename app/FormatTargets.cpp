// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormatTargets.h"

#include <algorithm>

#include "FormatTable.h"

std::span<const TFormatTarget> FormatTargets() { return formattable::kTargets; }

// Binary search, which needs the table sorted by code in ascending order. A missing code lands on
// the next larger row (or the end), whose code differs, so the result is null. A found row points
// into the static table and stays valid.
const TFormatTarget* FormatTargetOf(int code) {
    const auto table = FormatTargets();
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const TFormatTarget& t, int c) { return t.code < c; });
    return it != table.end() && it->code == code ? &*it : nullptr;
}

// Exact, case-sensitive match of whole items, with no trimming of blanks. For example,
// "h264,mpeg4" holds "mpeg4" but not "mpeg", and an empty list holds nothing.
bool ListHas(std::string_view list, std::string_view item) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == item) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::string PixelFormatsFor(const TVideoTarget& video, bool mjpeg) {
    std::string out;
    std::string_view list = video.pixelFormats;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        // The row's order is kept, and items are joined by commas. For example, "yuvj420p,yuv420p"
        // without MJPEG gives "yuv420p".
        if (mjpeg || item.substr(0, 4) != "yuvj") out += (out.empty() ? "" : ",") + std::string(item);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}
