/*
 * Plays move lists given as text and compares the board they lead to with an expected FEN.
 * applyMoves starts again from the start position whatever the board held, while playMoves goes on
 * from the position it meets. Both answer with the token that ended the list, or with an empty
 * text. Tables of cases feed three parameterized tests: lists that are played or leave the board
 * as it was, malformed tokens, and moves the rules forbid. A refusal must leave the earlier moves
 * on the board and the board consistent.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

using test::fromFen;
using test::square;

TEST(ApplyMoves, PlaysFromTheStartPosition) {
    // Two bare kings, so that the FEN expected below can come about only if applyMoves puts up the
    // start position first.
    Board board = fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    board.applyMoves("e2e4 e7e5 g1f3");
    // The last FEN field grows by one per ply here: it is 1 at the start and 4 after three moves.
    // The field before it is 1, since g1f3 is the first move after two pawn moves.
    EXPECT_EQ(board.toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 4");
    EXPECT_EQ(board.sideToMove, BLACK);
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_TRUE(board.isConsistent());
    // Every position of the game is in the history.
    Board replay;
    for (const char* m : {"e2e4", "e7e5", "g1f3"}) {
        // replay plays the same game a move at a time, so its moveCounter names the slot of
        // board's history in which the key of that position must be found.
        replay.playMoves(m);
        EXPECT_EQ(board.historyAt(replay.moveCounter), replay.key) << m;
    }
}

TEST(ApplyMoves, EmptyTextGivesTheStartPosition) {
    Board board = fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    board.applyMoves("");
    test::expectSameBoardBelowCounter(board, Board());
}

TEST(ApplyMoves, RunsOfBlanksCountAsOne) {
    Board single;
    single.applyMoves("e2e4 e7e5");
    Board doubled;
    doubled.applyMoves("e2e4  e7e5");
    Board trailing;
    trailing.applyMoves("e2e4   e7e5   ");
    test::expectSameBoardBelowCounter(doubled, single);
    test::expectSameBoardBelowCounter(trailing, single);
    EXPECT_EQ(single.toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 3");
}

TEST(ApplyMoves, LeadingBlankEndsTheListSilently) {
    Board board;
    // An empty answer therefore does not prove that the moves were played: here it comes back
    // although e2e4 was not made.
    EXPECT_EQ(board.applyMoves(" e2e4"), "");
    EXPECT_EQ(board.toFen(), START_FEN);
}

// Shared by the cases whose list gets no further than e2e4. The FEN names e3 as the en passant
// square although no black pawn stands where it could take there.
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2";

// One row of the table: moves, played from fen, must lead to after. The name becomes part of the
// test's name, so it must be unique and made of letters, digits and underscores.
struct PlayCase {
    const char* name;
    const char* fen;
    const char* moves;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const PlayCase& c) { return out << c.moves; }

class PlayMoves : public testing::TestWithParam<PlayCase> {};

TEST_P(PlayMoves, ReachesThePosition) {
    Board board = fromFen(GetParam().fen);
    // The answer is not looked at, because some rows hold moves that are refused; there the
    // unchanged FEN, with the same side to move, is the evidence.
    board.playMoves(GetParam().moves);
    EXPECT_EQ(board.toFen(), GetParam().after);
    EXPECT_TRUE(board.isConsistent());
}

// A row whose two FENs are equal expects a refusal. Castling shows the counters at work: e1g1 and
// e8c8 are two plies without a pawn move or capture, so the fields 0 and 1 become 2 and 3.
// START_FEN goes in through data(), so it has to end in a zero character.
INSTANTIATE_TEST_SUITE_P(
    MoveText, PlayMoves,
    testing::Values(
        PlayCase{"WhitePromotesToQueen", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8q", "4Q3/8/8/8/8/8/8/k6K b - - 0 2"},
        PlayCase{"WhitePromotesToRook", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8r", "4R3/8/8/8/8/8/8/k6K b - - 0 2"},
        PlayCase{"WhitePromotesToBishop", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8b", "4B3/8/8/8/8/8/8/k6K b - - 0 2"},
        PlayCase{"BlackPromotesToKnight", "k6K/8/8/8/8/8/4p3/8 b - - 0 1", "e2e1n", "k6K/8/8/8/8/8/8/4n3 w - - 0 2"},
        // A pawn reaching its last rank must become a piece: without a known
        // letter the token names no move.
        PlayCase{"UnknownLetterIsNoMove", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8x", "8/4P3/8/8/8/8/8/k6K w - - 0 1"},
        PlayCase{"NoLetterIsNoMove", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8", "8/4P3/8/8/8/8/8/k6K w - - 0 1"},
        PlayCase{"UppercaseLetterPromotesToo", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8N",
                 "4N3/8/8/8/8/8/8/k6K b - - 0 2"},
        // The letter counts only for a pawn reaching its last rank.
        PlayCase{"LetterOnAKnightIsIgnored", START_FEN.data(), "g1f3q",
                 "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 2"},
        PlayCase{"LetterOnAKingIsIgnored", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2q", "4k3/8/8/8/8/8/4K3/8 b - - 1 2"},
        PlayCase{"LetterOnAPawnShortOfTheLastRankIsIgnored", START_FEN.data(), "e2e4q", AFTER_E4},
        PlayCase{"PawnGoingBackwardsIsNoMove", "8/4p3/8/8/8/8/8/k6K b - - 0 1", "e7e8q",
                 "8/4p3/8/8/8/8/8/k6K b - - 0 1"},
        PlayCase{"KingsTwoStepCastles", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e8c8",
                 "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 3"},
        PlayCase{"EnPassantFromText", "rnbqkbnr/ppppp1pp/8/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6",
                 "rnbqkbnr/ppppp1pp/5P2/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 4"},
        // Only the blank separates: the rest of a longer token is ignored.
        PlayCase{"TabIsNoSeparator", START_FEN.data(), "e2e4\te7e5",
                 "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2"},
        PlayCase{"ContinuesFromTheCurrentPosition", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2 e8e7",
                 "8/4k3/8/8/8/8/4K3/8 w - - 2 3"}),
    [](const testing::TestParamInfo<PlayCase>& entry) { return std::string(entry.param.name); });

// A token that is not a legal move of the position it meets ends the list;
// the moves before it stay played and none after it is.
struct BadTokenCase {
    const char* name;
    const char* moves;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const BadTokenCase& c) { return out << '"' << c.moves << '"'; }

class MalformedToken : public testing::TestWithParam<BadTokenCase> {};

TEST_P(MalformedToken, EndsTheList) {
    Board board;
    const std::string refused = board.applyMoves(GetParam().moves);
    EXPECT_EQ(board.toFen(), GetParam().after);
    EXPECT_TRUE(board.isConsistent());
    // Here it is enough that something is named; IllegalMove compares the exact token.
    EXPECT_FALSE(refused.empty()) << "the refused token is named";
}

// Moves that a piece could make were it not for the rules around the king.
struct IllegalCase {
    const char* name;
    const char* fen;
    const char* moves;
    // The exact answer expected from playMoves, empty when the whole list is legal.
    const char* refused;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const IllegalCase& c) { return out << c.fen << " / " << c.moves; }

class IllegalMove : public testing::TestWithParam<IllegalCase> {};

TEST_P(IllegalMove, EndsTheListAndIsNamed) {
    const IllegalCase& c = GetParam();
    Board board = fromFen(c.fen);
    EXPECT_EQ(board.playMoves(c.moves), c.refused);
    EXPECT_EQ(board.toFen(), c.after);
    EXPECT_TRUE(board.isConsistent());
}

constexpr const char* CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

// In IgnoresCheck the queen on h5 attacks e8 through g6 and the vacated f7, a7a6 does nothing
// about it, and a2a3 is never reached. In EnPassantThatOpensTheRank b5c6 would take both pawns off
// the fifth rank and leave the king on a5 facing the rook on h5.
INSTANTIATE_TEST_SUITE_P(
    MoveText, IllegalMove,
    testing::Values(
        IllegalCase{"IgnoresCheck", START_FEN.data(), "e2e4 f7f6 d1h5 a7a6 a2a3", "a7a6",
                    "rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 4"},
        IllegalCase{"PinnedPieceMoves", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", "e2c3",
                    "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1"},
        IllegalCase{"KingStepsIntoCheck", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2", "e1e2",
                    "4k3/8/8/8/8/8/r7/4K3 w - - 0 1"},
        IllegalCase{"CastlesOutOfCheck", "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", "e1g1", "e1g1",
                    "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1"},
        IllegalCase{"CastlesThroughCheck", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "e1g1", "e1g1",
                    "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1"},
        IllegalCase{"CastlesIntoCheck", "r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", "e1g1", "e1g1",
                    "r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1"},
        IllegalCase{"KnightMovesLikeARook", START_FEN.data(), "b1b5", "b1b5", START_FEN.data()},
        IllegalCase{"EnPassantThatOpensTheRank", "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5c6", "b5c6",
                    "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1"},
        IllegalCase{"LegalCastleIsPlayed", CASTLES, "e1c1 e8g8", "", "r4rk1/8/8/8/8/8/8/2KR3R w - - 2 3"}),
    [](const testing::TestParamInfo<IllegalCase>& entry) { return std::string(entry.param.name); });

// Rows with e7e5 behind the bad token show that the list does not resume: a black pawn on e5 would
// change the FEN. In BlackTakesTheKing d8h4 is mate, so a2a3 ends the list and h4e1 is never
// tried; four plies leave the last field at 5.
INSTANTIATE_TEST_SUITE_P(
    MoveText, MalformedToken,
    testing::Values(BadTokenCase{"TooShort", "e2e4 e7e e7e5", AFTER_E4},
                    BadTokenCase{"SingleLetter", "e2e4 x", AFTER_E4},
                    BadTokenCase{"FileOutOfRange", "e2e4 i7i5 e7e5", AFTER_E4},
                    BadTokenCase{"RankOutOfRange", "e2e4 e7e9 e7e5", AFTER_E4},
                    BadTokenCase{"RankZero", "e2e4 e0e1", AFTER_E4},
                    BadTokenCase{"Uppercase", "e2e4 E7E5", AFTER_E4},
                    BadTokenCase{"OriginEmpty", "e2e4 e5e4 e7e5", AFTER_E4},
                    BadTokenCase{"OriginHoldsTheOtherSide", "e2e4 d2d4 e7e5", AFTER_E4},
                    BadTokenCase{"TargetHoldsOwnPiece", "e2e4 d8d7 e7e5", AFTER_E4},
                    BadTokenCase{"OriginIsTarget", "e2e4 e7e7 e7e5", AFTER_E4},
                    BadTokenCase{"WhiteTakesTheKing", "e2e4 e7e5 d1h5 b8c6 h5e8 e8e7",
                                 "r1bqkbnr/pppp1ppp/2n5/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 2 5"},
                    // The move that would let the king be taken is refused first.
                    BadTokenCase{"BlackTakesTheKing", "f2f3 e7e5 g2g4 d8h4 a2a3 h4e1",
                                 "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 5"},
                    BadTokenCase{"FirstTokenBad", "e2 e2e4", START_FEN.data()}),
    [](const testing::TestParamInfo<BadTokenCase>& entry) { return std::string(entry.param.name); });

} // namespace
