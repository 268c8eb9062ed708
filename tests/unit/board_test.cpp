/*
 * Checks that a board keeps its parallel views of one position in step: the square array, the
 * piece and colour bitboards, the hash key and the key history. Boards are built by default, from
 * FEN text or by playing moves, then compared with literal values, with another board or through
 * isConsistent. That check is itself tested by damaging a sound board in one way at a time. doMove
 * fills a MoveBackup, which undoMove needs to restore the position before that move.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/keys.h"
#include "test_support.h"

namespace {

using test::square;

TEST(Board, DefaultConstructedIsTheStartPosition) {
    const Board board;
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(board.castleRights[WHITE], 3);
    EXPECT_EQ(board.castleRights[BLACK], 3);
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_EQ(board.halfMoveClock, 0);
    EXPECT_EQ(board.moveCounter, 1);
    // Pinned as a literal, so a change to how keys are formed fails here even if the board still
    // agrees with itself.
    EXPECT_EQ(board.key, 0x2015984A90932F51ULL);
    // The current key is stored at the index given by moveCounter, which starts at 1, so entry 0
    // stays zero like the rest.
    for (int i = 0; i < KEY_HISTORY_SIZE; ++i) EXPECT_EQ(board.keyHistory[i], i == 1 ? board.key : 0) << i;
    // Bits run rank by rank from White's side: ranks 1 and 2 fill bits 0 to 15, and the pawns on
    // rank 2 are bits 8 to 15.
    EXPECT_EQ(board.colorBitboards[WHITE], 0xFFFFu);
    EXPECT_EQ(board.colorBitboards[BLACK], 0xFFFF000000000000ULL);
    EXPECT_EQ(board.squares[square("e1")], WHITE_KING);
    EXPECT_EQ(board.squares[square("e8")], BLACK_KING);
    EXPECT_EQ(board.squares[square("e4")], EMPTY);
    EXPECT_EQ(board.pieceBitboards[EMPTY], 0u);
    EXPECT_EQ(board.pieceBitboards[WHITE_PAWN], 0xFF00u);
    EXPECT_EQ(board.pieceBitboards[BLACK_ROOK], test::squareSet({"a8", "h8"}));
    EXPECT_EQ(board.toFen(), START_FEN);
    EXPECT_TRUE(board.isConsistent());
}

TEST(Board, SetStartPositionResetsEverything) {
    Board board = test::fromFen("r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 300");
    board.playMoves("e8g8");
    board.setStartPosition();
    test::expectSameBoardBelowCounter(board, Board());
    EXPECT_EQ(board.keyHistory[2], 0u);
}

TEST(Board, CopyIsIndependent) {
    Board original;
    original.playMoves("e2e4 e7e5 g1f3 b8c6");
    const Board snapshot = original;

    Board copy = original;
    test::expectSameBoardBelowCounter(copy, original);
    // moveCounter rises by one for each side's move, so after four moves it is 5 and this compares
    // entry 6, the next one to be written.
    EXPECT_EQ(copy.keyHistory[original.moveCounter + 1], original.keyHistory[original.moveCounter + 1]);

    MoveBackup backup;
    copy.doMove(test::move(copy, "f1b5"), backup);
    EXPECT_NE(copy.key, original.key);
    test::expectSameBoardBelowCounter(original, snapshot);
    // The move on the copy wrote its key to entry 6 there; a nonzero value here would mean the two
    // boards share their history.
    EXPECT_EQ(original.keyHistory[original.moveCounter + 1], 0u);

    Board assigned;
    assigned = copy;
    // Undone only after the assignment, so the assigned board must keep the bishop on b5 while the
    // copy goes back.
    copy.undoMove(backup);
    EXPECT_EQ(assigned.squares[square("b5")], WHITE_BISHOP);
    EXPECT_EQ(assigned.moveCounter, original.moveCounter + 1);
}

TEST(Board, EmptySquaresAreExactlyThoseInNoColourSet) {
    for (const std::string& fen : test::perftPositions()) {
        const Board board = test::fromFen(fen);
        for (Square s = 0; s < SQUARE_COUNT; ++s) {
            const bool inAColour = (board.occupancy() & squareBits[s]) != 0;
            EXPECT_EQ(board.squares[s] == EMPTY, !inAColour) << fen << " " << squareNames[s].view();
        }
        EXPECT_TRUE(board.isConsistent()) << fen;
    }
}

// The consistency check is what many other tests lean on, so each kind of
// damage it is meant to see is shown to it once.
struct Damage {
    // Becomes part of the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there.
    const char* name;
    std::function<void(Board&)> apply;
};

std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.name; }

class ConsistencyCheck : public testing::TestWithParam<Damage> {};

TEST_P(ConsistencyCheck, SeesTheDamage) {
    Board board;
    board.playMoves("e2e4 d7d5");
    // Without a sound board to start from, the failure expected below would prove nothing about
    // the damage.
    ASSERT_TRUE(board.isConsistent());
    GetParam().apply(board);
    EXPECT_FALSE(board.isConsistent());
}

// The entries rely on the position after e2e4 d7d5: e4 holds a white pawn, while e5 and d4 are
// empty. Changing those opening moves can turn a damage into a different one.
INSTANTIATE_TEST_SUITE_P(
    Board, ConsistencyCheck,
    testing::Values(
        Damage{"PieceInEmptyEntry", [](Board& b) { b.pieceBitboards[EMPTY] = 1; }},
        Damage{"PieceSetWithoutSquare", [](Board& b) { b.pieceBitboards[WHITE_QUEEN] |= squareBits[square("e5")]; }},
        Damage{"SquareWithoutPieceSet", [](Board& b) { b.squares[square("e5")] = WHITE_QUEEN; }},
        Damage{"TwoPiecesOnOneSquare", [](Board& b) { b.pieceBitboards[WHITE_QUEEN] |= squareBits[square("e4")]; }},
        Damage{"WrongColourSet",
               [](Board& b) {
                   // Both sets change together, so e4 still belongs to exactly one colour and only
                   // its disagreement with the white pawn there can give the damage away.
                   b.colorBitboards[WHITE] &= ~squareBits[square("e4")];
                   b.colorBitboards[BLACK] |= squareBits[square("e4")];
               }},
        Damage{"StrayColourBit", [](Board& b) { b.colorBitboards[BLACK] |= squareBits[square("e5")]; }},
        Damage{"CastleRightsOutOfRange", [](Board& b) { b.castleRights[BLACK] = 4; }},
        Damage{"NegativeCastleRights", [](Board& b) { b.castleRights[WHITE] = -1; }},
        Damage{"SideOutOfRange", [](Board& b) { b.sideToMove = NO_COLOR; }},
        Damage{"EnPassantOnTheWrongRank", [](Board& b) { b.enPassant = square("d4"); }},
        Damage{"EnPassantOffTheBoard", [](Board& b) { b.enPassant = -8; }},
        Damage{"StaleKey", [](Board& b) { b.key ^= sideKey; }},
        Damage{"HistoryWithoutTheKey", [](Board& b) { b.keyHistory[b.moveCounter & KEY_HISTORY_MASK] ^= 1; }},
        Damage{"NegativeCounter", [](Board& b) { b.moveCounter = -1; }},
        Damage{"NegativeHalfMoveClock", [](Board& b) { b.halfMoveClock = -1; }}),
    [](const testing::TestParamInfo<Damage>& entry) { return std::string(entry.param.name); });

TEST(Board, KeyHistoryIsARing) {
    Board board = test::fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1023");
    EXPECT_EQ(board.historyAt(1023), board.key);
    EXPECT_EQ(board.keyHistory[1023], board.key);
    MoveBackup backup;
    board.doMove(test::move(board, "e1e2"), backup);
    EXPECT_EQ(board.moveCounter, 1024);
    // Counter 1024 wraps to entry 0, while entry 1023 keeps the earlier key that the board needs
    // again after undoMove.
    EXPECT_EQ(board.keyHistory[0], board.key);
    EXPECT_EQ(board.historyAt(1024), board.key);
    EXPECT_TRUE(board.isConsistent());
    board.undoMove(backup);
    EXPECT_TRUE(board.isConsistent());
}

} // namespace
