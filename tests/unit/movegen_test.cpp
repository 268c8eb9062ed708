/*
 * Checks the list that holds generated moves and then the moves a Board puts in it. The expected
 * texts are mostly exact and ordered, so a change of the generation order breaks these tests even
 * if the set of moves is right. Captures and quiet moves come from two calls that append to the
 * same list. The generation does not ask whether a move leaves its own king attacked; castles are
 * the exception, and a king is never offered as a target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using test::captures;
using test::fromFen;
using test::nonCaptures;
using Texts = std::vector<std::string>;

bool has(const Texts& moves, const std::string& move) {
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

// The answer of applyMoves is dropped: a token that is refused gives the position before it
// instead of a failure here.
Board afterMoves(const std::string& moves) {
    Board board;
    board.applyMoves(moves);
    return board;
}

TEST(MoveList, FreshListIsEmpty) {
    const MoveIterator list;
    EXPECT_EQ(list.size, 0u);
    EXPECT_EQ(list.index, 0u);
    EXPECT_FALSE(list.hasNext());
}

TEST(MoveList, IteratesInOrderOfAdding) {
    MoveIterator list;
    // Squares count from a1 = 0 along the ranks, eight to a rank: 12 is e2, 28 is e4, 52 is e7 and
    // 60 is e8.
    list.add(12, 28);
    list.add(52, 60, WHITE_QUEEN);
    ASSERT_TRUE(list.hasNext());
    const Move first = list.next();
    EXPECT_EQ(first.from, 12);
    EXPECT_EQ(first.to, 28);
    EXPECT_EQ(first.promotion, EMPTY);
    EXPECT_EQ(first.score, -32000);
    EXPECT_EQ(list.next().promotion, WHITE_QUEEN);
    EXPECT_FALSE(list.hasNext());
}

TEST(MoveList, AddBeyondCapacityIsDropped) {
    MoveIterator list;
    for (std::size_t i = 0; i < MoveIterator::CAPACITY + 10; ++i) list.add(static_cast<Square>(i % 64), 0);
    EXPECT_EQ(list.size, MoveIterator::CAPACITY);
    EXPECT_EQ(list.index, 0u);
}

// Expects no more scores than the list has slots, because the score is written through the index
// even where add dropped the move. It is set after add, which gives an entry its default score.
std::vector<int> sortedScores(std::vector<int> scores) {
    MoveIterator list;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        list.add(static_cast<Square>(i), static_cast<Square>(i));
        list.moves[i].score = scores[i];
    }
    list.sort();
    std::vector<int> result;
    for (std::uint64_t i = 0; i < list.size; ++i) result.push_back(list.moves[i].score);
    return result;
}

TEST(MoveList, SortsHighestFirst) {
    EXPECT_EQ(sortedScores({}), std::vector<int>{});
    EXPECT_EQ(sortedScores({7}), std::vector<int>{7});
    EXPECT_EQ(sortedScores({9, 5, 1}), (std::vector<int>{9, 5, 1}));
    EXPECT_EQ(sortedScores({-3, 0, -32000, 12}), (std::vector<int>{12, 0, -3, -32000}));
    std::vector<int> ascending;
    for (int i = 1; i <= 200; ++i) ascending.push_back(i);
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(sortedScores(ascending), descending);
}

TEST(MoveList, SortKeepsEqualScoresInGenerationOrder) {
    MoveIterator list;
    // Origins 0 to 3 have the scores 5, 9, 9 and 1. Sorting gives 1, 2, 0, 3: the two nines keep
    // the order in which they were added.
    const int scores[] = {5, 9, 9, 1};
    for (int i = 0; i < 4; ++i) {
        list.add(i, 10 + i);
        list.moves[i].score = scores[i];
    }
    list.sort();
    EXPECT_EQ(list.moves[0].from, 1);
    EXPECT_EQ(list.moves[1].from, 2);
    EXPECT_EQ(list.moves[2].from, 0);
    EXPECT_EQ(list.moves[3].from, 3);
    // Whole entries move, not just their scores.
    EXPECT_EQ(list.moves[2].to, 10);
}

TEST(Generation, StartPosition) {
    const Board board;
    EXPECT_TRUE(captures(board).empty());
    EXPECT_EQ(nonCaptures(board), (Texts{"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                                         "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
    // Targets ascend by square number for Black too, which puts the double step first: a7a5 goes
    // to 32, a7a6 to 40.
    EXPECT_EQ(nonCaptures(afterMoves("e2e4")),
              (Texts{"b8a6", "b8c6", "g8f6", "g8h6", "a7a5", "a7a6", "b7b5", "b7b6", "c7c5", "c7c6", "d7d5", "d7d6",
                     "e7e5", "e7e6", "f7f5", "f7f6", "g7g5", "g7g6", "h7h5", "h7h6"}));
}

TEST(Generation, EntriesCarryTheDefaultScoreAndNoPromotion) {
    const Board board = fromFen(test::perftPositions()[1]);
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    ASSERT_EQ(list.size, 48u); // no move of this position leaves the king attacked
    for (std::uint64_t i = 0; i < list.size; ++i) {
        EXPECT_EQ(list.moves[i].score, -32000);
        EXPECT_EQ(list.moves[i].promotion, EMPTY);
    }
}

// Where a generated entry sorts: captures before quiet moves; knights,
// bishops, rooks, queens, king, pawns, then castles; origin, target and
// promotion (queen, rook, bishop, knight) ascending.
std::vector<int> orderKey(const Board& board, const Move& m, int phase) {
    const Piece p = board.squares[m.from];
    int type = 0;
    // The remainder by six drops the colour of a piece and leaves its type, the same value for
    // White and Black.
    switch (p % 6) {
    case KNIGHT: type = 0; break;
    case BISHOP: type = 1; break;
    case ROOK: type = 2; break;
    case QUEEN: type = 3; break;
    // A plain king step changes the square number by 1, 7, 8 or 9, so a difference of 2 can only
    // be a castle.
    case KING: type = (m.to - m.from == 2 || m.from - m.to == 2) ? 6 : 4; break;
    default: type = 5;
    }
    // A queen gives 4 - 4 = 0, a knight 4 - 1 = 3. A move without promotion also gets 0, which
    // cannot clash with a queen's, as a pawn has no plain move onto its last rank.
    const int promotion = m.promotion == EMPTY ? 0 : 4 - m.promotion % 6; // Q 0, R 1, B 2, N 3
    // Compared element by element from the left. The third one is for castles alone: by target
    // square c1 (2) would precede g1 (6), but the king side has to come first.
    return {phase, type, type == 6 ? m.to == m.from + 2 ? 0 : 1 : 0, m.from, m.to, promotion};
}

void expectGenerationOrder(const Board& board) {
    const Color side = board.sideToMove;
    MoveIterator list;
    board.generateCaptures(list, side);
    const std::uint64_t captureCount = list.size;
    board.generateNonCaptures(list, side);
    // Board keeps the square of the pawn that may be taken, not the one the capture lands on: with
    // a black pawn on d5 (35) White's target is 35 + 8 = 43, d6.
    const Square epTarget =
        board.enPassant == NO_SQUARE ? NO_SQUARE : board.enPassant + (side == WHITE ? 8 : -8);
    std::vector<int> previous;
    for (std::uint64_t i = 0; i < list.size; ++i) {
        const Move& m = list.moves[i];
        const bool capture = i < captureCount;
        ASSERT_EQ(colorOf[board.squares[m.from]], side) << test::text(m);
        if (capture)
            EXPECT_TRUE(colorOf[board.squares[m.to]] == (side ^ 1) || m.to == epTarget) << test::text(m);
        else
            EXPECT_EQ(board.squares[m.to], EMPTY) << test::text(m);
        const std::vector<int> key = orderKey(board, m, capture ? 0 : 1);
        // Strictly less, so a move generated twice fails as well. The empty key before the first
        // move is less than any other.
        EXPECT_LT(previous, key) << test::text(m) << " out of order in " << board.toFen();
        previous = key;
    }
}

TEST(Generation, EntriesComeInPieceSquareOrder) {
    std::vector<std::string> fens = test::perftPositions();
    fens.push_back("4k3/8/8/2p1p3/1q1P1r2/2N1Bn2/1P1b4/R3K3 w - - 0 1");
    fens.push_back("r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1");
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        Board board = fromFen(fen);
        expectGenerationOrder(board);
        // And in every position one move later, where en passant and the other side show up.
        MoveIterator list;
        board.generateCaptures(list, board.sideToMove);
        board.generateNonCaptures(list, board.sideToMove);
        // Moves that leave their own king attacked are played as well; the other side can still
        // generate, since it never takes a king. Each move is undone before the next, because the
        // list belongs to the position before it.
        while (list.hasNext()) {
            MoveBackup backup;
            board.doMove(list.next(), backup);
            expectGenerationOrder(board);
            board.undoMove(backup);
        }
    }
}

TEST(Generation, SinglePawnCapture) {
    EXPECT_EQ(captures(afterMoves("e2e4 d7d5")), Texts{"e4d5"});
}

TEST(Generation, EnPassantCapture) {
    // e2e4 has opened the diagonal from f1 to a6, so the bishop may take there, and a bishop's
    // capture comes before a pawn's.
    EXPECT_EQ(captures(afterMoves("e2e4 a7a6 e4e5 d7d5")), (Texts{"f1a6", "e5d6"}));
    // The right is gone one move later.
    EXPECT_TRUE(captures(afterMoves("e2e4 a7a6 e4e5 d7d5 g1f3 a6a5")).empty());
    EXPECT_EQ(captures(fromFen("4k3/8/8/8/1pP5/8/8/4K3 b - c3 0 1")), Texts{"b4c3"});
    // Both neighbours may take.
    EXPECT_EQ(captures(fromFen("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1")), (Texts{"d5e6", "f5e6"}));
    // A typed double step that jumps a piece must not let the pawn beside it
    // "take en passant" onto that piece, its own knight here.
    Board jumped = fromFen("4k3/8/8/8/3p4/4n3/4P3/4K3 w - - 0 1");
    jumped.playMoves("e2e4");
    EXPECT_TRUE(captures(jumped).empty());
}

TEST(Generation, PromotionsComeQueenRookBishopKnight) {
    const Board white = fromFen("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(captures(white), (Texts{"e7d8q", "e7d8r", "e7d8b", "e7d8n"}));
    EXPECT_EQ(nonCaptures(white), (Texts{"a1b1", "a1a2", "a1b2", "e7e8q", "e7e8r", "e7e8b", "e7e8n"}));

    const Board black = fromFen("k7/8/8/8/8/8/4p3/3RK3 b - - 0 1");
    EXPECT_EQ(captures(black), (Texts{"e2d1q", "e2d1r", "e2d1b", "e2d1n"}));
    EXPECT_FALSE(has(nonCaptures(black), "e2e1q")); // e1 is occupied
    EXPECT_EQ(nonCaptures(fromFen("k7/8/8/8/8/8/4p3/3R3K b - - 0 1")),
              (Texts{"a8a7", "a8b7", "a8b8", "e2e1q", "e2e1r", "e2e1b", "e2e1n"}));
}

struct BlockedPawnCase {
    const char* fen;
    Texts pawnMoves; // the quiet moves of the pawn under test, in order
    // Origin of the pawn under test as text; it filters out the moves of the kings and knights.
    const char* from;
};

std::ostream& operator<<(std::ostream& out, const BlockedPawnCase& c) { return out << c.fen; }

class BlockedPawns : public testing::TestWithParam<BlockedPawnCase> {};

TEST_P(BlockedPawns, GetOnlyTheOpenSteps) {
    Texts pawnMoves;
    for (const std::string& m : nonCaptures(fromFen(GetParam().fen)))
        if (m.substr(0, 2) == GetParam().from) pawnMoves.push_back(m);
    EXPECT_EQ(pawnMoves, GetParam().pawnMoves);
}

// A piece of either colour right in front stops both steps; one a square further on leaves the
// single step, so a knight on e4 still allows e2e3.
INSTANTIATE_TEST_SUITE_P(Generation, BlockedPawns,
                         testing::Values(BlockedPawnCase{"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", {}, "e2"},
                                         BlockedPawnCase{"4k3/8/8/8/8/4N3/4P3/4K3 w - - 0 1", {}, "e2"},
                                         BlockedPawnCase{"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", {"e2e3"}, "e2"},
                                         BlockedPawnCase{"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {"e2e3", "e2e4"}, "e2"},
                                         BlockedPawnCase{"4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", {}, "e4"},
                                         BlockedPawnCase{"4k3/4p3/4N3/8/8/8/8/4K3 b - - 0 1", {}, "e7"},
                                         BlockedPawnCase{"4k3/4p3/8/4N3/8/8/8/4K3 b - - 0 1", {"e7e6"}, "e7"},
                                         BlockedPawnCase{"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", {"e7e5", "e7e6"}, "e7"}));

TEST(Generation, PinnedPiecesAndKingStepsIntoCheckAreGenerated) {
    // The knight on e2 is pinned by the rook on e7; d1 and d2 are covered by the rook on d8.
    Board board = fromFen("3rk3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    const Texts quiet = nonCaptures(board);
    for (const char* m : {"e2c1", "e2g1", "e2c3", "e2g3", "e2d4", "e2f4", "e1d1", "e1d2", "e1f1", "e1f2"})
        EXPECT_TRUE(has(quiet, m)) << m;
    for (const char* m : {"e2c3", "e1d1", "e1d2"}) {
        MoveBackup backup;
        board.doMove(test::move(board, m), backup);
        // The first argument names the side whose king is looked at. After doMove that is no
        // longer the side to move, so it is given outright.
        EXPECT_TRUE(board.isAttacked(WHITE, KING)) << m;
        board.undoMove(backup);
    }
}

TEST(Generation, CastlesComeLastKingSideFirst) {
    const Texts both = nonCaptures(fromFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"));
    ASSERT_GE(both.size(), 2u);
    EXPECT_EQ(both[both.size() - 2], "e1g1");
    EXPECT_EQ(both.back(), "e1c1");

    // The knight on b1 is in the way of the rook, not of the king, and that is enough to rule the
    // castle out.
    const Texts kingSide = nonCaptures(fromFen("4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1"));
    EXPECT_EQ(kingSide.back(), "e1g1");
    EXPECT_FALSE(has(kingSide, "e1c1"));

    // The rook on g2 covers g1, the king's target. Castling is tested for attacked squares during
    // generation, unlike the king's ordinary steps.
    const Texts queenSide = nonCaptures(fromFen("4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1"));
    EXPECT_EQ(queenSide.back(), "e1c1");
    EXPECT_FALSE(has(queenSide, "e1g1"));

    const Texts black = nonCaptures(fromFen("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1"));
    EXPECT_EQ(black[black.size() - 2], "e8g8");
    EXPECT_EQ(black.back(), "e8c8");

    EXPECT_FALSE(has(nonCaptures(fromFen("4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1")), "e1g1"));
}

// Such positions arise only from an illegal move; taking the king would leave
// a side without one, and every later king lookup would fail.
TEST(Generation, TheEnemyKingIsNeverATarget) {
    struct Case {
        const char* fen;
        Texts captures;
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", {}},                 // king next to king
        {"4k3/8/5N2/8/8/8/8/4K3 w - - 0 1", {}},               // knight
        {"4k3/8/8/1B6/8/8/8/4K3 w - - 0 1", {}},               // bishop
        {"4k3/8/8/8/4R3/8/8/4K3 w - - 0 1", {}},               // rook
        {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", {}},               // pawn
        {"4k3/8/8/8/Q6p/8/8/4K3 w - - 0 1", {"a4h4"}},         // queen: the pawn, not the king
        {"4k3/8/8/8/8/8/8/4K2q b - - 0 1", {}},                // black queen on white king's rank
        {"3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", {"d1d8"}},         // the other captures stay
    };
    // Comparing whole lists catches both a king offered as a target and another capture lost along
    // with it.
    for (const Case& c : cases) EXPECT_EQ(captures(fromFen(c.fen)), c.captures) << c.fen;
}

TEST(Generation, NoCastleWithoutTheKingOnItsHomeSquare) {
    // Rights that outlived their king (as after a king was taken) castle nothing.
    for (const char* fen : {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"}) {
        Board board = fromFen(fen);
        const Color side = board.sideToMove;
        const Square home = side == WHITE ? 4 : 60;
        // Makes sure the rights are there to begin with; without them the refusals below would
        // prove nothing.
        ASSERT_EQ(board.castleRights[side], 3) << fen;
        // The king is taken out of the square array and out of both bitboards, so that these still
        // agree with each other.
        board.squares[home] = EMPTY;
        board.pieceBitboards[pieceOf[side][KING]] = 0;
        board.colorBitboards[side] &= ~squareBits[home];
        EXPECT_FALSE(board.canCastle(side, KING_SIDE)) << fen;
        EXPECT_FALSE(board.canCastle(side, QUEEN_SIDE)) << fen;
        const Texts quiet = nonCaptures(board);
        for (const char* castle : {"e1g1", "e1c1", "e8g8", "e8c8"}) EXPECT_FALSE(has(quiet, castle)) << fen;
    }
}

TEST(Generation, AListBeyondCapacityStaysWithinItsSlots) {
    // Queens on all 28 edge squares have 288 moves into the empty centre.
    const Board board = fromFen("QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/QQQQQQQQ w - - 0 1");
    MoveIterator list;
    board.generateCaptures(list, WHITE);
    EXPECT_EQ(list.size, 0u);
    board.generateNonCaptures(list, WHITE);
    EXPECT_EQ(list.size, MoveIterator::CAPACITY);
    EXPECT_EQ(list.index, 0u);
    for (std::uint64_t i = 0; i < list.size; ++i) {
        const Move& m = list.moves[i];
        EXPECT_EQ(board.squares[m.from], WHITE_QUEEN) << i;
        EXPECT_EQ(board.squares[m.to], EMPTY) << i;
    }
}

} // namespace
