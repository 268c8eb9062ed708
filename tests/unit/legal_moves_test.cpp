#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "moves/legal_moves.h"
#include "test_support.h"

namespace {

// The moves that the search's rule lets through: generated pseudo-legally,
// made, and kept when the mover's king is not attacked.
std::vector<std::string> madeAndTested(Board& board) {
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    std::vector<std::string> legal;
    while (list.hasNext()) {
        const Move& move = list.next();
        MoveBackup backup;
        if (!board.doLegalMove(move, backup)) continue;
        board.undoMove(backup);
        legal.push_back(test::text(move));
    }
    std::sort(legal.begin(), legal.end());
    return legal;
}

std::vector<std::string> generated(const Board& board) {
    MoveIterator list;
    generateLegalMoves(board, list);
    std::vector<std::string> legal = test::texts(list);
    std::sort(legal.begin(), legal.end());
    return legal;
}

void expectTheRulesMoves(Board& board) {
    const std::vector<std::string> expected = madeAndTested(board);
    ASSERT_EQ(generated(board), expected) << board.toFen();
    ASSERT_EQ(countLegalMoves(board), expected.size()) << board.toFen();
}

TEST(LegalMoves, AreTheMovesThatMakingAndTestingKeeps) {
    for (const std::string& fen : test::perftEpdPositions()) {
        Board board = test::fromFen(fen);
        test::forEachPositionWithin(board, 2, [](Board& position) { expectTheRulesMoves(position); });
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Positions where a shortcut of the direct generation would go wrong.
TEST(LegalMoves, AgreeWhereChecksAndPinsMeet) {
    const char* const fens[] = {
        "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1",         // double check: king steps only
        "4k3/8/8/8/1b6/8/3P4/4K2R w K - 0 1",       // pinned pawn; castle out of a pin's way
        "4k3/4r3/8/8/8/8/4P3/4K3 w - - 0 1",        // pawn pinned along its file may step
        "4k3/8/8/8/8/8/8/r3K2R w K - 0 1",          // check along the rank: no castle
        "7k/1b6/8/3pP3/8/5K2/8/8 w - d6 0 1",       // en passant opens a diagonal
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",        // en passant opens the rank
        "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",        // en passant takes the checker
        "3k4/3r4/8/8/8/8/3B4/3K4 w - - 0 1",        // pinned bishop has no move
        "1k6/8/8/8/8/8/1p6/R3K3 b - - 0 1",         // promotions, one of them a check
        "4k3/8/8/8/8/8/8/K3K3 w - - 0 1",            // two white kings: no pins to go by
    };
    for (const char* fen : fens) {
        Board board = test::fromFen(fen);
        expectTheRulesMoves(board);
    }
}

} // namespace
