// SPDX-License-Identifier: GPL-3.0-or-later
// The translation of legacy encoder and option names: one check per table row, each through the
// library, so that a row whose today's name the library does not know fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/AVPtr.h"
#include "engine/options/LegacyNames.h"
#include "engine/options/OptionStore.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace {
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Returns the option's current value as text, searching child objects too so that an encoder's
// private options, such as those of libx264, are found. A failed lookup or a null result gives
// "(none)", which no case expects. av_opt_get allocates the string it returns, so it is copied out
// and then freed with av_free.
std::string Read(AVCodecContext* ctx, const std::string& name) {
    uint8_t* v = nullptr;
    if (av_opt_get(ctx, name.c_str(), AV_OPT_SEARCH_CHILDREN, &v) < 0 || !v) return "(none)";
    std::string s = reinterpret_cast<char*>(v);
    av_free(v);
    return s;
}
}  // namespace

// Checks the encoder table row by row: each legacy name must translate to the listed name, and
// that name must find an encoder in the linked library. The size check comes first, so adding or
// removing a table row without updating this list fails the test.
TEST(LegacyNames, EncoderRowsNameEncodersOfTodaysLibraries) {
    const std::pair<const char*, const char*> expected[] = {{"libfaac", "aac"}, {"libflac", "flac"}, {"vorbis", "libvorbis"}};
    ASSERT_EQ(LegacyEncoderTable().size(), std::size(expected));
    for (const auto& [legacy, today] : expected) {
        EXPECT_EQ(TodayEncoderName(legacy), today);
        EXPECT_NE(avcodec_find_encoder_by_name(TodayEncoderName(legacy).c_str()), nullptr) << legacy;
    }
    // A name with no table row comes back as it was given.
    EXPECT_EQ(TodayEncoderName("libx264"), "libx264");
    EXPECT_EQ(TodayEncoderName("Vorbis"), "Vorbis");  // names match exactly, as the library's do
}

// Each option row, given in its legacy form to the store, arrives in a real encoder.
TEST(LegacyNames, OptionRowsReachTheEncoder) {
    // Each case gives a legacy name and value, the pairs TodayOptions must produce for them, an
    // encoder to open, and the option and text to read back from it. The read text is the
    // library's rendering: booleans come back as true or false, and b-pyramid's "normal" comes
    // back as 2.
    struct Case {
        const char* legacyName;
        const char* legacyValue;
        Pairs today;
        const char* encoder;
        const char* readName;
        const char* readValue;
    };
    const std::vector<Case> cases = {
        {"directpred", "3", {{"direct-pred", "3"}}, "libx264", "direct-pred", "3"},
        {"cqp", "0", {{"qp", "0"}}, "libx264", "qp", "0"},
        {"flags2", "+wpred", {{"weightb", "1"}}, "libx264", "weightb", "true"},
        {"flags2", "-wpred", {{"weightb", "0"}}, "libx264", "weightb", "false"},
        {"flags2", "-dct8x8", {{"8x8dct", "0"}}, "libx264", "8x8dct", "false"},
        {"flags2", "+bpyramid", {{"b-pyramid", "normal"}}, "libx264", "b-pyramid", "2"},
        {"flags2", "-bpyramid", {{"b-pyramid", "none"}}, "libx264", "b-pyramid", "0"},
        {"flags2", "+mixed_refs", {{"mixed-refs", "1"}}, "libx264", "mixed-refs", "true"},
        {"flags2", "-fastpskip", {{"fast-pskip", "0"}}, "libx264", "fast-pskip", "false"},
        {"flags", "+scan_offset", {{"scan_offset", "1"}}, "mpeg2video", "scan_offset", "true"},
        {"partitions", "+parti8x8+parti4x4-partp8x8+partb8x8", {{"partitions", "i8x8,i4x4,b8x8"}}, "libx264", "partitions", "i8x8,i4x4,b8x8"},
        {"partitions", "-parti8x8-parti4x4", {{"partitions", "none"}}, "libx264", "partitions", "none"},
    };
    // Every option row is used above.
    for (const TLegacyOptionRow& row : LegacyOptionTable()) {
        // A table row counts as covered when its legacy name equals a case's name. It also counts
        // when it equals the case's name, a colon and the case's value without its sign: flags2
        // with "+wpred" covers a row named "flags2:wpred".
        const std::string n = row.legacyName;
        const bool used = std::any_of(cases.begin(), cases.end(), [&](const Case& c) {
            // legacyValue + 1 skips the first character, the + or -, so every case value needs at
            // least one character.
            const std::string part = std::string(c.legacyName) + ":" + (c.legacyValue + 1);
            return n == c.legacyName || n == part;
        });
        EXPECT_TRUE(used) << "no case for " << n;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.legacyName) + "=" + c.legacyValue);
        EXPECT_EQ(TodayOptions(c.legacyName, c.legacyValue), c.today);
        TOptionStore store(4);
        // The store is given the legacy spelling; the read below goes by today's name, so the
        // translation has to happen between Set and Apply.
        ASSERT_TRUE(store.Set(c.legacyName, c.legacyValue));
        const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
        ASSERT_NE(codec, nullptr);
        av::CodecContextPtr ctx(avcodec_alloc_context3(codec));
        store.Apply(ctx.get(), AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
        // Reading back through the encoder context rather than the store shows that the library
        // accepted both the translated name and the value.
        EXPECT_EQ(Read(ctx.get(), c.readName), c.readValue);
    }
}

// Within a flag value, each legacy flag becomes its own option, listed first, while flags with no
// row stay together under the original name in their order. For example, "+wpred+fast-dct8x8"
// gives weightb 1, then 8x8dct 0, then flags2 "+fast". A value with no legacy flags passes through
// as one pair, even without a sign.
TEST(LegacyNames, FlagValuesKeepTheirLivingParts) {
    EXPECT_EQ(TodayOptions("flags2", "+wpred+fast-dct8x8"), (Pairs{{"weightb", "1"}, {"8x8dct", "0"}, {"flags2", "+fast"}}));
    EXPECT_EQ(TodayOptions("flags", "+loop+scan_offset+gray"), (Pairs{{"scan_offset", "1"}, {"flags", "+loop+gray"}}));
    EXPECT_EQ(TodayOptions("flags2", "fast"), (Pairs{{"flags2", "fast"}}));
    EXPECT_EQ(TodayOptions("partitions", "all"), (Pairs{{"partitions", "all"}}));  // today's syntax passes
    EXPECT_EQ(TodayOptions("me_method", "umh"), (Pairs{{"me_method", "umh"}}));    // still known as it is
}
