// Several lines ("MultiPV") through the real binary, read as a client reads
// them: it keeps each line by its number and shows the latest of each. So
// every report of the strong search is a whole set, lines 1 to K (or to the
// number of moves) in order, each with its own first move, best first, and
// line 1 of the last set names the answer, however the search ended; the
// plain search, and K = 1, show one line as they always did.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// The line number is there exactly when several lines were asked for.
const std::regex SCORE_LINE("info depth ([0-9]+) seldepth [0-9]+( multipv ([0-9]+))? score (cp|mate) (-?[0-9]+)"
                            "( lowerbound| upperbound)? nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ time [0-9]+ pv( .*)?");

struct Shown {
    int depth;
    int line; // 1 without a number
    bool numbered;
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
        if (std::regex_match(line, m, SCORE_LINE))
            found.push_back(Shown{std::stoi(m[1]), m[3].matched ? std::stoi(m[3]) : 1, m[2].matched, m[4] == "mate",
                                  std::stoi(m[5]), m[6].matched, legal::pvOf(line), line});
    return found;
}

// A score as a number that orders them: a nearer mate above a farther one,
// every mate above every centipawn score.
long long rank(const Shown& s) {
    if (!s.mate) return s.value;
    return s.value > 0 ? 1'000'000 - s.value : -1'000'000 - s.value;
}

bool sameLine(const Shown& a, const Shown& b) {
    return a.depth == b.depth && a.mate == b.mate && a.value == b.value && a.bound == b.bound && a.pv == b.pv;
}

// The reports of a search: the score lines, cut into groups that each start
// at line 1.
std::vector<std::vector<Shown>> reports(const std::vector<Shown>& shown) {
    std::vector<std::vector<Shown>> sets;
    for (const Shown& s : shown) {
        if (s.line == 1 || sets.empty()) sets.emplace_back();
        sets.back().push_back(s);
    }
    return sets;
}

class MultiPvTest : public session::SearchSession {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        send("setoption name Search value Strong");
    }

    // What a client shows of the search, after every report and at the
    // answer. Each report holds lines 1 to `count` in order, numbered when
    // several lines were asked for (`numbered`), with different first moves
    // and legal pvs. Within a report the depth never rises, and lines of one
    // depth that are not bounds are best first. A line shallower than the
    // report's first is one the search has not reached again: it is, score
    // and pv, a line of the last report whose lines were all of its depth.
    // The last report has no bound, and its line 1 names the answer. Returns
    // the last report.
    std::vector<Shown> expectLineSets(const std::string& position, const Search& s, std::size_t count,
                                      bool numbered = true) {
        EXPECT_FALSE(s.best.empty()) << "no bestmove";
        const auto board = legal::positionFromCommand(position);
        EXPECT_TRUE(board.has_value());
        const std::vector<std::vector<Shown>> sets = reports(shownLines(s.lines));
        EXPECT_FALSE(sets.empty()) << "no score line";
        if (!board || sets.empty()) return {};
        for (const std::string& line : s.lines)
            if (line.starts_with("info depth ") && line.find(" score ") != std::string::npos) {
                EXPECT_EQ(line.find(" multipv ") != std::string::npos, numbered) << line;
            }
        // The last report whose lines were all of one depth, by depth.
        std::map<int, std::vector<Shown>> wholeIterations;
        for (const std::vector<Shown>& set : sets) {
            SCOPED_TRACE(set.front().text);
            EXPECT_EQ(set.size(), count);
            std::set<std::string> firstMoves;
            bool oneDepth = true;
            for (std::size_t k = 0; k < set.size(); ++k) {
                const Shown& line = set[k];
                EXPECT_EQ(line.line, static_cast<int>(k + 1)) << line.text;
                EXPECT_FALSE(line.pv.empty()) << line.text;
                if (line.pv.empty()) continue;
                EXPECT_EQ(legal::legalPrefix(*board, line.pv), line.pv.size()) << line.text;
                EXPECT_TRUE(firstMoves.insert(line.pv.front()).second) << "a first move twice: " << line.text;
                if (k == 0) continue;
                const Shown& above = set[k - 1];
                EXPECT_LE(line.depth, above.depth) << line.text;
                if (line.depth == above.depth && !line.bound && !above.bound) {
                    EXPECT_LE(rank(line), rank(above)) << line.text;
                }
                oneDepth = oneDepth && line.depth == set.front().depth;
                if (line.depth < set.front().depth) {
                    const auto last = wholeIterations.find(line.depth);
                    EXPECT_TRUE(last != wholeIterations.end() &&
                                std::any_of(last->second.begin(), last->second.end(),
                                            [&](const Shown& was) { return sameLine(was, line); }))
                        << "not as the depth showed it: " << line.text;
                }
            }
            if (oneDepth) wholeIterations[set.front().depth] = set;
        }
        const std::vector<Shown>& last = sets.back();
        for (const Shown& line : last) EXPECT_FALSE(line.bound) << "a bound in the last report: " << line.text;
        EXPECT_TRUE(!last.front().pv.empty() && last.front().pv.front() == s.best) << last.front().text;
        return last;
    }

    static std::vector<std::string> firstMoves(const std::vector<Shown>& set) {
        std::vector<std::string> moves;
        for (const Shown& line : set)
            if (!line.pv.empty()) moves.push_back(line.pv.front());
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
        const std::vector<Shown> last = expectLineSets(c.position, s, 4);
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.front().depth, c.depth);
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
    EXPECT_EQ(firstMoves(expectLineSets(QUEEN_AGAINST_KING, s, legalMoves.size())), legalMoves);

    send("setoption name MultiPV value 5");
    s = run("position startpos", "go searchmoves h2h3 a2a3 e2e4 depth 6");
    EXPECT_EQ(firstMoves(expectLineSets("position startpos", s, 3)),
              (std::vector<std::string>{"a2a3", "e2e4", "h2h3"}));
}

TEST_F(MultiPvTest, MateShowsInTheFirstLine) {
    send("setoption name MultiPV value 3");
    const Search s = run(MATE_IN_TWO, "go depth 6");
    const std::vector<Shown> last = expectLineSets(MATE_IN_TWO, s, 3);
    ASSERT_FALSE(last.empty());
    const Shown& first = last.front();
    EXPECT_TRUE(first.mate && first.value == 2) << first.text;
    EXPECT_TRUE(s.best == "c6c7" || s.best == "c6b6") << s.best;
}

// Every way a search ends, with 1, 3, 10 and more lines than moves: node
// limits and stops that cut an iteration between its lines or inside one,
// times long enough for the reports a long search writes in the middle of an
// iteration (a new line 1, a bound), and a stop during the first iteration.
TEST_F(MultiPvTest, EveryReportIsAWholeSetHoweverTheSearchEnds) {
    struct Stop {
        const char* go;
        std::chrono::milliseconds pause; // for "go infinite": the wait before "stop"
    };
    const Stop stops[] = {{"go nodes 3000", 0ms},    {"go nodes 50000", 0ms}, {"go nodes 400000", 0ms},
                          {"go movetime 200", 0ms},  {"go movetime 1300", 0ms}, {"go infinite", 0ms},
                          {"go infinite", 100ms}};
    const auto board = legal::positionFromCommand(KIWIPETE);
    ASSERT_TRUE(board.has_value());
    const std::size_t moves = legal::moves(*board).size();
    // One thread: a node limit then ends the same search on any machine, and
    // some of those end in the middle of an iteration.
    send("setoption name Threads value 1");
    int cutIterations = 0;
    for (const int count : {1, 3, 10, 300}) {
        send("setoption name MultiPV value " + std::to_string(count));
        for (const Stop& stop : stops) {
            SCOPED_TRACE(std::to_string(count) + " lines, " + stop.go + " " + std::to_string(stop.pause.count()));
            send("ucinewgame");
            send(KIWIPETE);
            send(stop.go);
            if (std::string(stop.go) == "go infinite") {
                std::this_thread::sleep_for(stop.pause);
                send("stop");
            }
            const Search s = untilBestmove();
            const std::vector<Shown> last =
                expectLineSets(KIWIPETE, s, std::min<std::size_t>(count, moves), count > 1);
            cutIterations += !last.empty() && last.back().depth < last.front().depth;
        }
    }
    EXPECT_GT(cutIterations, 0) << "no search ended in the middle of an iteration";
}

// A game over at the root and a single legal move write their line as every
// other line is written: numbered when several lines were asked for.
TEST_F(MultiPvTest, GameOverAndOneMoveNumberTheirLine) {
    struct Case {
        const char* position;
        const char* score;
    };
    const Case cases[] = {
        {"position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "score mate 0"}, // mated
        {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "score cp 0"},   // stalemate
        {"position fen 7k/8/8/8/8/8/8/R5RK b - - 0 1", "score "},        // Kh7 only
    };
    for (const Case& c : cases) {
        for (const int count : {1, 3}) {
            SCOPED_TRACE(std::string(c.position) + ", " + std::to_string(count) + " lines");
            send("setoption name MultiPV value " + std::to_string(count));
            const Search s = run(c.position, "go depth 3");
            const std::string line = session::lastDepthLine(s.lines);
            EXPECT_NE(line.find(c.score), std::string::npos) << line;
            EXPECT_EQ(line.find(" multipv 1 ") != std::string::npos, count > 1) << line;
        }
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
