// Playing at a chosen strength ("UCI_LimitStrength", "UCI_Elo") through the
// real binary: the options are advertised, a limited search answers a legal,
// scored move inside the clock at every level and varies its moves, and
// without the check the output is the one the engine always wrote.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::Search;

const char* const KIWIPETE = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The answer is legal, and the last score line before it shows it first in
// its pv: line 1 of the lines a limited search shows.
void expectLimitedAnswer(const std::string& position, const Search& s) {
    static const std::regex SCORE_LINE("info depth [0-9]+ seldepth [0-9]+( multipv 1)? score (cp|mate) -?[0-9]+ "
                                       "nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ time [0-9]+ pv .*");
    const auto board = legal::positionFromCommand(position);
    ASSERT_TRUE(board.has_value()) << position;
    EXPECT_TRUE(legal::isLegal(*board, s.best)) << s.best;
    std::string last;
    for (const std::string& line : s.lines)
        if (std::regex_match(line, SCORE_LINE)) last = line;
    ASSERT_FALSE(last.empty()) << "no score line before the answer";
    const std::vector<std::string> pv = legal::pvOf(last);
    ASSERT_FALSE(pv.empty()) << last;
    EXPECT_EQ(pv.front(), s.best) << last;
    EXPECT_EQ(legal::legalPrefix(*board, pv), pv.size()) << last;
}

class StrengthLimitTest : public session::SearchSession {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        send("setoption name Threads value 1");
        send("setoption name Search value Strong");
    }
};

TEST_F(StrengthLimitTest, OptionsAreAdvertised) {
    send("uci");
    const auto found = engine.readUntil([](const std::string& line) { return line == "uciok"; }, 5s);
    ASSERT_TRUE(found.found) << "no uciok";
    std::set<std::string> lines(found.lines.begin(), found.lines.end());
    EXPECT_TRUE(lines.contains("option name UCI_LimitStrength type check default false"));
    EXPECT_TRUE(lines.contains("option name UCI_Elo type spin default 1500 min 1350 max 2850"));
}

// Short clocks at the ends of the range and between them: a legal move that
// a score line names, well inside the clock; a level outside the range is
// its nearest end.
TEST_F(StrengthLimitTest, LimitedSearchAnswersInsideTheClock) {
    send("setoption name UCI_LimitStrength value true");
    for (const char* elo : {"1350", "2000", "2400", "100", "9999"}) {
        for (const char* position : {"position startpos", KIWIPETE}) {
            SCOPED_TRACE(std::string(elo) + " " + position);
            send(std::string("setoption name UCI_Elo value ") + elo);
            const Search s = run(position, "go wtime 300 btime 300 winc 10 binc 10");
            EXPECT_LT(s.took, 300ms);
            expectLimitedAnswer(position, s);
        }
    }
}

// At the lowest level the same position does not always get the same move.
TEST_F(StrengthLimitTest, TheLowestLevelVariesItsMoves) {
    send("setoption name UCI_LimitStrength value true");
    send("setoption name UCI_Elo value 1350");
    std::set<std::string> answers;
    for (int i = 0; i < 20; ++i) {
        send("ucinewgame");
        const Search s = run("position startpos", "go movetime 200");
        expectLimitedAnswer("position startpos", s);
        answers.insert(s.best);
    }
    EXPECT_GE(answers.size(), 2u);
}

// Without the check, or with the plain search, the output is that of an
// engine that never saw the options.
TEST_F(StrengthLimitTest, WithoutTheCheckNothingChanges) {
    const auto untimed = [](const Search& s) {
        std::vector<std::string> lines;
        for (const std::string& line : s.lines)
            if (!line.starts_with("info currmove "))
                lines.push_back(std::regex_replace(line, std::regex(" (time|nps) [0-9]+"), ""));
        return lines;
    };
    struct Case {
        const char* search;
        const char* limit;
    };
    for (const Case& c : {Case{"Strong", "false"}, Case{"Simple", "true"}}) {
        SCOPED_TRACE(std::string(c.search) + " with UCI_LimitStrength " + c.limit);
        send(std::string("setoption name Search value ") + c.search);
        send("setoption name UCI_LimitStrength value false");
        send("ucinewgame");
        const Search before = run(KIWIPETE, "go depth 4");
        send("setoption name UCI_Elo value 1400");
        send("setoption name UCI_LimitStrength value true");
        send(std::string("setoption name UCI_LimitStrength value ") + c.limit);
        send("ucinewgame");
        const Search after = run(KIWIPETE, "go depth 4");
        EXPECT_EQ(untimed(after), untimed(before));
    }
}

} // namespace
