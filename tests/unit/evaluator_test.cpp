#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "eval/evaluator.h"
#include "test_support.h"

namespace {

using test::fromFen;

// The same position with the other side to move.
std::string otherSide(std::string fen) {
    const auto at = fen.find(' ');
    fen[at + 1] = fen[at + 1] == 'w' ? 'b' : 'w';
    return fen;
}

struct EvalCase {
    const char* name;
    const char* fen;
    int score; // hand-counted: material, then slider squares up to and including the first blocker
};

const EvalCase evalCases[] = {
    // Each side's sliders reach 13 squares: 2 per bishop and rook, 5 for the queen.
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
    // The f1 bishop now reaches 6 squares and the queen 8: white 20, black 13.
    {"AfterE4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -7},
    // On e4 in the start position the knight touches no slider line.
    {"ExtraKnightOffEveryLine", "rnbqkbnr/pppppppp/8/8/4N3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 325},
    // A queen there adds its own 22 squares and changes no other slider's count.
    {"ExtraQueenOffEveryLine", "rnbqkbnr/pppppppp/8/8/4Q3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 975 + 22},
    // Boxed in by its own pawn and knight, the rook still counts their squares.
    {"RookBoxedInByOwnPieces", "4k3/8/8/8/8/8/P7/RN2K3 w - - 0 1", 500 + 100 + 325 + 2},
    // a-file 7, rank up to the king 4, long diagonal 7.
    {"LoneQueenInTheCorner", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 975 + 18},
    // A black rook with the enemy king as its blocker; Black to move.
    {"BlackRookStopsAtTheWhiteKing", "4k3/8/8/8/8/8/8/r3K3 b - - 0 1", 500 + 11},
    {"BishopAgainstRook", "4k3/8/8/8/3b4/8/8/R3K3 w - - 0 1", 500 + 11 - 325 - 13},
    // Without kings nothing cancels: no kings, no 10000; one king, all of it.
    {"NoKings", "8/8/8/8/8/8/8/N7 w - - 0 1", 325},
    {"OnlyTheWhiteKing", "8/8/8/8/8/8/8/4K3 w - - 0 1", 10000},
};

void PrintTo(const EvalCase& c, std::ostream* out) { *out << c.fen; }

class EvaluatorCase : public testing::TestWithParam<EvalCase> {};

TEST_P(EvaluatorCase, ScoresForTheSideToMoveAndNegatesForTheOther) {
    const Evaluator evaluator;
    const EvalCase& c = GetParam();
    const Board board = fromFen(c.fen);
    EXPECT_EQ(evaluator.evaluate(board), c.score);
    EXPECT_EQ(evaluator.evaluate(fromFen(otherSide(c.fen))), -c.score);
}

INSTANTIATE_TEST_SUITE_P(Evaluator, EvaluatorCase, testing::ValuesIn(evalCases),
                         [](const testing::TestParamInfo<EvalCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(Evaluator, TermsOfTheStartPositionAndAfterE4) {
    const Evaluator evaluator;
    const Board start;
    EXPECT_EQ(evaluator.materialBalance(start), 0);
    EXPECT_EQ(evaluator.mobility(start, WHITE), 13);
    EXPECT_EQ(evaluator.mobility(start, BLACK), 13);

    Board afterE4;
    afterE4.applyMoves("e2e4");
    EXPECT_EQ(evaluator.materialBalance(afterE4), 0);
    EXPECT_EQ(evaluator.mobility(afterE4, WHITE), 20);
    EXPECT_EQ(evaluator.mobility(afterE4, BLACK), 13);
    EXPECT_EQ(evaluator.evaluate(afterE4), -7);
}

// evaluate() may run a build of the evaluation for the processor's bit-count
// instruction; the terms always run the portable one. Both must agree on
// every position of a few perft trees, crowded and sparse ones alike.
void expectScoreIsItsTerms(const Evaluator& evaluator, Board& board, int depth) {
    const Color side = board.sideToMove;
    ASSERT_EQ(evaluator.evaluate(board),
              evaluator.materialBalance(board) + evaluator.mobility(board, side) - evaluator.mobility(board, side ^ 1))
        << board.toFen();
    if (depth == 0) return;
    MoveIterator list;
    board.generateCaptures(list, side);
    board.generateNonCaptures(list, side);
    while (list.hasNext()) {
        MoveBackup backup;
        if (!board.doLegalMove(list.next(), backup)) continue;
        expectScoreIsItsTerms(evaluator, board, depth - 1);
        board.undoMove(backup);
    }
}

TEST(Evaluator, ScoreIsItsTermsOnEveryPositionOfPerftTrees) {
    const Evaluator evaluator;
    for (const std::string& fen : test::perftPositions()) {
        SCOPED_TRACE(fen);
        Board board = fromFen(fen);
        expectScoreIsItsTerms(evaluator, board, 2);
    }
    // Many of each piece: counts above what a game reaches.
    Board crowded = fromFen("qqqqkqqq/bbbbbbbb/rrrrrrrr/8/8/RRRRRRRR/BBBBBBBB/QQQQKQQQ w - - 0 1");
    expectScoreIsItsTerms(evaluator, crowded, 1);
}

} // namespace
