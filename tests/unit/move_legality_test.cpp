#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moves/move_legality.h"
#include "test_support.h"

namespace {

// Every pseudo-legal move of the position, captures first.
std::vector<Move> pseudoLegalMoves(const Board& board) {
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    return {list.moves, list.moves + list.size};
}

// The judgement without making the move agrees with making it and testing the
// king, on every move of the perft positions and of the positions two moves
// from them: pins, checks, en passant that exposes the king along its rank,
// castles out of and through check, and kings stepping next to kings.
TEST(MoveLegality, AgreesWithMakingTheMove) {
    int illegal = 0;
    for (const std::string& fen : test::perftEpdPositions()) {
        Board board = test::fromFen(fen);
        test::forEachPositionWithin(board, 2, [&](Board& position) {
            MoveLegality legality(position);
            EXPECT_EQ(legality.inCheck(), position.isAttacked(position.sideToMove, KING)) << position.toFen();
            for (const Move& move : pseudoLegalMoves(position)) {
                MoveBackup backup;
                const bool made = position.doLegalMove(move, backup);
                if (made) position.undoMove(backup);
                else ++illegal;
                ASSERT_EQ(legality.allows(move), made) << test::text(move) << " in " << position.toFen();
            }
        });
        if (testing::Test::HasFatalFailure()) return;
    }
    // The positions hold plenty of moves that the fast path must not let through.
    EXPECT_GT(illegal, 1000);
}

// Moves the fast path could wrongly accept, each judged in a position made for it.
TEST(MoveLegality, JudgesTheMovesThatNeedATest) {
    struct Case {
        const char* fen;
        const char* move;
        bool legal;
    };
    const Case cases[] = {
        {"4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},       // pinned knight
        {"4r2k/8/8/8/4P3/8/4N3/4K3 w - - 0 1", "e2c3", true},      // a second blocker: no pin
        {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", true},        // along the pin
        {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e8", true},        // taking the pinner
        {"7k/8/8/KPp4r/8/8/8/8 w - c6 0 1", "b5c6", false},        // en passant bares the rank
        {"7k/8/8/1Pp5/K7/8/8/8 w - c6 0 1", "b5c6", true},         // en passant takes the checker
        {"7k/1b6/8/3pP3/8/5K2/8/8 w - d6 0 1", "e5d6", false},     // the taken pawn blocked a diagonal
        {"4k3/8/8/8/8/2b5/3p4/4K3 w - - 0 1", "e1d2", false},      // taking a defended checker
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "e1f1", false},         // stepping along the checking line
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "e1e2", true},
        {"8/8/8/8/8/3k4/8/4K3 w - - 0 1", "e1e2", false},          // next to the other king
        {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2", true},         // taking the checker
        {"4k3/8/8/8/8/8/8/r3K2R w - - 0 1", "h1h8", false},        // ignoring the check
    };
    for (const Case& c : cases) {
        const Board board = test::fromFen(c.fen);
        EXPECT_EQ(MoveLegality(board).allows(test::move(board, c.move)), c.legal) << c.fen << " " << c.move;
    }
}

} // namespace
