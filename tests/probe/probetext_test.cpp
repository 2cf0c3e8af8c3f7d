// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "base/AVPtr.h"
#include "probe/ProbeText.h"

// Table-driven checks of the probe's text helpers: byte sizes, rate items, signed seconds, local
// times and metadata blocks. The local-time test changes TZ for the whole process and restores it
// at the end.
TEST(ProbeText, SizeTextSwitchesUnitAfterEachFullUnit) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // A unit is used only once the value exceeds one whole unit. So 1024 stays in bytes, while
    // 1025 / 1024 = 1.0009 prints as 1.00 KB. 5.5 GB is 5905580032 bytes, which needs the 64-bit
    // argument.
    const Case cases[] = {
        {0, "0 Byte"},
        {1024, "1024 Byte"},
        {1025, "1.00 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {1073741824, "1024.00 MB"},
        {1073741825, "1.00 GB"},
        {5LL * 1073741824 + 536870912, "5.50 GB"},  // beyond 32 bits
        {-1, "N/A"},                                // unknown size
    };
    for (const Case& c : cases) EXPECT_EQ(ProbeSizeText(c.bytes), c.text) << c.bytes;
}

TEST(ProbeText, RateItemsRoundToHundredthsAndThousands) {
    struct Case {
        double value;
        const char* unit;
        const char* text;
    };
    // Whole values print without decimals (25) and others with two (12.50). 30000/1001 = 29.97002
    // rounds to 29.97, and 24000/1001 = 23.976 rounds to 23.98. Whole thousands shrink to k, so
    // 90000 prints as 90k.
    const Case cases[] = {
        {25.0, "fps", ", 25 fps"},
        {30000.0 / 1001, "fps", ", 29.97 fps"},
        {24000.0 / 1001, "tbr", ", 23.98 tbr"},
        {12.5, "fps", ", 12.50 fps"},
        {90000.0, "tbn", ", 90k tbn"},
        {1000.0, "tbn", ", 1k tbn"},
        {12800.0, "tbn", ", 12800 tbn"},  // a multiple of 100 but not of 1000
        {44100.0, "tbn", ", 44100 tbn"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProbeRateItem(c.value, c.unit), c.text) << c.value;
}

TEST(ProbeText, SecondsTextKeepsSixDigitsAndTheSign) {
    // The argument counts millionths of a second: 12'000'007 gives 12.000007, and a negative value
    // keeps its sign.
    EXPECT_EQ(ProbeSecondsText(0), "0.000000");
    EXPECT_EQ(ProbeSecondsText(1'400'000), "1.400000");
    EXPECT_EQ(ProbeSecondsText(12'000'007), "12.000007");
    EXPECT_EQ(ProbeSecondsText(-500'000), "-0.500000");
}

TEST(ProbeText, LocalTimeTextUsesTheZone) {
    // getenv's string may be overwritten by a later setenv, so it is copied before TZ changes.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    // tzset makes the time conversion read the new TZ; without it the old zone could still apply.
    tzset();
    EXPECT_EQ(ProbeLocalTimeText(0), "1970-01-01 00:00:00");
    // 1262304000 is the start of 2010 in UTC, and adding 3661 seconds gives 01:01:01.
    EXPECT_EQ(ProbeLocalTimeText(1262304000 + 3661), "2010-01-01 01:01:01");
    // A POSIX TZ rule for one hour east of UTC, with summer time from the last Sunday of March to
    // the last Sunday of October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    EXPECT_EQ(ProbeLocalTimeText(1262304000), "2010-01-01 01:00:00");  // winter: +1 h
    EXPECT_EQ(ProbeLocalTimeText(1277942400), "2010-07-01 02:00:00");  // summer: +2 h
    // Restores or removes TZ so later tests in the same process see the old zone. Failed EXPECTs
    // do not return early, so this always runs.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

namespace {
// AV_DICT_MULTIKEY keeps repeated keys as separate entries. The returned DictionaryPtr owns the
// dictionary.
av::DictionaryPtr Dict(std::initializer_list<std::pair<const char*, const char*>> entries) {
    AVDictionary* d = nullptr;
    for (const auto& [k, v] : entries) av_dict_set(&d, k, v, AV_DICT_MULTIKEY);
    return av::DictionaryPtr(d);
}
}  // namespace

TEST(ProbeText, MetadataBlockSkipsLanguageAndNamesId3Frames) {
    // A null dictionary gives no lines at all.
    EXPECT_TRUE(ProbeMetadataBlock(nullptr, "").empty());
    // A dictionary holding only a language gives no lines, not even the "Metadata:" header.
    EXPECT_TRUE(ProbeMetadataBlock(Dict({{"language", "eng"}}).get(), "  ").empty());

    // Entries stay in insertion order and language is dropped. TIT2, TPE1 and the three-letter TT2
    // get names, and keys are padded to 16 columns before ": ".
    const auto block = ProbeMetadataBlock(
        Dict({{"TIT2", "Song"}, {"language", "eng"}, {"TPE1", "Band"}, {"TT2", "Old"}, {"tit2", "Lower"}, {"handler_name", "Sound"}}).get(),
        "  ");
    const std::vector<std::string> expected = {
        "  Metadata:",
        "    title           : Song",
        "    artist          : Band",
        "    title           : Old",
        "    tit2            : Lower",  // frame ids are upper case; anything else is shown as it is
        "    handler_name    : Sound",
    };
    EXPECT_EQ(block, expected);
}

TEST(ProbeText, MetadataBlockIndentsEveryLineOfAMultiLineValue) {
    // Both \r\n and \n split the value. Each following line is indented to the column just after
    // ": ", which is 20 spaces with an empty prefix.
    const auto block = ProbeMetadataBlock(Dict({{"comment", "one\r\ntwo\nthree"}}).get(), "");
    const std::vector<std::string> expected = {
        "Metadata:",
        "  comment         : one",
        "                    two",
        "                    three",
    };
    EXPECT_EQ(block, expected);
}
