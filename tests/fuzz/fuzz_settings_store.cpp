// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a settings file: every read, then a write, must work on it, and the write must
// change exactly the value written.
#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "app/IniStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

using TSnapshot = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

TSnapshot Snapshot(const TIniStore& store) {
    TSnapshot s;
    for (const std::string& section : store.ReadSections()) s.emplace(section, store.ReadSectionValues(section));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratch("quillmar.ini", data, size);
    TIniStore store(path);
    const TSnapshot before = Snapshot(store);
    // Every call reads the whole file: the single-key reads go to the first few keys only.
    int reads = 0;
    for (const auto& [section, values] : before) {
        for (const auto& [key, value] : values) {
            (void)IniStrToIntDef(value, 0);
            if (++reads > 16) continue;
            (void)store.SectionExists(section);
            (void)store.ReadInteger(section, key, 7);
            (void)store.ReadBool(section, key, false);
        }
    }

    // The value written: the input's last line, without what a value cannot hold.
    std::string value(reinterpret_cast<const char*>(data), size);
    value = value.substr(value.find_last_of("\r\n") == std::string::npos ? 0 : value.find_last_of("\r\n") + 1);
    if (value.find('\0') != std::string::npos) value.clear();
    const std::string section = before.empty() ? std::string("settings") : before.begin()->first;
    if (section.find_first_of(std::string("\r\n\0]", 4)) != std::string::npos) return 0;
    try {
        store.WriteString(section, "FuzzKey", value);
    } catch (const std::runtime_error&) {
        return 0;  // a name or value the store refuses, said so
    }
    if (store.ReadString(section, "FuzzKey", "<none>") != value) __builtin_trap();
    // Apart from the key written, every section reads as before.
    auto withoutWritten = [&](TSnapshot s) {
        for (auto& entry : s) {
            if (!SameNoCase(entry.first, section)) continue;
            std::erase_if(entry.second, [](const auto& kv) { return SameNoCase(kv.first, "FuzzKey"); });
        }
        s.try_emplace(section);
        return s;
    };
    const TSnapshot after = withoutWritten(Snapshot(store));
    const TSnapshot expected = withoutWritten(before);
    if (after != expected) __builtin_trap();
    return 0;
}
