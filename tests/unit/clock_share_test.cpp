// The shares of the clock both time plans are made of, as numbers: what
// "Move Overhead" takes off a move's share, and the floors of short clocks.

#include <gtest/gtest.h>

#include <cstdint>

#include "search/clock_share.h"

namespace {

TEST(ClockShare, EveryMovesOverheadIsKeptBack) {
    struct Case {
        const char* name;
        std::int64_t clock;
        std::int64_t increment;
        std::int64_t overhead;
        std::int64_t moves;
        std::int64_t share;
    };
    const Case cases[] = {
        {"NoOverhead", 10000, 0, 0, 25, 400},
        {"LessTheOverhead", 10000, 0, 50, 25, 350},
        {"TheIncrementComesBack", 10000, 75, 50, 25, 425},
        {"AnIncrementBelowTheOverhead", 10000, 7, 50, 25, 357},
        {"OverheadsTakeTheClock", 1000, 0, 50, 25, 0},
        {"OverheadsAboveTheClock", 1000, 7, 50, 25, 0},
        {"OneMove", 1000, 0, 50, 1, 950},
        {"NoMovesIsOne", 1000, 0, 50, 0, 950},
        {"NegativeOverheadIsNone", 1000, 0, -50, 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(moveShare(c.clock, c.increment, c.overhead, c.moves), c.share);
    }
}

// No bound spends the overheads of this move and the next, and with an
// increment what is above them is shared out smoothly down to nothing. In
// sudden death nothing refills the clock: a short clock's share counts only
// what is above the overheads of twenty moves.
TEST(ClockShare, ShortClocksKeepOverheadsBack) {
    struct Case {
        const char* name;
        std::int64_t clock;
        std::int64_t overhead;
        std::int64_t above;
        std::int64_t halfOfTwentyFive; // shortClockShare(clock, overhead, 25)
        std::int64_t suddenDeath;
    };
    const Case cases[] = {
        // A seventieth less the overhead.
        {"LongClock", 60000, 50, 59900, 1198, 807},
        {"SevenSeconds", 7000, 50, 6900, 138, 50},
        // Half a seventieth of what is above twenty overheads.
        {"ThreeSeconds", 3000, 50, 2900, 58, 14},
        {"TwoSeconds", 2000, 50, 1900, 38, 7},
        // At least 5 ms while forty of them are above those overheads, then
        // a fortieth.
        {"OneAndAHalfSeconds", 1500, 50, 1400, 28, 5},
        {"AFortiethBelowThat", 1100, 50, 1000, 20, 2},
        {"OneSecond", 1000, 50, 900, 18, 0},
        {"UnderASecond", 371, 50, 271, 5, 0},
        {"AtTheOverheads", 100, 50, 0, 0, 0},
        {"BelowTheOverheads", 60, 50, 0, 0, 0},
        {"NoClock", 0, 50, 0, 0, 0},
        {"LargeOverhead", 3000, 100, 2800, 56, 7},
        {"SmallOverhead", 1000, 10, 980, 19, 5},
        {"NoOverhead", 1000, 0, 1000, 20, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clockAboveLag(c.clock, c.overhead), c.above);
        EXPECT_EQ(shortClockShare(c.clock, c.overhead, 25), c.halfOfTwentyFive);
        EXPECT_EQ(suddenDeathShare(c.clock, c.overhead), c.suddenDeath);
    }
}

} // namespace
