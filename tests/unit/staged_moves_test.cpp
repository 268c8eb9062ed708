/*
 * Checks that StagedMoves hands out captures first and quiet moves after, in the order the board's
 * own two generators give them, and that the quiet moves join the list only once the captures are
 * used up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moves/staged_moves.h"
#include "test_support.h"

namespace {

std::vector<std::string> stagedTexts(const Board& board) {
    StagedMoves list(board);
    std::vector<std::string> result;
    while (list.hasNext()) result.push_back(test::text(list.next()));
    return result;
}

TEST(StagedMoves, ComeInTheOrderOfOneList) {
    for (const std::string& fen : test::perftEpdPositions()) {
        const Board board = test::fromFen(fen);
        MoveIterator all;
        board.generateCaptures(all, board.sideToMove);
        board.generateNonCaptures(all, board.sideToMove);
        EXPECT_EQ(stagedTexts(board), test::texts(all)) << fen;
    }
}

TEST(StagedMoves, QuietMovesWaitForTheCapturesToRunOut) {
    // Kiwipete: 8 captures, 40 quiet moves.
    const Board board = test::fromFen(test::perftPositions()[1]);
    StagedMoves list(board);
    EXPECT_EQ(list.size, test::captures(board).size());
    for (std::size_t i = 0; i < test::captures(board).size(); ++i) list.next();
    EXPECT_EQ(list.size, test::captures(board).size());
    // This call is what adds the quiet moves: size is still 8 before it and 48 after, so the
    // checks must stay in this order.
    EXPECT_TRUE(list.hasNext());
    EXPECT_EQ(list.size, test::captures(board).size() + test::nonCaptures(board).size());
}

} // namespace
