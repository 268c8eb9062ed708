// The search as an interface sees it: every form of "go", the output lines,
// stopping, commands that arrive during a search, the "position" forms and
// the engine's own "test" command.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"
#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::depthLines;
using session::isDepthLine;
using session::isBestmove;
using session::Iteration;
using session::iterationOf;
using session::iterationsOf;
using session::Search;
using session::SEARCH_DEADLINE;

// "test" makes 83 million moves: seconds in a release build, about five
// minutes under the address and undefined-behaviour sanitizers.
constexpr EngineProcess::Timeout TEST_COMMAND_DEADLINE = 600s;

// Black mates with Qh4.
const std::string FOOLS_MATE = "position startpos moves f2f3 e7e5 g2g4";
// Kxg2 is White's only legal move.
const std::string ONE_LEGAL_MOVE = "position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1";
// The queen on g7, guarded by her king on g6, gives check and covers every flight square, so Black
// is mated.
const std::string CHECKMATED = "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";
// With the queen on f7 Black is not in check, but g8, g7 and h7 are all covered, so there is no
// move and no mate.
const std::string STALEMATED = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
const std::string KIWIPETE = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Admits neither a sign nor a leading zero, so "-1" and "007" both fail to match. The parentheses
// matter: each use adds one capture group to the expression around it.
const std::string NUMBER = "(0|[1-9][0-9]*)";
const std::string MOVE = "[a-h][1-8][a-h][1-8][qrbn]?";
// The groups are numbered by position: 1 nodes, 2 time, 3 nps, 4 hashfull. The format test reads
// them by these numbers, so reordering the expression means changing the indices there too.
const std::regex NODES_LINE("info nodes " + NUMBER + " time " + NUMBER + " nps " + NUMBER + " hashfull " + NUMBER);
const std::regex CURRMOVE_LINE("info currmove " + MOVE + " currmovenumber [1-9][0-9]*");

int iterations(const std::vector<std::string>& lines) { return depthLines(lines); }

// Compares whole lines, so a longer line that merely contains the wanted text does not count.
bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines)
        if (line == wanted) return true;
    return false;
}

bool anyBestmove(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (isBestmove(line)) return true;
    return false;
}

// A line of no known form is recorded as a failure and the start position stands in for it. That
// spares callers a check of the optional, and the test still ends as failed.
Board positionOf(const std::string& line) {
    const auto board = legal::positionFromCommand(line);
    EXPECT_TRUE(board.has_value()) << line;
    return board.value_or(Board());
}

class SearchProtocolTest : public session::SearchSession {
protected:
    // Waits until the search has written its first iteration.
    void awaitFirstIteration() {
        // An iteration writes three lines and "info nodes" is the last of them, so the first
        // iteration is complete once it is seen. The lines read here are used up: a later
        // untilBestmove() no longer returns them.
        auto read = engine.readUntil("info nodes ", SEARCH_DEADLINE);
        // A fatal assertion leaves just this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on against a search
        // that wrote nothing.
        ASSERT_TRUE(read.found) << "the search wrote no iteration";
        // A bestmove this early means the search ended by itself, and whatever the test then does
        // "during" the search would prove nothing.
        ASSERT_FALSE(anyBestmove(read.lines));
    }

    // Takes the full "position" line rather than a board, and reads it with the test side's own
    // parser. A missing answer fails here as well, since an empty text is no legal move.
    void expectLegal(const std::string& position, const std::string& move) {
        EXPECT_TRUE(legal::isLegal(positionOf(position), move)) << move << " after " << position;
    }
};

TEST_F(SearchProtocolTest, EachGoFormRunsItsIterations) {
    struct Case {
        const char* go;
        int iterations;
    };
    // The expected counts are exact. None of these forms gives White a clock or a move time, so
    // the number of iterations does not depend on the speed of the machine.
    const Case cases[] = {
        {"go", 1},
        {"go depth 3", 3},
        {"go movestogo 5", 5},
        {"go searchmoves e2e4", 5},
        {"go searchmoves e2e4 d2d4", 5},
        {"go mate 1", 4}, // no mate in one, so every iteration up to 4
        {"go btime 1000 binc 10", 1}, // no "wtime": a plain "go"
        // A depth below 1 still searches one iteration, and ends.
        {"go depth 0", 1},
        {"go depth -1", 1},
        {"go depth x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        const Search s = run("position startpos", c.go);
        EXPECT_EQ(iterations(s.lines), c.iterations);
        // Counts up with the depth lines, so a skipped, repeated or misordered depth fails: after
        // "info depth 1" the next one has to read "info depth 2".
        int depth = 0;
        for (const std::string& line : s.lines) {
            if (isDepthLine(line)) {
                EXPECT_EQ(line, "info depth " + std::to_string(++depth));
            }
        }
        expectLegal("position startpos", s.best);
    }
}

TEST_F(SearchProtocolTest, TimedSearchesEndByThemselves) {
    for (const char* goLine : {"go movetime 300", "go wtime 60000 btime 60000", "go movetime 200 depth 2",
                           "go wtime 3000 btime 3000 winc 100 binc 100 movestogo 10"}) {
        SCOPED_TRACE(goLine);
        const Search s = run("position startpos moves e2e4", goLine);
        // How deep a timed search gets depends on the machine, so the one thing required of the
        // count is that an iteration was finished.
        EXPECT_GE(iterations(s.lines), 1);
        expectLegal("position startpos moves e2e4", s.best);
    }
}

TEST_F(SearchProtocolTest, IterationLinesHaveTheirFormats) {
    const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4";
    // The first element is spelled as a std::string because the elements of a braced list in a
    // range-for must share one type; a bare literal beside the two strings would not compile.
    for (const std::string& position : {std::string("position startpos"), italian, FOOLS_MATE}) {
        SCOPED_TRACE(position);
        const Search s = run(position, "go depth 3");
        // Has to be fatal: the next line takes end() - 1, which is undefined for an empty vector.
        ASSERT_FALSE(s.lines.empty());
        // Leaves out the last line, the bestmove, so that just the search's own output is checked
        // below.
        std::vector<std::string> info(s.lines.begin(), s.lines.end() - 1);
        // A slow build may pass a second of searching and announce its root
        // moves; they are legal and numbered from 1 in each iteration.
        int number = 0;
        for (const std::string& line : info) {
            // Each depth line opens a new iteration, and the numbering of root moves starts over
            // with it.
            if (isDepthLine(line)) number = 0;
            if (!std::regex_match(line, CURRMOVE_LINE)) continue;
            // Split at blanks, "info currmove e2e4 currmovenumber 1" has the move at index 2 and
            // its number at index 4. The match above guarantees that both exist.
            const auto words = legal::words(line);
            EXPECT_TRUE(legal::isLegal(positionOf(position), words[2])) << line;
            EXPECT_EQ(words[4], std::to_string(++number)) << line;
        }
        // Whether these lines appear depends on speed. They have been checked, so they go, and the
        // rest has a fixed length and can be read in groups of three.
        std::erase_if(info, [](const std::string& l) { return std::regex_match(l, CURRMOVE_LINE); });
        // Fatal because the loop below reads info[i + 1] and info[i + 2] without a bounds check.
        // The mating position is held to the same count: a mate found at depth 1 does not cut "go
        // depth 3" short.
        ASSERT_EQ(info.size(), 9u) << "three lines for each of three iterations";
        std::string lastPvMove;
        for (std::size_t i = 0; i < info.size(); i += 3) {
            // With three lines per iteration, i runs through 0, 3 and 6, which gives the depths 1,
            // 2 and 3.
            const std::string depth = std::to_string(i / 3 + 1);
            EXPECT_EQ(info[i], "info depth " + depth);
            const auto full = iterationOf(info[i + 1]);
            std::smatch nodes;
            ASSERT_TRUE(full.has_value()) << info[i + 1];
            ASSERT_TRUE(std::regex_match(info[i + 2], nodes, NODES_LINE)) << info[i + 2];
            EXPECT_EQ(std::to_string(full->depth), depth);
            // Groups: nodes, time, nps, hashfull.
            EXPECT_EQ(std::to_string(full->time), nodes[2]) << "time";
            EXPECT_EQ(std::to_string(full->nodes), nodes[1]) << "nodes";
            EXPECT_EQ(std::to_string(full->nps), nodes[3]) << "nps";
            // Whole-number division over milliseconds, with a time of 0 taken as 1 to avoid
            // dividing by zero: 5000 nodes in 20 ms give 250000, and 40 nodes in 0 ms give 40000.
            EXPECT_EQ(full->nps, full->nodes * 1000 / std::max<std::uint64_t>(full->time, 1));
            // The hashfull figure is in thousandths of the table, so 1000 means full.
            EXPECT_LE(std::stoi(nodes[4]), 1000);

            const auto& pv = full->pv;
            ASSERT_FALSE(pv.empty()) << info[i + 1];
            EXPECT_LE(pv.size(), i / 3 + 1) << "a pv is never longer than its depth: " << info[i + 1];
            EXPECT_EQ(legal::legalPrefix(positionOf(position), pv), pv.size()) << info[i + 1];
            // Overwritten in each round, so after the loop it holds the first move of the deepest
            // pv, the one the answer must agree with.
            lastPvMove = pv.front();
        }
        EXPECT_EQ(s.best, lastPvMove);
        expectLegal(position, s.best);
    }
}

TEST_F(SearchProtocolTest, StopEndsAnInfiniteSearch) {
    send(KIWIPETE);
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstIteration());
    send("stop");
    const Search s = untilBestmove();
    expectLegal(KIWIPETE, s.best);
    send("isready");
    // Reads exactly one line. A second bestmove would arrive ahead of "readyok" and be read in its
    // place.
    EXPECT_EQ(engine.readLine(SEARCH_DEADLINE), "readyok") << "one bestmove only";
}

TEST_F(SearchProtocolTest, StopRightAfterGoStillAnswersALegalMove) {
    // The stop may come before the search has accepted any root move.
    for (const std::string& position : {std::string("position startpos"), FOOLS_MATE, KIWIPETE}) {
        SCOPED_TRACE(position);
        send(position);
        for (const char* goLine : {"go infinite", "go depth 4", "go movetime 5000"}) {
            // Both commands go out in a single write, so the engine can find the "stop" waiting as
            // soon as it has taken the "go". Two separate sends would give the search a head
            // start.
            ASSERT_TRUE(engine.sendRaw(std::string(goLine) + "\nstop\n"));
            expectLegal(position, untilBestmove().best);
        }
    }
}

// The running search works on the position it was started with; the new one
// is for the next "go".
TEST_F(SearchProtocolTest, PositionDuringASearchIsForTheNextSearch) {
    // Black is to move here and White in the start position, so no move is legal in both. The
    // answer alone shows which board was searched.
    send(FOOLS_MATE);
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstIteration());
    send("position startpos");
    send("stop");
    expectLegal(FOOLS_MATE, untilBestmove().best);
    // Sends no "position" line of its own: the one that arrived during the previous search has to
    // be in force by now.
    expectLegal("position startpos", go("go depth 1").best);
}

TEST_F(SearchProtocolTest, IsReadyDuringASearchIsAnsweredAtOnce) {
    send("position startpos");
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstIteration());
    send("isready");
    const auto read = engine.readUntil([](const std::string& l) { return l == "readyok"; }, SEARCH_DEADLINE);
    EXPECT_TRUE(read.found);
    // Covers the lines up to and including "readyok". An engine that finished or gave up its
    // search before replying would show a bestmove among them.
    EXPECT_FALSE(anyBestmove(read.lines)) << "the search must still be running";
    send("stop");
    expectLegal("position startpos", untilBestmove().best);
}

TEST_F(SearchProtocolTest, SecondGoDuringASearchIsRefused) {
    send("position startpos");
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstIteration());
    send("go");
    const auto refused =
        engine.readUntil([](const std::string& l) { return l == "Search in progress..."; }, SEARCH_DEADLINE);
    EXPECT_TRUE(refused.found);
    EXPECT_FALSE(anyBestmove(refused.lines));
    send("stop");
    expectLegal("position startpos", untilBestmove().best);
    // The refused "go" started nothing.
    send("isready");
    const auto after = engine.readUntil([](const std::string& l) { return l == "readyok"; }, SEARCH_DEADLINE);
    EXPECT_TRUE(after.found);
    // The single line is "readyok" itself. Had the refused "go" been queued and started after the
    // stop, its output would come first.
    EXPECT_EQ(after.lines.size(), 1u) << after.lines.front();
}

TEST_F(SearchProtocolTest, GoRightAfterBestmoveIsAccepted) {
    send("position startpos moves d2d4");
    // The next "go" is sent as soon as the answer has been read, when the engine may still be
    // winding up the old search. Any gap between the two is short, so one round could easily miss
    // it.
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        send("go depth 1");
        const Search s = untilBestmove();
        EXPECT_FALSE(contains(s.lines, "Search in progress..."));
        EXPECT_EQ(iterations(s.lines), 1);
        // Without an answer there is no point in going on: the remaining rounds would each wait
        // for a bestmove again.
        if (s.best.empty()) break;
    }
}

// The clock never ends the first iteration: every move played was searched.
TEST_F(SearchProtocolTest, NoTimeStillSearchesOneIteration) {
    for (const std::string& position : {std::string("position startpos"), FOOLS_MATE, ONE_LEGAL_MOVE}) {
        // Covers a clock almost run out, a negative one and a move time of zero. In the last form
        // the time limit has to win over the depth: one iteration, not five.
        for (const char* goLine : {"go wtime 30 btime 30", "go wtime -1000 btime -1000", "go movetime 0",
                                   "go depth 5 movetime 0"}) {
            SCOPED_TRACE(position + " / " + goLine);
            const Search s = run(position, goLine);
            EXPECT_EQ(iterations(s.lines), 1);
            expectLegal(position, s.best);
        }
    }
}

// A game that is over is said at once, with no iteration, whatever the limits.
TEST_F(SearchProtocolTest, NoLegalMoveSaysHowTheGameEndedAndAnswersNone) {
    // Holds a reference, which is sound here because it is bound to constants that live as long as
    // the program.
    struct Case {
        const std::string& position;
        const char* info;
    };
    for (const Case& c : {Case{CHECKMATED, "info depth 0 score mate 0"}, Case{STALEMATED, "info depth 0 score cp 0"}}) {
        for (const char* goLine :
             {"go depth 2", "go depth 0", "go depth -1", "go", "go wtime 30 btime 30", "go movetime 100"}) {
            SCOPED_TRACE(c.position + " / " + goLine);
            const Search s = run(c.position, goLine);
            // Comparing the whole output rules out iteration lines and root move lines too, not
            // just a wrong result.
            EXPECT_EQ(s.lines, (std::vector<std::string>{c.info, "bestmove (none)"}));
        }
        SCOPED_TRACE(c.position + " / go infinite");
        // No position is sent, since the runs above left this one set. The result line has to come
        // at once, while the bestmove is held back until "stop".
        send("go infinite");
        EXPECT_EQ(engine.readLine(SEARCH_DEADLINE), c.info);
        EXPECT_FALSE(engine.readUntil(isBestmove, 500ms).found) << "an infinite search answers only after stop";
        send("stop");
        EXPECT_EQ(engine.readLine(SEARCH_DEADLINE), "bestmove (none)");
    }
}

// The score is a prefix, so "cp " asks just for a centipawn score of any size. The best move is
// nullptr where more than one answer is right, and is then not checked.
struct MateCase {
    const char* name;
    const char* position;
    const char* go;
    const char* score; // of the last iteration
    const char* best;
};

// Mates count moves, not plies: White's mate in two takes three plies (White, Black, White) and
// must read "mate 2", not "mate 3". The sign is the side to move's, so Black about to be mated
// reads "mate -1".
const MateCase mateCases[] = {
    {"MateInOne", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 3", "mate 1", "a1a8"},
    // Kc7, then Ra1 or Rb8 after the king's only move.
    {"MateInTwo", "position fen k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "go depth 5", "mate 2", "c6c7"},
    // Both of Black's moves allow Rh8.
    {"MatedInOne", "position fen k7/8/1K6/3p4/8/8/8/7R b - - 0 1", "go depth 3", "mate -1", nullptr},
    {"NoMateInSight", "position startpos", "go depth 3", "cp ", nullptr},
};

// GoogleTest finds this overload by its name when it prints a parameter. Without it the struct
// would be shown as raw bytes, pointers included, which differ from run to run.
void PrintTo(const MateCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter interface to the existing fixture. Deriving from testing::TestWithParam
// instead would bring in testing::Test a second time.
class MateScoreTest : public SearchProtocolTest, public testing::WithParamInterface<MateCase> {};

// Interfaces read mates only in moves; a mate in centipawns shows as a huge
// material edge, and a distance in plies as the wrong mate.
TEST_P(MateScoreTest, MatesArePrintedInMovesOfTheSideToMove) {
    const MateCase& c = GetParam();
    const Search s = run(c.position, c.go);
    const auto found = iterationsOf(s.lines);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found.back().score.starts_with(c.score)) << found.back().score;
    // Earlier iterations may not have seen the mate yet, so a centipawn score is allowed in them,
    // but a small one: from "cp 35" the text after the third character, "35", is compared with the
    // bound.
    for (const Iteration& it : found) {
        if (it.score.starts_with("cp ")) {
            EXPECT_LT(std::abs(std::stoi(it.score.substr(3))), 10000) << "a mate in centipawns: " << it.score;
        }
    }
    if (c.best) {
        EXPECT_EQ(s.best, c.best);
    }
}

INSTANTIATE_TEST_SUITE_P(SearchProtocol, MateScoreTest, testing::ValuesIn(mateCases),
                         [](const testing::TestParamInfo<MateCase>& testInfo) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so a case's name has to keep to them and be unique in its table.
                             return std::string(testInfo.param.name);
                         });

// Nodes and time are counted from the "go": an interface shows them as they
// come, and a figure that falls from one depth to the next reads as a fault.
TEST_F(SearchProtocolTest, NodesAndTimeAreTotalsThatNeverFall) {
    // Keeps a reference to the position, which is why the start position gets a named string
    // below: it has to outlive the loop.
    struct Case {
        const std::string& position;
        const char* go;
    };
    const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4";
    const std::string start = "position startpos";
    for (const Case& c : {Case{start, "go movetime 500"}, Case{italian, "go depth 5"},
                          Case{FOOLS_MATE, "go movetime 300"}}) {
        SCOPED_TRACE(c.position + " / " + c.go);
        const Search s = run(c.position, c.go);
        const auto found = iterationsOf(s.lines);
        // The loop compares neighbours, so with fewer than two iterations it would pass without
        // checking anything.
        ASSERT_GE(found.size(), 2u);
        for (std::size_t i = 1; i < found.size(); ++i) {
            // Strict for nodes, as a further iteration has to search something. Time may stand
            // still, because two shallow iterations can end within the same millisecond.
            EXPECT_GT(found[i].nodes, found[i - 1].nodes) << "depth " << found[i].depth;
            EXPECT_GE(found[i].time, found[i - 1].time) << "depth " << found[i].depth;
        }
        // Sets the engine's own figure against the duration measured on the test side, which
        // catches a clock started before the "go".
        EXPECT_LE(found.back().time, static_cast<std::uint64_t>(s.took.count())) << "no more time than the search took";
    }
}

// The game is drawn at the third occurrence of a position, so the search must
// score that occurrence, not the fourth, as a draw. Each history below makes
// one move repeat a position for the third time.
struct RepetitionCase {
    const char* name;
    const char* position;
    const char* repeating; // the move that repeats
    bool takesIt;
};

// In the first case the queen stands on d4 with Black to move once in the FEN and again after the
// fourth move, so a1d4 would be the third time. In the second, e8d8 likewise brings back the FEN's
// position after its return at the fourth move.
const RepetitionCase repetitionCases[] = {
    // White, a queen up, would otherwise play Qd4.
    {"WinningSideAvoidsIt", "position fen 4k3/8/8/8/3Q4/8/8/4K3 b - - 0 1 moves e8f8 d4a1 f8e8 a1d4 e8f8 d4a1 f8e8",
     "a1d4", false},
    // Black, a queen down, would otherwise play Kd7.
    {"LosingSideTakesIt", "position fen 3k4/8/8/8/8/8/8/Q3K3 w - - 0 1 moves a1a2 d8e8 a2a1 e8d8 a1a2 d8e8 a2a1",
     "e8d8", true},
};

void PrintTo(const RepetitionCase& c, std::ostream* out) { *out << c.name; }

class RepetitionTest : public SearchProtocolTest, public testing::WithParamInterface<RepetitionCase> {};

TEST_P(RepetitionTest, ThirdOccurrenceIsScoredAsTheDrawItIs) {
    const RepetitionCase& c = GetParam();
    // At depth 1 the repetition has to be recognised right at the root move; the other two forms
    // check that a deeper search does not lose it again.
    for (const char* goLine : {"go depth 1", "go depth 4", "go movetime 200"}) {
        SCOPED_TRACE(goLine);
        const Search s = run(c.position, goLine);
        expectLegal(c.position, s.best);
        if (c.takesIt) {
            EXPECT_EQ(s.best, c.repeating);
            const auto found = iterationsOf(s.lines);
            ASSERT_FALSE(found.empty());
            // A side a queen down gets an even score just by counting the repetition as a draw.
            EXPECT_EQ(found.back().score, "cp 0");
        } else {
            // The winning side has several good moves, so none is demanded; it just must not give
            // the win away by repeating.
            EXPECT_NE(s.best, c.repeating);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SearchProtocol, RepetitionTest, testing::ValuesIn(repetitionCases),
                         [](const testing::TestParamInfo<RepetitionCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(SearchProtocolTest, InfiniteSearchWithOneLegalMoveWaitsForStop) {
    send(ONE_LEGAL_MOVE);
    send("go infinite");
    // One second without an answer, though a single legal move leaves nothing to choose.
    const auto early = engine.readUntil(isBestmove, 1s);
    EXPECT_FALSE(early.found) << "an infinite search answers only when told to stop";
    send("stop");
    Search s = untilBestmove();
    // Puts the lines read during the wait back in front. Otherwise the iterations written in that
    // second would be missing from the count below.
    s.lines.insert(s.lines.begin(), early.lines.begin(), early.lines.end());
    EXPECT_EQ(s.best, "h1g2");
    // Not under the clock: the iterations go on, and show the draw it is.
    EXPECT_GT(iterations(s.lines), 1);
    const auto found = iterationsOf(s.lines);
    ASSERT_FALSE(found.empty());
    // After Kxg2 two bare kings are left, a dead draw.
    EXPECT_EQ(found.back().score, "cp 0");
}

struct Ending {
    const char* name;
    const char* line; // nullptr: end of input
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class SearchEndingTest : public SearchProtocolTest, public testing::WithParamInterface<Ending> {};

TEST_P(SearchEndingTest, RunningSearchAnswersBeforeTheEngineExits) {
    send(KIWIPETE);
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstIteration());
    // Closing the input stands for an interface that goes away without sending "quit"; the engine
    // has to treat both the same way.
    if (GetParam().line) send(GetParam().line);
    else engine.closeInput();
    // The answer is read before waiting for the exit, so an engine that leaves without giving one
    // fails here even if its exit code is 0.
    expectLegal(KIWIPETE, untilBestmove().best);
    EXPECT_EQ(engine.waitForExit(SEARCH_DEADLINE), 0);
}

INSTANTIATE_TEST_SUITE_P(SearchProtocol, SearchEndingTest,
                         testing::Values(Ending{"Quit", "quit"}, Ending{"EndOfInput", nullptr}),
                         [](const testing::TestParamInfo<Ending>& testInfo) { return std::string(testInfo.param.name); });

// The flag tells whether the command puts the start position back, which decides what the next
// search has to answer.
struct Interruption {
    const char* name;
    const char* command;
    bool resetsPosition;
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.command; }

class SearchInterruptionTest : public SearchProtocolTest, public testing::WithParamInterface<Interruption> {};

// These commands change the table or the position, so they end a running
// search first; its answer still comes, and later searches work.
TEST_P(SearchInterruptionTest, EndsTheSearchWithItsAnswer) {
    send(FOOLS_MATE);
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstIteration());
    // No "stop" is sent: the command alone has to bring out the bestmove, for the position the
    // search was started on.
    send(GetParam().command);
    expectLegal(FOOLS_MATE, untilBestmove().best);
    send("isready");
    EXPECT_EQ(engine.readLine(SEARCH_DEADLINE), "readyok");

    // Relies on the position the command left behind. Running all three iterations also shows that
    // the interruption is over and does not cut the next search short.
    const Search s = go("go depth 3");
    EXPECT_EQ(iterations(s.lines), 3);
    if (GetParam().resetsPosition) {
        expectLegal("position startpos", s.best);
    } else {
        // The mate is Black's, so it can be found just if the game position outlived the command.
        EXPECT_EQ(s.best, "d8h4");
    }
}

INSTANTIATE_TEST_SUITE_P(SearchProtocol, SearchInterruptionTest,
                         testing::Values(Interruption{"Hash", "setoption name Hash value 1", false},
                                         Interruption{"ClearHash", "setoption name Clear Hash", false},
                                         Interruption{"NewGame", "ucinewgame", true}),
                         [](const testing::TestParamInfo<Interruption>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// Each line is sent after a position that none of the answers fits, so a
// line that is ignored by mistake shows.
struct PositionCase {
    const char* name;
    const char* command;
    const char* intended; // a plain "position" line for the position it must set
    const char* answer;   // the one mate at depth 2, when there is one
};

// Two bare kings with Black to move: the possible answers are h8g8, h8g7 and h8h7, and none of
// them is legal in the other positions the table intends.
const std::string OTHER_POSITION = "position fen 7k/8/8/8/8/8/8/K7 b - - 0 1";
const char* const ROOK_MATE = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

// The c_str() pointers stay valid because the strings are constants. Those strings must remain
// above this table: objects in one source file are initialised from top to bottom, and a pointer
// taken earlier would come from a string not yet built.
const PositionCase positionCases[] = {
    {"Startpos", "position startpos", "position startpos", nullptr},
    {"StartposMovesWithNothing", "position startpos moves", "position startpos", nullptr},
    {"StartposMovesAndBlank", "position startpos moves ", "position startpos", nullptr},
    {"StartposWithMoves", "position startpos moves f2f3 e7e5 g2g4", FOOLS_MATE.c_str(), "d8h4"},
    {"RunsOfBlanks", "position  startpos   moves  f2f3   e7e5 g2g4  ", FOOLS_MATE.c_str(), "d8h4"},
    {"MalformedMoveEndsTheList", "position startpos moves f2f3 e7e5 g2g4 x d8h4", FOOLS_MATE.c_str(), "d8h4"},
    {"WrongSideEndsTheList", "position startpos moves f2f3 e7e5 g2g4 e2e4 d8h4", FOOLS_MATE.c_str(), "d8h4"},
    {"Fen", ROOK_MATE, ROOK_MATE, "a1a8"},
    {"FenMovesWithNothing", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves", ROOK_MATE, "a1a8"},
    {"FenWithMoves", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves a1b1 g8h8 b1b2 h8g8",
     "position fen 6k1/5ppp/8/8/8/8/1R6/6K1 w - - 4 3", "b2b8"},
    {"FenBlackToMove", "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
     "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},
    {"PositionAlone", "position", OTHER_POSITION.c_str(), nullptr},
    {"UnknownForm", "position foo", OTHER_POSITION.c_str(), nullptr},
    {"FenWithoutText", "position fen", OTHER_POSITION.c_str(), nullptr},
};

// The quotes make trailing blanks visible, the one difference between two of the cases.
void PrintTo(const PositionCase& c, std::ostream* out) { *out << '"' << c.command << '"'; }

class PositionFormTest : public SearchProtocolTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(PositionFormTest, SetsTheIntendedPosition) {
    const PositionCase& c = GetParam();
    send(OTHER_POSITION);
    send(c.command);
    const Search s = go("go depth 2");
    expectLegal(c.intended, s.best);
    // Compares text, as one side is a std::string. The cases whose command must be ignored intend
    // this very position, so for them an answer that fits it is right.
    if (c.intended != OTHER_POSITION) {
        EXPECT_FALSE(legal::isLegal(positionOf(OTHER_POSITION), s.best)) << "the line was ignored";
    }
    if (c.answer) {
        // Also tells where the move list ended. If "x" were skipped instead of ending the list,
        // d8h4 would be played as part of it, and the mated side would have no move to answer
        // with.
        EXPECT_EQ(s.best, c.answer);
    }
    for (const Iteration& it : iterationsOf(s.lines)) {
        EXPECT_EQ(legal::legalPrefix(positionOf(c.intended), it.pv), it.pv.size()) << it.score;
    }
}

INSTANTIATE_TEST_SUITE_P(SearchProtocol, PositionFormTest, testing::ValuesIn(positionCases),
                         [](const testing::TestParamInfo<PositionCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// The figures stay as printed text, so a change in their format shows as well as a change in
// value.
struct TimingReport {
    std::string side, keyInc, keyGen, perft, moveCounter;
};

// The same with "UCI_Chess960" on: the command's own boards are standard ones.
TEST_F(SearchProtocolTest, TestCommandReportsItsFourPositionsAndLeavesTheGameAlone) {
    for (const char* chess960 : {"false", "true"}) {
        SCOPED_TRACE(std::string("UCI_Chess960 ") + chess960);
        send(std::string("setoption name UCI_Chess960 value ") + chess960);
        send(FOOLS_MATE);
        send("test");
        int reports = 0;
        // The counter goes up just on lines that start with "NPS: ", because && skips the right
        // side otherwise. Reading thus stops at the line that closes the fourth report.
        const auto read = engine.readUntil(
            [&reports](const std::string& line) { return line.starts_with("NPS: ") && ++reports == 4; },
            TEST_COMMAND_DEADLINE);
        ASSERT_TRUE(read.found) << "four timing reports";
        EXPECT_EQ(read.lines.front(), "teste -----------------------------");

        // Within a report the figures come in this order, each line once.
        const std::vector<std::string> order = {"sideToMove: ", "Key inc:  ", "Key gen:  ", "Time: ",
                                                "Perft: ",      "MoveCounter: ", "NPS: "};
        // The last element is the report being filled. The "NPS: " line closes it by appending a
        // new one, so four reports leave five elements, and the empty fifth is dropped after the
        // loop.
        std::vector<TimingReport> found(1);
        std::size_t next = 0;
        for (const std::string& line : read.lines) {
            for (std::size_t k = 0; k < order.size(); ++k) {
                if (!line.starts_with(order[k])) continue;
                EXPECT_EQ(k, next) << line;
                // Continues from the line just seen, not from the one expected, so one misplaced
                // line does not make all the later ones fail. After "NPS: ", index 6, it wraps: (6
                // + 1) % 7 = 0.
                next = (k + 1) % order.size();
                const std::string value = line.substr(order[k].size());
                TimingReport& r = found.back();
                if (k == 0) r.side = value;
                if (k == 1) r.keyInc = value;
                if (k == 2) r.keyGen = value;
                if (k == 4) r.perft = value;
                if (k == 5) r.moveCounter = value;
                // Time and speed depend on the machine, so they are checked for their place in the
                // report and their values are not kept.
                if (k == 6) found.emplace_back();
            }
        }
        found.pop_back();
        ASSERT_EQ(found.size(), 4u);
        // The keys are left blank because they are not compared with this table. The four perft
        // figures add up to the 83 million moves that the deadline above allows for.
        const TimingReport expected[] = {
            {"1", "", "", "19000000", "18"},
            {"0", "", "", "20000000", "1"},
            {"1", "", "", "24000000", "10"},
            {"1", "", "", "20000000", "1"},
        };
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("report " + std::to_string(i + 1));
            EXPECT_EQ(found[i].side, expected[i].side);
            EXPECT_EQ(found[i].perft, expected[i].perft);
            EXPECT_EQ(found[i].moveCounter, expected[i].moveCounter);
            // Needed beside the next check: two keys that were both missing would be equal too.
            EXPECT_FALSE(found[i].keyInc.empty());
            EXPECT_EQ(found[i].keyInc, found[i].keyGen);
        }
        // Ties the second report to the library's own key, with the Chess960 option on as well as
        // off. Equal keys within a report would not show that they belong to the right position.
        EXPECT_EQ(found[1].keyInc, std::to_string(Board().getKey())) << "the start position's key";

        // No new "position" line is sent. The mate is found just if the command worked on boards
        // of its own and left the game's untouched.
        const Search s = go("go depth 2");
        EXPECT_EQ(s.best, "d8h4") << "the game position is the one set before the test";
    }
}

} // namespace
