#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "search/draw_rules.h"
#include "search/strong/search.h"
#include "test_support.h"

namespace {

// The kings walk away and back twice, so that the position after the pawn
// move comes back a second and a third time.
const std::string SHUFFLE_TWICE = " h8g8 a1b1 g8h8 b1a1 h8g8 a1b1 g8h8 b1a1";

TEST(DrawRulesTest, AThirdOccurrenceCountsTheFirstPositionAfterADoubleStepByTheGamesRule) {
    struct Case {
        const char* what;
        const char* fen;
        std::string moves;
        bool drawnByKey;
        bool drawnByGame;
    };
    // SHUFFLE_TWICE is eight king moves. The position after the pawn move stands once before them,
    // again after four and a third time after eight, so the last case, with four, is drawn under
    // neither test.
    const Case cases[] = {
        {"a single step", "7k/8/8/8/8/8/5P2/K7 w - - 0 1", "f2f3" + SHUFFLE_TWICE, true, true},
        {"a double step that no pawn could take", "7k/8/8/8/8/8/5P2/K7 w - - 0 1", "f2f4" + SHUFFLE_TWICE, false, true},
        {"a double step beside a pawn that could take it", "7k/8/8/8/6p1/8/5P2/K7 w - - 0 1", "f2f4" + SHUFFLE_TWICE,
         false, false},
        {"a black double step", "k7/5p2/8/8/8/8/8/7K b - - 0 1", "f7f5 h1g1 a8b8 g1h1 b8a8 h1g1 a8b8 g1h1 b8a8", false,
         true},
        {"a second occurrence only", "7k/8/8/8/8/8/5P2/K7 w - - 0 1", "f2f4 h8g8 a1b1 g8h8 b1a1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board = test::fromFen(c.fen);
        ASSERT_EQ(board.playMoves(c.moves), "");
        EXPECT_EQ(isDrawByRule(board), c.drawnByKey);
        EXPECT_EQ(isGameDrawn(board), c.drawnByGame);
    }
}

// A queen down, White can make the third occurrence of the position after
// f2-f4 with b1a1: the strong search takes the draw when the game would
// count it, and not when a pawn beside f4 could have taken en passant.
TEST(DrawRulesTest, TheStrongSearchCountsThePositionAfterADoubleStepAsTheGameDoes) {
    struct Case {
        const char* what;
        const char* fen;
        bool draw;
    };
    const Case cases[] = {
        {"no pawn could take", "7k/8/8/3q4/8/8/5P2/K7 w - - 0 1", true},
        {"a pawn could take", "7k/8/8/3q4/6p1/8/5P2/K7 w - - 0 1", false},
    };
    auto state = std::make_unique<StrongState>(8);
    std::atomic<bool> searching{true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board = test::fromFen(c.fen);
        ASSERT_EQ(board.playMoves("f2f4 h8g8 a1b1 g8h8 b1a1 h8g8 a1b1 g8h8"), "");
        state->clear();
        StrongSearch search(searching, *state);
        search.uciOutput = false;
        searching = true;
        const std::int32_t score = search.iterate(board, depthLimits(6));
        if (c.draw) {
            EXPECT_EQ(score, 0);
            EXPECT_EQ(moveToString(search.getBestMove()), "b1a1");
        } else {
            EXPECT_LT(score, -500);
        }
    }
}

} // namespace
