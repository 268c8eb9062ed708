/*
 * Drives the table of evaluation corrections directly, without running a search: update() takes a
 * position, a difference and a depth, and correction() reads back what was learned. An entry is
 * found by the side to move and by a slot computed from the pawns, so the tests change one of the
 * two and watch whether the result follows. The fixture clears its table before each test and
 * supplies a position with Black to move.
 */
#include <gtest/gtest.h>

#include <memory>

#include "search/strong/correction_history.h"
#include "search/strong/history.h"
#include "test_support.h"

namespace {

class CorrectionHistoryTest : public testing::Test {
protected:
    void SetUp() override { table->clear(); }
    std::unique_ptr<CorrectionHistory> table = std::make_unique<CorrectionHistory>();
    const Board start = test::fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
};

TEST_F(CorrectionHistoryTest, RepeatedResultsConvergeWithinTheLimit) {
    struct Case {
        std::int32_t difference;
        std::int32_t depth;
        std::int32_t expected;
    };
    const Case cases[] = {
        {40, 1, 40},   {-25, 12, -25}, {40, 60, 40},
        // Far beyond the limit, and large enough to overflow a 32-bit product.
        {500, 8, CORRECTION_LIMIT}, {-150000, 30, -CORRECTION_LIMIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference);
        table->clear();
        // The bound is checked after each update, so an entry that overshoots and later settles
        // back still fails.
        for (int i = 0; i < 3000; ++i) {
            table->update(start, c.difference, c.depth);
            ASSERT_LE(std::abs(table->correction(start)), CORRECTION_LIMIT);
        }
        EXPECT_NEAR(table->correction(start), c.expected, 1);
    }
}

TEST_F(CorrectionHistoryTest, ADeeperResultMovesTheEntryFurther) {
    // Clearing first gives each depth the same starting point, so the stored entry shows the
    // effect of that single update.
    auto after = [&](std::int32_t depth) {
        table->clear();
        table->update(start, 60, depth);
        return table->entries[start.sideToMove][CorrectionHistory::slot(start)];
    };
    EXPECT_GT(after(1), 0);
    EXPECT_GT(after(10), after(2));
}

TEST_F(CorrectionHistoryTest, EachSideKeepsItsOwnAndANewGameForgetsBoth) {
    const Board whiteToMove = test::fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    // The search's per-thread history holds the table; its clear is the new game's.
    auto history = std::make_unique<SearchHistory>();
    history->clear();
    CorrectionHistory& owned = history->correction;
    // Only Black's entry is trained. The other position has the same pawns, hence the same slot,
    // so the side index alone keeps its correction at 0.
    for (int i = 0; i < 500; ++i) owned.update(start, 30, 10);
    EXPECT_EQ(owned.correction(whiteToMove), 0);
    EXPECT_NEAR(owned.correction(start), 30, 1);
    history->clear();
    EXPECT_EQ(owned.correction(start), 0);
}

TEST(CorrectionSlot, FollowsThePawnsOfBothColoursAndNothingElse) {
    const Board base = test::fromFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 4 4");
    const int slot = CorrectionHistory::slot(base);
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, CorrectionHistory::SIZE);
    // Other pieces, the same pawns: the same structure.
    EXPECT_EQ(CorrectionHistory::slot(test::fromFen("r2qkb1r/pppp1ppp/2n5/4p3/4P3/8/PPPP1PPP/RNBQK2R w KQkq - 0 8")),
              slot);
    // One pawn of either colour elsewhere, or the colours' pawns exchanged.
    EXPECT_NE(CorrectionHistory::slot(test::fromFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R w KQkq - 4 4")),
              slot);
    EXPECT_NE(CorrectionHistory::slot(test::fromFen("r1bqkb1r/ppp2ppp/2n2n2/3pp3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 4 4")),
              slot);
    // The second position is the first flipped top to bottom with colours exchanged: pawns on a2
    // and b7 become a7 and b2.
    EXPECT_NE(CorrectionHistory::slot(test::fromFen("4k3/1p6/8/8/8/8/P7/4K3 w - - 0 1")),
              CorrectionHistory::slot(test::fromFen("4k3/p7/8/8/8/8/1P6/4K3 w - - 0 1")));
}

TEST_F(CorrectionHistoryTest, ASideWithoutPawnsIsLeftToTheEndgameRules) {
    // The evaluation's own knowledge decides these: a known draw stays 0.
    const char* const fens[] = {"8/8/8/8/8/1k6/8/K1BN4 w - - 0 1", "8/8/8/8/8/1k6/P7/K7 b - - 0 1",
                                "8/8/8/8/8/1k2p3/8/K7 w - - 0 1"};
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        const Board board = test::fromFen(fen);
        // The side to move has no pawns in each of these positions, and in the first neither side
        // has. A hundred equal results must still leave no correction.
        for (int i = 0; i < 100; ++i) table->update(board, 50, 10);
        EXPECT_EQ(table->correction(board), 0);
    }
}

} // namespace
