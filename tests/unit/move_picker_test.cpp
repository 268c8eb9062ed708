#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "moves/move_validity.h"
#include "search/strong/move_picker.h"
#include "test_support.h"

namespace {

using test::fromFen;

// White can take the queen (f5) and a pawn defended by a pawn (d5) with its
// e-pawn, and that pawn with the knight, which loses the knight.
const char* const PICKER_FEN = "4k3/8/2p5/3p1q2/4P3/2N5/8/4K2R w K - 0 1";

std::vector<std::string> drain(MovePicker& picker) {
    std::vector<std::string> given;
    for (Move m = picker.next(); !m.isEmpty(); m = picker.next()) given.push_back(test::text(m));
    return given;
}

std::vector<std::string> generated(const Board& board) {
    std::vector<std::string> all = test::captures(board);
    for (const std::string& m : test::nonCaptures(board)) all.push_back(m);
    std::sort(all.begin(), all.end());
    return all;
}

class MovePickerTest : public testing::Test {
protected:
    void SetUp() override { history.clear(); }
    SearchHistory history;
    Board board = fromFen(PICKER_FEN);
};

TEST_F(MovePickerTest, GivesEveryMoveOnceInStageOrder) {
    const int ply = 3;
    history.killers[ply][0] = test::move(board, "c3b5");
    history.killers[ply][1] = test::move(board, "a2a3"); // no pawn there: never given
    history.update(WHITE, test::move(board, "h1g1"), 2000);
    history.update(WHITE, test::move(board, "e1d2"), 1000);
    history.update(WHITE, test::move(board, "h1h8"), -1000);
    MovePicker picker(board, test::move(board, "h1h4"), history, ply, test::move(board, "c3a4"), Continuations{});
    const std::vector<std::string> given = drain(picker);

    ASSERT_GE(given.size(), 9u);
    const std::vector<std::string> head(given.begin(), given.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"h1h4", "e4f5", "e4d5", "c3b5", "c3a4", "h1g1"}));
    EXPECT_EQ(given[6], "e1d2");
    EXPECT_EQ(given.back(), "c3d5") << "the losing capture comes last";
    EXPECT_EQ(given[given.size() - 2], "h1h8") << "the quiet move with the worst history is the last quiet one";

    std::vector<std::string> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, generated(board)) << "each generated move exactly once";
}

TEST_F(MovePickerTest, QuietMovesAddTheContinuationScoresOfTheEarlierMoves) {
    // After black's ...Kd8 (one ply back) and white's earlier Rh2 (two plies
    // back), h1g1's butterfly lead is outweighed by what e1d2 and c3b5 earned
    // as answers to those moves; without them (a null move before) the
    // butterfly order stands.
    const Move rookToG1 = test::move(board, "h1g1");
    const Move kingToD2 = test::move(board, "e1d2");
    const Move knightToB5 = test::move(board, "c3b5");
    history.update(WHITE, rookToG1, 3000);
    history.update(WHITE, kingToD2, 2000);
    history.update(WHITE, knightToB5, 1000);
    const Continuations after = history.continuationsAfter(BLACK_KING, test::square("d8"), WHITE_ROOK, test::square("h2"));
    (*after.back[0])[WHITE_KING][kingToD2.to] = 1500;
    (*after.back[1])[WHITE_KNIGHT][knightToB5.to] = 3000;

    const auto quietOrder = [&](const Continuations& c) {
        MovePicker picker(board, EMPTY_MOVE, history, 0, EMPTY_MOVE, c);
        std::vector<std::string> order;
        for (const std::string& m : drain(picker))
            if (m == "h1g1" || m == "e1d2" || m == "c3b5") order.push_back(m);
        return order;
    };
    EXPECT_EQ(quietOrder(after), (std::vector<std::string>{"c3b5", "e1d2", "h1g1"}));
    EXPECT_EQ(quietOrder(history.continuationsAfter(EMPTY, NO_SQUARE, EMPTY, NO_SQUARE)),
              (std::vector<std::string>{"h1g1", "e1d2", "c3b5"}));
}

TEST_F(MovePickerTest, SkippingQuietsKeepsTheLosingCaptures) {
    MovePicker picker(board, EMPTY_MOVE, history, 0, EMPTY_MOVE, Continuations{});
    EXPECT_EQ(test::text(picker.next()), "e4f5");
    picker.skipQuiets();
    EXPECT_EQ(drain(picker), (std::vector<std::string>{"e4d5", "c3d5"}));
}

TEST_F(MovePickerTest, CaptureSearchGetsTheCapturesThatDoNotLose) {
    MovePicker quiet(board, test::move(board, "h1h4"), history, false);
    EXPECT_EQ(drain(quiet), (std::vector<std::string>{"e4f5", "e4d5"})) << "a quiet table move is not a capture";
    MovePicker table(board, test::move(board, "e4d5"), history, false);
    EXPECT_EQ(drain(table), (std::vector<std::string>{"e4d5", "e4f5"}));
}

TEST_F(MovePickerTest, CaptureSearchGetsThePawnStepsThatMakeAQueen) {
    // With no capture on the board the capture search still gets the free
    // steps to a queen of the side to move, and no under-promotion; a pawn
    // whose step is blocked, and the other side's, give nothing.
    struct Case {
        const char* fen;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"4k3/2P1P3/8/8/8/8/6p1/4K3 w - - 0 1", {"c7c8q"}},
        {"4k3/8/8/8/8/8/1p4p1/4K3 b - - 0 1", {"b2b1q", "g2g1q"}},
        {"4k3/8/8/8/8/8/1p4p1/4K3 w - - 0 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board position = fromFen(c.fen);
        MovePicker picker(position, EMPTY_MOVE, history, false);
        std::vector<std::string> given = drain(picker);
        std::vector<std::string> expected = c.expected;
        std::sort(given.begin(), given.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(given, expected);
    }
}

TEST_F(MovePickerTest, InCheckEveryEvasionIsGiven) {
    const Board checked = fromFen("4k3/8/8/8/8/8/3q4/4K2R w K - 0 1");
    MovePicker picker(checked, EMPTY_MOVE, history, true);
    std::vector<std::string> given = drain(picker);
    EXPECT_EQ(given.front(), "e1d2") << "taking the checking queen comes first";
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, generated(checked));
}

// A move from elsewhere must be one the generators give here: every square
// pair and promotion is asked of a few positions rich in special moves.
TEST(MoveValidity, PseudoLegalIsExactlyWhatTheGeneratorsGive) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        const Board board = fromFen(fen);
        const std::vector<std::string> all = generated(board);
        const Piece promotions[] = {EMPTY, pieceOf[board.sideToMove][QUEEN], pieceOf[board.sideToMove][KNIGHT],
                                    pieceOf[board.sideToMove ^ 1][QUEEN]};
        for (Square from = 0; from < SQUARE_COUNT; ++from)
            for (Square to = 0; to < SQUARE_COUNT; ++to)
                for (Piece p : promotions) {
                    const Move m{from, to, p, DEFAULT_MOVE_SCORE};
                    const bool listed = p == pieceOf[board.sideToMove ^ 1][QUEEN]
                                            ? false
                                            : std::binary_search(all.begin(), all.end(), test::text(m));
                    EXPECT_EQ(isPseudoLegal(board, m), listed) << fen << " " << test::text(m) << " piece " << p;
                }
    }
}

} // namespace
