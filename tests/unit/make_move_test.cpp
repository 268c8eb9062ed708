/*
 * Plays moves and takes them back, checking that the board, its key and the undo record agree at
 * each stage. A table of cases compares the position after one move with an expected FEN, the
 * null-move tests do the same for passing the turn, and a recursive walk covers generated moves
 * two plies deep. Makes and undos must nest: each make fills a MoveBackup that has to stay
 * untouched until its own undo, and undos run in reverse order. The last tests cover the make that
 * rejects a move into check, and the assertions of debug builds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys.h"
#include "test_support.h"

namespace {

using test::fromFen;
using test::square;

// A case names at most one castle. NONE expects all four flags of the backup to be false, also for
// a king's two-square move that leaves the rook behind.
enum CastleFlag { NONE, WHITE_KING_SIDE, WHITE_QUEEN_SIDE, BLACK_KING_SIDE, BLACK_QUEEN_SIDE };

struct MakeCase {
    const char* name;
    const char* fen;
    const char* move;
    // The last FEN field counts plies here, not full moves: e2e4 from the start position already
    // takes it from 1 to 2.
    const char* after; // FEN of the position after the move
    bool capture;
    // Kept apart from the move's target because the two differ in en passant: e5f6 takes the pawn
    // on f5.
    const char* capturedSquare; // "" for none
    Piece captured;
    bool promotion;
    CastleFlag castle;
};

// The test framework prints a failing parameter with this operator; without it the output would be
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const MakeCase& c) { return out << c.fen << " " << c.move; }

class MakeMove : public testing::TestWithParam<MakeCase> {};

TEST_P(MakeMove, PlaysAndTakesBack) {
    const MakeCase& c = GetParam();
    Board board = fromFen(c.fen);
    const Board before = board;
    MoveBackup backup;
    board.doMove(test::move(board, c.move), backup);

    EXPECT_EQ(board.toFen(), c.after);
    EXPECT_TRUE(board.isConsistent());
    // The make changes the key term by term while computeKey builds it from the board, so a term
    // forgotten or applied twice shows up here.
    EXPECT_EQ(board.key, board.computeKey());
    EXPECT_EQ(board.moveCounter, before.moveCounter + 1);
    // The entry under the new counter must be the finished key, with the castling, en passant and
    // side terms already changed.
    EXPECT_EQ(board.historyAt(board.moveCounter), board.key);

    EXPECT_EQ(backup.hasCapture, c.capture);
    // The first character is tested before the name is parsed, since an empty string names no
    // square.
    EXPECT_EQ(backup.capturedSquare, *c.capturedSquare ? square(c.capturedSquare) : NO_SQUARE);
    EXPECT_EQ(backup.capturedPiece, c.captured);
    EXPECT_EQ(backup.hasPromotion, c.promotion);
    // All four flags are compared, so a wrong one set beside the right one fails too.
    EXPECT_EQ(backup.whiteKingSideCastle, c.castle == WHITE_KING_SIDE);
    EXPECT_EQ(backup.whiteQueenSideCastle, c.castle == WHITE_QUEEN_SIDE);
    EXPECT_EQ(backup.blackKingSideCastle, c.castle == BLACK_KING_SIDE);
    EXPECT_EQ(backup.blackQueenSideCastle, c.castle == BLACK_QUEEN_SIDE);
    EXPECT_EQ(backup.key, before.key);
    // The record holds the piece as it stood before the move: for e7e8q that is the pawn, not the
    // queen.
    EXPECT_EQ(backup.movedPiece, before.squares[square(std::string(c.move).substr(0, 2))]);

    board.undoMove(backup);
    test::expectSameBoardBelowCounter(board, before);
}

// The cases run from double steps and en passant through castles, lost rights and promotions to
// the half-move clock. One move can cost both sides a right: a1a8 with KQkq leaves Kk, as white's
// rook leaves a1 and black's is taken on a8. The function at the end turns the name field into the
// test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Moves, MakeMove,
    testing::Values(
        MakeCase{"DoubleStepSetsEnPassant", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4",
                 "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2", false, "", EMPTY, false, NONE},
        MakeCase{"NextMoveClearsEnPassant", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2", "g8f6",
                 "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 3", false, "", EMPTY, false, NONE},
        MakeCase{"BlackDoubleStep", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2", "d7d5",
                 "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", false, "", EMPTY, false, NONE},
        MakeCase{"WhiteTakesEnPassant", "rnbqkbnr/ppppp1pp/8/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6",
                 "rnbqkbnr/ppppp1pp/5P2/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 4", true, "f5", BLACK_PAWN, false, NONE},
        MakeCase{"BlackTakesEnPassant", "4k3/8/8/8/1pP5/8/8/4K3 b - c3 0 1", "b4c3", "4k3/8/8/8/8/2p5/8/4K3 w - - 0 2",
                 true, "c4", WHITE_PAWN, false, NONE},
        MakeCase{"PawnCapture", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e4d5",
                 "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 4", true, "d5", BLACK_PAWN, false, NONE},
        MakeCase{"WhiteCastlesKingSide", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1",
                 "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 2", false, "", EMPTY, false, WHITE_KING_SIDE},
        MakeCase{"WhiteCastlesQueenSide", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1",
                 "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 2", false, "", EMPTY, false, WHITE_QUEEN_SIDE},
        MakeCase{"BlackCastlesKingSide", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8",
                 "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 1 2", false, "", EMPTY, false, BLACK_KING_SIDE},
        MakeCase{"BlackCastlesQueenSide", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8",
                 "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2", false, "", EMPTY, false, BLACK_QUEEN_SIDE},
        // Text moves are unchecked: a king's two-square move whose rook cannot
        // make its journey moves the king only.
        MakeCase{"CastleWithRookTargetOccupied", "4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "e1g1",
                 "4k3/8/8/8/8/8/8/5BKR b - - 1 2", false, "", EMPTY, false, NONE},
        MakeCase{"KingStepLosesBothRights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1",
                 "r3k2r/8/8/8/8/8/8/R4K1R b kq - 1 2", false, "", EMPTY, false, NONE},
        MakeCase{"RookA1LosesQueenSide", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a4",
                 "r3k2r/8/8/8/R7/8/8/4K2R b Kkq - 1 2", false, "", EMPTY, false, NONE},
        MakeCase{"RookH1LosesKingSide", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h5",
                 "r3k2r/8/8/7R/8/8/8/R3K3 b Qkq - 1 2", false, "", EMPTY, false, NONE},
        MakeCase{"RookA8LosesQueenSide", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8b8",
                 "1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 1 2", false, "", EMPTY, false, NONE},
        MakeCase{"RookH8LosesKingSide", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h7",
                 "r3k3/7r/8/8/8/8/8/R3K2R w KQq - 1 2", false, "", EMPTY, false, NONE},
        MakeCase{"RookTakesRookBothLose", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8",
                 "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 2", true, "a8", BLACK_ROOK, false, NONE},
        MakeCase{"BishopTakesRookOnH8WithoutOwnRights", "r3k2r/8/8/8/8/8/8/B3K3 w kq - 0 1", "a1h8",
                 "r3k2B/8/8/8/8/8/8/4K3 b q - 0 2", true, "h8", BLACK_ROOK, false, NONE},
        MakeCase{"RookCapturedOnH1", "4k3/8/8/8/8/8/6b1/R3K2R b KQ - 0 1", "g2h1",
                 "4k3/8/8/8/8/8/8/R3K2b w Q - 0 2", true, "h1", WHITE_ROOK, false, NONE},
        MakeCase{"RookCapturedOnA1", "4k3/8/8/8/8/8/1b6/R3K2R b KQ - 0 1", "b2a1",
                 "4k3/8/8/8/8/8/8/b3K2R w K - 0 2", true, "a1", WHITE_ROOK, false, NONE},
        MakeCase{"PromotionToQueen", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8q", "4Q3/8/8/8/8/8/8/k6K b - - 0 2", false,
                 "", EMPTY, true, NONE},
        MakeCase{"PromotionToKnightWithCapture", "3r4/4P3/8/8/8/8/8/k6K w - - 5 1", "e7d8n",
                 "3N4/8/8/8/8/8/8/k6K b - - 0 2", true, "d8", BLACK_ROOK, true, NONE},
        MakeCase{"BlackPromotionToRook", "k6K/8/8/8/8/8/3p4/8 b - - 0 1", "d2d1r", "k6K/8/8/8/8/8/8/3r4 w - - 0 2",
                 false, "", EMPTY, true, NONE},
        MakeCase{"PromotionTakesRookAndRight", "r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 1", "b7a8q",
                 "Q3k2r/8/8/8/8/8/8/4K3 b k - 0 2", true, "a8", BLACK_ROOK, true, NONE},
        MakeCase{"KnightMoveCountsAPly", "4k3/8/8/8/8/8/8/4K1N1 w - - 5 10", "g1f3", "4k3/8/8/8/8/5N2/8/4K3 b - - 6 11",
                 false, "", EMPTY, false, NONE},
        MakeCase{"CaptureResetsTheClock", "4k3/8/8/8/8/5p2/8/4K1N1 w - - 5 10", "g1f3",
                 "4k3/8/8/8/8/5N2/8/4K3 b - - 0 11", true, "f3", BLACK_PAWN, false, NONE},
        MakeCase{"PawnMoveResetsTheClock", "4k3/8/8/8/8/8/5P2/4K3 w - - 5 10", "f2f3", "4k3/8/8/8/8/5P2/8/4K3 b - - 0 11",
                 false, "", EMPTY, false, NONE}),
    [](const testing::TestParamInfo<MakeCase>& entry) { return std::string(entry.param.name); });

TEST(NullMove, PassesTheTurnAndDropsEnPassant) {
    Board board = fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 4 7");
    const Board before = board;
    MoveBackup backup;
    board.doNullMove(backup);
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(board.key, board.computeKey());
    // Exactly two terms change: the one for the e-file, 4 counting from 0, goes out and the side
    // key flips.
    EXPECT_EQ(board.key, before.key ^ enPassantKeys[4] ^ sideKey);
    // Passing leaves the half-move clock at 4, though the move counter goes from 7 to 8 and gets
    // its own history entry.
    EXPECT_EQ(board.halfMoveClock, 4);
    EXPECT_EQ(board.moveCounter, 8);
    EXPECT_EQ(board.historyAt(8), board.key);
    EXPECT_TRUE(board.isConsistent());

    board.undoNullMove(backup);
    test::expectSameBoardBelowCounter(board, before);
}

TEST(NullMove, WithoutEnPassantFlipsOnlyTheSide) {
    // A default board is the start position, which the FEN check at the end relies on.
    Board board;
    const Key start = board.key;
    MoveBackup backup;
    board.doNullMove(backup);
    EXPECT_EQ(board.key, start ^ sideKey);
    EXPECT_TRUE(board.isConsistent());
    // A real move after a null move is still consistent and unwinds cleanly.
    const Board afterNull = board;
    // The inner move needs its own record: reusing backup would overwrite what undoNullMove needs
    // later.
    MoveBackup inner;
    // White has passed, so it is black's turn and e7e5 is a proper move.
    board.doMove(test::move(board, "e7e5"), inner);
    EXPECT_TRUE(board.isConsistent());
    board.undoMove(inner);
    test::expectSameBoardBelowCounter(board, afterNull);
    board.undoNullMove(backup);
    EXPECT_EQ(board.key, start);
    EXPECT_EQ(board.toFen(), START_FEN);
    EXPECT_TRUE(board.isConsistent());
}

// Every move of every perft position, and of every position one move later,
// keeps the key incremental and unwinds to the exact board it came from.
void checkEveryMove(Board& board, int depth) {
    // The list is filled once, before the board changes, and stays valid in the loop because each
    // move is undone before the next is taken. The moves are pseudo-legal, so the key and the undo
    // are also checked for moves that leave the mover's own king attacked.
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    while (list.hasNext()) {
        const Move move = list.next();
        const Board before = board;
        MoveBackup backup;
        board.doMove(move, backup);
        ASSERT_EQ(board.key, board.computeKey()) << test::text(move) << " from " << before.toFen();
        ASSERT_TRUE(board.isConsistent()) << test::text(move) << " from " << before.toFen();
        // The deeper call has its own list and record and hands the board back as it got it, so
        // the undo below still fits.
        if (depth > 1) checkEveryMove(board, depth - 1);
        board.undoMove(backup);
        test::expectSameBoardBelowCounter(board, before);
        // A failed ASSERT leaves only the current call, so each level has to look for failures
        // itself; going on from a board that was not restored would only bury the first error. The
        // test is for the whole run, so after a failure later positions stop after one move as
        // well.
        if (testing::Test::HasFailure()) return;
    }
}

TEST(MakeUnmake, EveryMoveOfThePerftPositionsRestoresTheBoard) {
    std::vector<std::string> fens = test::perftPositions();
    // The first extra position offers an en passant capture on f6. The second has pawns on b7, g7,
    // b2 and g2 beside the corner rooks, so a single move can promote, capture and cost a castling
    // right, and it offers en passant on d6 too.
    fens.push_back("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    fens.push_back("r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1");
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        Board board = fromFen(fen);
        checkEveryMove(board, 2);
    }
}

} // namespace

// The result of doLegalMove tells the caller who undoes: after false the board is already back and
// the caller must not undo, after true the move stands and the record is needed to take it back.
TEST(MakeUnmake, LegalMoveIsKeptAndAMoveIntoCheckIsTakenBack) {
    // The e2 knight is pinned by the e8 rook; the king may step aside.
    const Board start = test::fromFen("4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1");
    Board board = start;
    MoveBackup backup;
    EXPECT_FALSE(board.doLegalMove(test::move(board, "e2c3"), backup));
    test::expectSameBoardBelowCounter(board, start);
    // The counter must come back as well, or the next move would store its key one entry too far.
    EXPECT_EQ(board.moveCounter, start.moveCounter);

    // The same record may be used again, since the rejected move has no undo left to come.
    EXPECT_TRUE(board.doLegalMove(test::move(board, "e1d1"), backup));
    EXPECT_EQ(board.squares[test::square("d1")], WHITE_KING);
    EXPECT_EQ(board.sideToMove, BLACK);
}

#ifndef NDEBUG
// What the make and the attack test rely on is asserted, so a broken caller
// stops where it breaks the board instead of writing past an array later.
TEST(MakeMoveDeathTest, BrokenInvariantsStopAtTheirSource) {
    struct Case {
        const char* fen;
        const char* move;
    };
    // Each case breaks one rule of doMove: the from-square holds a piece, that piece belongs to
    // the side to move, and the target is not a king.
    const Case cases[] = {
        {START_FEN.data(), "e4e5"},                // nothing to lift
        {START_FEN.data(), "e7e5"},                // a piece of the side not to move
        {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", "e1d2"}, // a king taken
    };
    for (const Case& c : cases) {
        Board board = test::fromFen(c.fen);
        MoveBackup backup;
        // The empty pattern accepts any message, as the wording of a failed assertion depends on
        // the platform.
        EXPECT_DEATH(board.doMove(test::move(board, c.move), backup), "") << c.fen << " " << c.move;
    }
    // A board without a white king can be loaded, but asking whether that king is attacked needs a
    // king to look for.
    const Board kingless = test::fromFen("8/8/8/8/8/8/8/r7 w - - 0 1");
    EXPECT_DEATH((void)kingless.isAttacked(WHITE, KING), "");
}
#endif
