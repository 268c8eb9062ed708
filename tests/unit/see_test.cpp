#include <gtest/gtest.h>

#include <string>

#include "search/strong/see.h"
#include "test_support.h"

namespace {

struct ExchangeCase {
    const char* name;
    const char* fen;
    const char* move;
    std::int32_t expected;
};

// Values: pawn 100, knight 320, bishop 330, rook 500, queen 900, king 20000.
const ExchangeCase exchangeCases[] = {
    {"UndefendedPawn", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},
    {"PawnForPawn", "4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},
    {"KnightForDefendedPawn", "4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -220},
    {"QueenForDefendedPawn", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -800},
    // The rook behind the first joins once the first has left the file.
    {"XRayRookWinsTheExchange", "3rk3/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 500},
    // Four rooks on the file: after the bishop and a rook each, White stops.
    {"XRayDefendersOutnumber", "3rk3/3r4/8/3b4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 330 - 500},
    {"RecaptureWithoutAnAnswer", "4k3/8/8/3n4/4q3/5B2/8/K7 w - - 0 1", "f3d5", 320 - 330},
    // The queen would retake and lose itself to the pawn, so Black stops.
    {"DefenderStopsInTime", "4k3/8/8/3n4/2P1q3/5B2/8/K7 w - - 0 1", "f3d5", 320},
    {"EnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    {"QuietPromotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 800},
    {"PromotionTakenBack", "r3k3/1P6/1n6/8/8/8/8/4K3 w - - 0 1", "b7a8q", 500 + 800 - 900},
    {"QuietMoveIntoAPawnsReach", "4k3/8/8/2p5/8/8/8/3RK3 w - - 0 1", "d1d4", -500},
    {"KingTakesADefendedPawn", "4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "e1d2", 100 - 20000},
    {"BlackTakesToo", "4k3/8/8/3q4/4P3/8/8/4K3 b - - 0 1", "d5e4", 100},
};

class ExchangeTest : public testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangeTest, GivesTheMaterialTheExchangeWins) {
    const ExchangeCase& c = GetParam();
    const Board board = test::fromFen(c.fen);
    const Move move = test::move(board, c.move);
    EXPECT_EQ(staticExchange(board, move), c.expected) << c.fen << " " << c.move;
    EXPECT_TRUE(exchangeAtLeast(board, move, c.expected));
    EXPECT_FALSE(exchangeAtLeast(board, move, c.expected + 1));
}

INSTANTIATE_TEST_SUITE_P(StaticExchange, ExchangeTest, testing::ValuesIn(exchangeCases),
                         [](const testing::TestParamInfo<ExchangeCase>& param) { return std::string(param.param.name); });

} // namespace
