// Endings the strong search must judge right through the real binary: the
// score of its deepest exact iteration on material that cannot win and on
// its near misses.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "search_session.h"

namespace {

// "info depth D seldepth S score cp X nodes ...", no bound after the score.
const std::regex EXACT_SCORE("info depth ([0-9]+) seldepth [0-9]+ score cp (-?[0-9]+) nodes .*");

struct EndingCase {
    const char* name;
    const char* fen;
    int lowest; // the score at depth 16, from the side to move's point of view
    int highest;
};

const EndingCase endingCases[] = {
    // Two bishops on light squares cannot mate.
    {"SameColouredBishops", "8/8/8/4k3/8/8/8/KB1B4 w - - 0 1", 0, 0},
    // The h-pawn promotes on a dark square the light bishop never guards,
    // and the king holds that corner.
    {"WrongBishopRookPawn", "7k/8/8/8/8/8/7P/KB6 w - - 0 1", 0, 0},
    // The dark bishop drives the king from h8: a win.
    {"RightBishopRookPawn", "7k/8/8/8/8/8/7P/K1B5 w - - 0 1", 400, 2000},
};

class StrongEndgameTest : public session::SearchSession, public testing::WithParamInterface<EndingCase> {};

TEST_P(StrongEndgameTest, DeepScoreKnowsTheEnding) {
    const EndingCase& c = GetParam();
    send("setoption name Search value Strong");
    const session::Search s = run(std::string("position fen ") + c.fen, "go depth 16");
    ASSERT_FALSE(s.best.empty()) << "no bestmove";
    std::optional<int> score;
    std::smatch m;
    for (const std::string& line : s.lines)
        if (std::regex_match(line, m, EXACT_SCORE) && m[1] == "16") score = std::stoi(m[2]);
    ASSERT_TRUE(score.has_value()) << "no exact score at depth 16";
    EXPECT_GE(*score, c.lowest);
    EXPECT_LE(*score, c.highest);
}

INSTANTIATE_TEST_SUITE_P(StrongSearch, StrongEndgameTest, testing::ValuesIn(endingCases),
                         [](const testing::TestParamInfo<EndingCase>& param) { return std::string(param.param.name); });

} // namespace
