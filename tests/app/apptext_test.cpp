// SPDX-License-Identifier: GPL-3.0-or-later
// The core's translatable messages: their values go into the (translated) pattern as they are.
#include <gtest/gtest.h>

#include "app/AppText.h"

TEST(AppText, FillInPutsEachValueInItsPlace) {
    const struct {
        const char* pattern;
        std::initializer_list<std::string_view> values;
        const char* wanted;
    } cases[] = {
        {"%1 converted, %2 failed", {"3", "1"}, "3 converted, 1 failed"},
        // A translation may turn the order round.
        {"%2 fehlgeschlagen von %1", {"3", "1"}, "1 fehlgeschlagen von 3"},
        // A value is never read again: a file name holding "%2" stays as it is.
        {"Cannot open \"%1\": %2.", {"a%2b%1.mp4", "gone"}, "Cannot open \"a%2b%1.mp4\": gone."},
        // Percent signs that are no placeholder, and a placeholder without a value, stay.
        {"100% of %3, %", {"x"}, "100% of %3, %"},
        {"", {"x"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FillIn(c.pattern, c.values), c.wanted) << c.pattern;
}

TEST(AppText, WithoutATranslatorTheTextStaysEnglish) {
    // quillmar-cli installs no translator (and here there is no application at all).
    EXPECT_EQ(AppText("BatchEstimate", "%1 converted, %2 failed"), "%1 converted, %2 failed");
}
