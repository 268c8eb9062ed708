// Several lines ("MultiPV") through the real binary: the strong search shows
// K lines an iteration, best first, each with its own first move, score and
// pv, and answers the first; the plain search, and K = 1, show one line as
// they always did.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::Search;

const char* const KIWIPETE = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// White mates in two, with 1. Kc7 or 1. Kb6; every other move mates later or not at all.
const char* const MATE_IN_TWO = "position fen k7/8/2K5/8/8/8/8/7R w - - 0 1";
const char* const QUEEN_AGAINST_KING = "position fen 8/8/8/3k4/8/8/8/4K1Q1 w - - 0 1";

const std::regex MULTI_LINE("info depth ([0-9]+) seldepth [0-9]+ multipv ([0-9]+) score (cp|mate) (-?[0-9]+)"
                            "( lowerbound| upperbound)? nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ time [0-9]+ pv( .*)?");

struct Shown {
    int depth;
    int line;
    bool mate;
    int value;
    bool bound;
    std::vector<std::string> pv;
    std::string text;
};

std::vector<Shown> shownLines(const std::vector<std::string>& lines) {
    std::vector<Shown> found;
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, MULTI_LINE))
            found.push_back(Shown{std::stoi(m[1]), std::stoi(m[2]), m[3] == "mate", std::stoi(m[4]), m[5].matched,
                                  legal::pvOf(line), line});
    return found;
}

// A score as a number that orders them: a nearer mate above a farther one,
// every mate above every centipawn score.
long long rank(const Shown& s) {
    if (!s.mate) return s.value;
    return s.value > 0 ? 1'000'000 - s.value : -1'000'000 - s.value;
}

// The exact lines of each completed iteration, line 1 first.
std::vector<std::vector<Shown>> iterationSets(const std::vector<Shown>& shown) {
    std::vector<std::vector<Shown>> sets;
    for (const Shown& s : shown) {
        if (s.bound) continue;
        if (s.line == 1) sets.emplace_back();
        if (!sets.empty()) sets.back().push_back(s);
    }
    return sets;
}

class MultiPvTest : public session::SearchSession {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        send("setoption name Search value Strong");
    }

    // Every completed iteration shows `count` lines numbered 1..count, with
    // different first moves, legal pvs and scores best first; the answer is
    // the first line of the last iteration that showed line 1.
    void expectLineSets(const std::string& position, const Search& s, std::size_t count) {
        ASSERT_FALSE(s.best.empty()) << "no bestmove";
        const auto board = legal::positionFromCommand(position);
        ASSERT_TRUE(board.has_value());
        const std::vector<Shown> shown = shownLines(s.lines);
        ASSERT_FALSE(shown.empty()) << "no multipv line";
        const std::vector<std::vector<Shown>> sets = iterationSets(shown);
        // A stop may end the search between line 1 and the last line.
        for (std::size_t i = 0; i + 1 < sets.size(); ++i) {
            const std::vector<Shown>& set = sets[i];
            SCOPED_TRACE(set.front().text);
            ASSERT_EQ(set.size(), count);
            std::set<std::string> firstMoves;
            for (std::size_t k = 0; k < set.size(); ++k) {
                EXPECT_EQ(set[k].line, static_cast<int>(k + 1)) << set[k].text;
                EXPECT_EQ(set[k].depth, set.front().depth) << set[k].text;
                ASSERT_FALSE(set[k].pv.empty()) << set[k].text;
                EXPECT_EQ(legal::legalPrefix(*board, set[k].pv), set[k].pv.size()) << set[k].text;
                firstMoves.insert(set[k].pv.front());
                if (k > 0) {
                    EXPECT_LE(rank(set[k]), rank(set[k - 1])) << set[k].text;
                }
            }
            EXPECT_EQ(firstMoves.size(), count);
        }
        EXPECT_EQ(sets.back().front().pv.front(), s.best) << sets.back().front().text;
        for (const std::string& line : s.lines)
            if (line.starts_with("info depth ") && line.find(" score ") != std::string::npos) {
                EXPECT_NE(line.find(" multipv "), std::string::npos) << "a line without its number: " << line;
            }
    }

    std::vector<std::string> firstMovesOfLastSet(const Search& s) {
        std::vector<std::string> moves;
        const auto sets = iterationSets(shownLines(s.lines));
        if (sets.empty()) return moves;
        for (const Shown& line : sets.back()) moves.push_back(line.pv.front());
        std::sort(moves.begin(), moves.end());
        return moves;
    }
};

TEST_F(MultiPvTest, FourLinesEachIterationBestFirst) {
    struct Case {
        const char* position;
        int depth;
    };
    send("setoption name MultiPV value 4");
    for (const Case& c : {Case{"position startpos", 12}, Case{KIWIPETE, 8}}) {
        SCOPED_TRACE(c.position);
        send("ucinewgame");
        const Search s = run(c.position, "go depth " + std::to_string(c.depth));
        expectLineSets(c.position, s, 4);
        EXPECT_EQ(iterationSets(shownLines(s.lines)).back().front().depth, c.depth);
    }
}

// More lines than moves shows every move; "searchmoves" bounds them as the
// legal moves do.
TEST_F(MultiPvTest, MoreLinesThanMovesShowsEveryMove) {
    const auto board = legal::positionFromCommand(QUEEN_AGAINST_KING);
    ASSERT_TRUE(board.has_value());
    std::vector<std::string> legalMoves = legal::moves(*board);
    std::sort(legalMoves.begin(), legalMoves.end());

    send("setoption name MultiPV value 300");
    Search s = run(QUEEN_AGAINST_KING, "go depth 4");
    expectLineSets(QUEEN_AGAINST_KING, s, legalMoves.size());
    EXPECT_EQ(firstMovesOfLastSet(s), legalMoves);

    send("setoption name MultiPV value 5");
    s = run("position startpos", "go searchmoves h2h3 a2a3 e2e4 depth 6");
    expectLineSets("position startpos", s, 3);
    EXPECT_EQ(firstMovesOfLastSet(s), (std::vector<std::string>{"a2a3", "e2e4", "h2h3"}));
}

TEST_F(MultiPvTest, MateShowsInTheFirstLine) {
    send("setoption name MultiPV value 3");
    const Search s = run(MATE_IN_TWO, "go depth 6");
    expectLineSets(MATE_IN_TWO, s, 3);
    const Shown first = iterationSets(shownLines(s.lines)).back().front();
    EXPECT_TRUE(first.mate && first.value == 2) << first.text;
    EXPECT_TRUE(s.best == "c6c7" || s.best == "c6b6") << s.best;
}

// An infinite search stopped at any moment, often between its lines, answers
// the move of the last line 1 it showed, after the lines it completed.
TEST_F(MultiPvTest, StopAnswersTheFirstLine) {
    send("setoption name MultiPV value 3");
    send(KIWIPETE);
    for (const auto pause : {0ms, 30ms, 70ms, 150ms, 400ms}) {
        SCOPED_TRACE(pause.count());
        send("go infinite");
        const auto started = engine.readUntil(
            [](const std::string& line) { return line.find(" multipv 3 ") != std::string::npos; },
            session::SEARCH_DEADLINE);
        ASSERT_TRUE(started.found) << "no third line";
        std::this_thread::sleep_for(pause);
        send("stop");
        Search s = untilBestmove(2s);
        s.lines.insert(s.lines.begin(), started.lines.begin(), started.lines.end());
        expectLineSets(KIWIPETE, s, 3);
    }
}

// The plain search, and one line, print what they print without the option.
TEST_F(MultiPvTest, OneLineAndThePlainSearchKeepTheirOutput) {
    struct Case {
        const char* search;
        const char* multiPv;
    };
    const Case cases[] = {{"Simple", "4"}, {"Strong", "1"}};
    // Times and speeds differ from run to run; the rest is the search's own.
    // The lines without what depends on the clock: time, speed, and the
    // plain search's "currmove" lines, written once it has run a second.
    const auto untimed = [](const Search& s) {
        std::vector<std::string> lines;
        for (const std::string& line : s.lines)
            if (!line.starts_with("info currmove "))
                lines.push_back(std::regex_replace(line, std::regex(" (time|nps) [0-9]+"), ""));
        return lines;
    };
    // One thread, so that the same search gives the same nodes.
    send("setoption name Threads value 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " with MultiPV " + c.multiPv);
        send(std::string("setoption name Search value ") + c.search);
        send("setoption name MultiPV value 1");
        send("ucinewgame");
        const Search before = run(KIWIPETE, "go depth 4");
        send("setoption name MultiPV value 4");
        send(std::string("setoption name MultiPV value ") + c.multiPv);
        send("ucinewgame");
        const Search after = run(KIWIPETE, "go depth 4");
        EXPECT_EQ(untimed(after), untimed(before));
        for (const std::string& line : after.lines) EXPECT_EQ(line.find("multipv"), std::string::npos) << line;
    }
}

} // namespace
