/*
 * Checks how quiet-move scores are stored, bounded and summed. continuationsAfter() takes the
 * piece and target square of the previous move, then those of the move before it, and returns
 * pointers into the history's own tables; updateQuiet() and quietScore() then work on the
 * butterfly score and on whichever of those tables exist. Squares count from a1 = 0 along the
 * ranks, so 28 is e4 and 36 is e5.
 */
#include <gtest/gtest.h>

#include <memory>

#include "search/strong/history.h"

namespace {

Move quiet(Square from, Square to) { return Move{from, to, EMPTY, DEFAULT_MOVE_SCORE}; }

class HistoryTest : public testing::Test {
protected:
    void SetUp() override { history->clear(); }
    // Megabytes: not on the stack.
    std::unique_ptr<SearchHistory> history = std::make_unique<SearchHistory>();
};

TEST(HistoryGravity, ScoresApproachTheBoundAndNeverPassIt) {
    struct Case {
        std::int32_t bonus;
        std::int32_t start;
    };
    // The starts at the opposite bound make the score cross the whole range, and the bonus of 80
    // shows that a small step also ends exactly on the bound instead of stalling short of it.
    const Case cases[] = {{2400, 0}, {-2400, 0}, {2400, -HISTORY_MAX}, {-2400, HISTORY_MAX}, {80, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        std::int16_t narrow = static_cast<std::int16_t>(c.start);
        std::int32_t wide = c.start;
        for (int i = 0; i < 2000; ++i) {
            applyBonus(narrow, c.bonus);
            applyBonus(wide, c.bonus);
            ASSERT_LE(std::abs(static_cast<int>(narrow)), HISTORY_MAX);
            ASSERT_EQ(narrow, wide) << "the narrow tables keep every value the update gives";
        }
        EXPECT_EQ(wide, c.bonus > 0 ? HISTORY_MAX : -HISTORY_MAX);
    }
}

TEST_F(HistoryTest, ANullMoveOrTheRootLeavesNoContinuation) {
    const Continuations none = history->continuationsAfter(EMPTY, NO_SQUARE, EMPTY, NO_SQUARE);
    EXPECT_EQ(none.back[0], nullptr);
    EXPECT_EQ(none.back[1], nullptr);
    const Continuations afterNull = history->continuationsAfter(EMPTY, NO_SQUARE, WHITE_PAWN, 28);
    EXPECT_EQ(afterNull.back[0], nullptr);
    EXPECT_NE(afterNull.back[1], nullptr);

    // With no continuation only the butterfly score counts, and is updated.
    const Move m = quiet(6, 21);
    // Both continuation pointers are null here, so the update and the score must skip them.
    history->updateQuiet(BLACK, BLACK_KNIGHT, m, none, 1000);
    EXPECT_EQ(history->quietScore(BLACK, BLACK_KNIGHT, m, none), 1000);
}

TEST_F(HistoryTest, AQuietUpdateReachesEachTableOfItsNodeOnly) {
    const Move reply = quiet(6, 21); // g1f3
    const Continuations c = history->continuationsAfter(BLACK_PAWN, 36, WHITE_PAWN, 28);
    history->updateQuiet(WHITE, WHITE_KNIGHT, reply, c, 1000);
    EXPECT_EQ(history->score(WHITE, reply), 1000);
    EXPECT_EQ((*c.back[0])[WHITE_KNIGHT][21], 1000);
    EXPECT_EQ((*c.back[1])[WHITE_KNIGHT][21], 1000);
    EXPECT_EQ(SearchHistory::continuationScore(c, WHITE_KNIGHT, reply), 2000);
    // Butterfly score and two continuations, 1000 each, add up to 3000.
    EXPECT_EQ(history->quietScore(WHITE, WHITE_KNIGHT, reply, c), 3000);

    // The same pieces and squares one ply further back are another table;
    // another earlier move, another piece or the other side score nothing.
    const Continuations swapped = history->continuationsAfter(WHITE_PAWN, 28, BLACK_PAWN, 36);
    // Only the previous move differs, d5 instead of e5. The table for the move before it is still
    // shared with c, which leaves 1000 of the 2000.
    const Continuations other = history->continuationsAfter(BLACK_PAWN, 35, WHITE_PAWN, 28);
    EXPECT_EQ(SearchHistory::continuationScore(swapped, WHITE_KNIGHT, reply), 0);
    EXPECT_EQ(SearchHistory::continuationScore(other, WHITE_KNIGHT, reply), 1000);
    EXPECT_EQ(SearchHistory::continuationScore(c, WHITE_BISHOP, reply), 0);
    EXPECT_EQ(history->score(BLACK, reply), 0);

    history->clear();
    // The pointers in c were taken before the clear and are read again here, so clear() has to
    // reset the tables in place.
    EXPECT_EQ(history->quietScore(WHITE, WHITE_KNIGHT, reply, c), 0);
}

} // namespace
