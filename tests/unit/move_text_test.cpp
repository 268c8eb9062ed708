#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

using test::fromFen;
using test::square;

TEST(ApplyMoves, PlaysFromTheStartPosition) {
    Board board = fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    board.applyMoves("e2e4 e7e5 g1f3");
    EXPECT_EQ(board.toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 4");
    EXPECT_EQ(board.sideToMove, BLACK);
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_TRUE(board.isConsistent());
    // Every position of the game is in the history.
    Board replay;
    for (const char* m : {"e2e4", "e7e5", "g1f3"}) {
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

TEST(ApplyMoves, PlaysUncheckedMoves) {
    // Legality is not checked: a knight may jump like a rook.
    Board board;
    board.applyMoves("b1b5");
    EXPECT_EQ(board.squares[square("b5")], WHITE_KNIGHT);
    EXPECT_TRUE(board.isConsistent());
}

constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2";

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
    board.playMoves(GetParam().moves);
    EXPECT_EQ(board.toFen(), GetParam().after);
    EXPECT_TRUE(board.isConsistent());
}

INSTANTIATE_TEST_SUITE_P(
    MoveText, PlayMoves,
    testing::Values(
        PlayCase{"WhitePromotesToQueen", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8q", "4Q3/8/8/8/8/8/8/k6K b - - 0 2"},
        PlayCase{"WhitePromotesToRook", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8r", "4R3/8/8/8/8/8/8/k6K b - - 0 2"},
        PlayCase{"WhitePromotesToBishop", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8b", "4B3/8/8/8/8/8/8/k6K b - - 0 2"},
        PlayCase{"BlackPromotesToKnight", "k6K/8/8/8/8/8/4p3/8 b - - 0 1", "e2e1n", "k6K/8/8/8/8/8/8/4n3 w - - 0 2"},
        PlayCase{"UnknownLetterDoesNotPromote", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8x",
                 "4P3/8/8/8/8/8/8/k6K b - - 0 2"},
        PlayCase{"UppercaseLetterDoesNotPromote", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8Q",
                 "4P3/8/8/8/8/8/8/k6K b - - 0 2"},
        // The letter counts only for a pawn reaching its last rank.
        PlayCase{"LetterOnAKnightIsIgnored", START_FEN.data(), "g1f3q",
                 "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 2"},
        PlayCase{"LetterOnAKingIsIgnored", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2q", "4k3/8/8/8/8/8/4K3/8 b - - 1 2"},
        PlayCase{"LetterOnAPawnShortOfTheLastRankIsIgnored", START_FEN.data(), "e2e4q", AFTER_E4},
        PlayCase{"LetterOnAPawnGoingBackwardsIsIgnored", "8/4p3/8/8/8/8/8/k6K b - - 0 1", "e7e8q",
                 "4p3/8/8/8/8/8/8/k6K w - - 0 2"},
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

// A token that could not have been meant for the position ends the list; the
// moves before it stay played and none after it is.
struct BadTokenCase {
    const char* name;
    const char* moves;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const BadTokenCase& c) { return out << '"' << c.moves << '"'; }

class MalformedToken : public testing::TestWithParam<BadTokenCase> {};

TEST_P(MalformedToken, EndsTheList) {
    Board board;
    board.applyMoves(GetParam().moves);
    EXPECT_EQ(board.toFen(), GetParam().after);
    EXPECT_TRUE(board.isConsistent());
}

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
                    BadTokenCase{"BlackTakesTheKing", "f2f3 e7e5 g2g4 d8h4 a2a3 h4e1",
                                 "rnb1kbnr/pppp1ppp/8/4p3/6Pq/P4P2/1PPPP2P/RNBQKBNR b KQkq - 0 6"},
                    BadTokenCase{"LeadingBlank", " e2e4", START_FEN.data()},
                    BadTokenCase{"FirstTokenBad", "e2 e2e4", START_FEN.data()}),
    [](const testing::TestParamInfo<BadTokenCase>& entry) { return std::string(entry.param.name); });

} // namespace
