/*
 * Runs one table of texts through both the 64-bit and the 32-bit reader, whose results differ only
 * where a number leaves the 32-bit range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/string_util.h"

namespace {

// Numbers as "go" and "setoption" read them: a node count needs 64 bits,
// the other limits are clamped to 32.
TEST(NumberText, ReadsTheLeadingNumberInItsRange) {
    struct Case {
        const char* text;
        std::int64_t wide;
        std::int32_t narrow;
    };
    constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
    constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();
    // 5000000000 fits 64 bits but exceeds 2147483647, so only its narrow result is clamped; the
    // rows of nines exceed both ranges. Leading blanks and trailing words are skipped, and text
    // that starts with no number gives 0.
    const Case cases[] = {
        {"5000", 5000, 5000},
        {" -7 depth 3", -7, -7},
        {"5000000000", 5000000000, max32},
        {"-5000000000", -5000000000, min32},
        {"99999999999999999999", max64, max32},
        {"-99999999999999999999", min64, min32},
        {"x12", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stringToInt64(c.text), c.wide);
        EXPECT_EQ(stringToInt(c.text), c.narrow);
    }
}

} // namespace
