// The strong search through the real binary: "setoption name Search value
// Strong", then every form of "go", the stop and ready commands during its
// searches, what it forgets on a new game, and its clock.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::Search;

const std::string NUMBER = "(0|[1-9][0-9]*)";
const std::string MOVE = "[a-h][1-8][a-h][1-8][qrbn]?";
// "info depth D seldepth S score cp X|mate N [lowerbound|upperbound] nodes N nps N hashfull H time T pv ..."
const std::regex STRONG_LINE("info depth " + NUMBER + " seldepth " + NUMBER + " score (cp|mate) -?" + NUMBER +
                             "( lowerbound| upperbound)? nodes " + NUMBER + " nps " + NUMBER + " hashfull " + NUMBER +
                             " time " + NUMBER + " pv( " + MOVE + ")*");

const char* const KIWIPETE = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const HEAVY_MIDDLEGAME = "position fen r4rk1/2pqbp1p/ppn1p3/3p1bp1/P2PnB2/NQP1PN2/1P2BPPP/R3K2R w KQ - 0 13";
const char* const QUEEN_AND_PAWNS = "position fen 4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1";

class StrongSearchTest : public session::SearchSession {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        send("setoption name Search value Strong");
    }

    // Lines of the strong format; those with a bound when `bounds`.
    static std::vector<std::string> strongLines(const std::vector<std::string>& lines, bool bounds = true) {
        std::vector<std::string> found;
        std::smatch m;
        for (const std::string& line : lines)
            if (std::regex_match(line, m, STRONG_LINE) && (bounds || !m[5].matched)) found.push_back(line);
        return found;
    }

    // The answer is legal and the last exact score line before it names it.
    static void expectScoredAnswer(const std::string& position, const Search& s) {
        ASSERT_FALSE(s.best.empty()) << "no bestmove";
        const auto board = legal::positionFromCommand(position);
        ASSERT_TRUE(board.has_value());
        EXPECT_TRUE(legal::isLegal(*board, s.best)) << s.best;
        const std::vector<std::string> exact = strongLines(s.lines, false);
        ASSERT_FALSE(exact.empty()) << "no score line before bestmove " << s.best;
        const std::vector<std::string> pv = legal::pvOf(exact.back());
        ASSERT_FALSE(pv.empty()) << exact.back();
        EXPECT_EQ(pv.front(), s.best) << exact.back();
        EXPECT_EQ(legal::legalPrefix(*board, pv), pv.size()) << exact.back();
        for (const std::string& line : s.lines) EXPECT_NE(line, "Search in progress...");
    }

    // The lines up to the search's first iteration line.
    void awaitFirstLine(std::vector<std::string>* lines = nullptr) {
        const auto read = engine.readUntil([](const std::string& line) { return line.starts_with("info depth"); },
                                           session::SEARCH_DEADLINE);
        ASSERT_TRUE(read.found) << "the search wrote no iteration line";
        if (lines) *lines = read.lines;
    }
};

struct GoCase {
    const char* name;
    const char* position;
    const char* go;
    int minDepth; // of the last exact line
    int maxDepth;
};

const GoCase goCases[] = {
    {"Depth", "position startpos", "go depth 7", 7, 7},
    {"DepthOne", "position startpos moves e2e4", "go", 1, 1},
    {"MoveTime", KIWIPETE, "go movetime 300", 1, 128},
    {"Nodes", "position startpos", "go nodes 20000", 1, 128},
    {"NodesBelowOneIsOneIteration", KIWIPETE, "go nodes 0", 1, 1},
    {"Mate", "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go mate 1", 1, 2},
    {"SearchMoves", "position startpos", "go searchmoves a2a3 h2h3 depth 5", 5, 5},
    {"Clock", "position startpos", "go wtime 2000 btime 2000 winc 50 binc 50", 1, 128},
    {"ClockMovesToGo", KIWIPETE, "go wtime 3000 btime 3000 movestogo 12", 1, 128},
    {"SuddenDeath", "position startpos moves d2d4", "go wtime 1500 btime 1500", 1, 128},
    {"MoveTimeAndDepth", "position startpos", "go depth 3 movetime 5000", 3, 3},
};

class StrongGoTest : public StrongSearchTest, public testing::WithParamInterface<GoCase> {};

TEST_P(StrongGoTest, AnswersALegalMoveAfterItsScoreLine) {
    const GoCase& c = GetParam();
    const Search s = run(c.position, c.go);
    ASSERT_NO_FATAL_FAILURE(expectScoredAnswer(c.position, s));
    const std::vector<std::string> exact = strongLines(s.lines, false);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(exact.back(), m, STRONG_LINE));
    EXPECT_GE(std::stoi(m[1]), c.minDepth) << exact.back();
    EXPECT_LE(std::stoi(m[1]), c.maxDepth) << exact.back();
    if (std::string(c.name) == "MoveTime") {
        EXPECT_GE(s.took, 250ms) << "a fixed time is used";
        EXPECT_LT(s.took, 1000ms);
    }
    if (std::string(c.name) == "Mate") {
        EXPECT_EQ(s.best, "d1d8");
        EXPECT_NE(exact.back().find("score mate 1 "), std::string::npos) << exact.back();
    }
    if (std::string(c.name) == "SearchMoves") {
        EXPECT_TRUE(s.best == "a2a3" || s.best == "h2h3") << s.best;
    }
}

INSTANTIATE_TEST_SUITE_P(StrongSearch, StrongGoTest, testing::ValuesIn(goCases),
                         [](const testing::TestParamInfo<GoCase>& param) { return std::string(param.param.name); });

TEST_F(StrongSearchTest, InfiniteSearchAnswersStopAndIsReadyAtOnce) {
    send(KIWIPETE);
    send("go infinite");
    std::vector<std::string> before;
    ASSERT_NO_FATAL_FAILURE(awaitFirstLine(&before));
    const auto asked = std::chrono::steady_clock::now();
    send("isready");
    const auto ready = engine.readUntil("readyok", 2s);
    ASSERT_TRUE(ready.found) << "isready waited for the search";
    send("stop");
    Search s = untilBestmove(2s);
    s.lines.insert(s.lines.begin(), ready.lines.begin(), ready.lines.end());
    s.lines.insert(s.lines.begin(), before.begin(), before.end());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1500ms);
    expectScoredAnswer(KIWIPETE, s);
}

// A node limit never ends the first iteration, so the answer is searched:
// the first generated capture (the queen for a pawn, a knight for a pawn)
// is not played.
TEST_F(StrongSearchTest, NodeLimitsPlaySearchedMoves) {
    Search s = run(QUEEN_AND_PAWNS, "go nodes 3");
    expectScoredAnswer(QUEEN_AND_PAWNS, s);
    EXPECT_NE(s.best, "d1d5");
    s = run(KIWIPETE, "go nodes 10000");
    expectScoredAnswer(KIWIPETE, s);
    EXPECT_NE(s.best, "e5g6");
}

// A clock at or below the move overhead still gets its small first
// iteration searched: the first legal move (the king's step) is not played
// unsearched.
TEST_F(StrongSearchTest, AClockAtTheReserveStillSearchesTheMove) {
    for (const char* go : {"go wtime 40 btime 40", "go wtime 0 btime 0", "go wtime 50 btime 50 winc 0 binc 0"}) {
        SCOPED_TRACE(go);
        const Search s = run(QUEEN_AND_PAWNS, go);
        expectScoredAnswer(QUEEN_AND_PAWNS, s);
        EXPECT_NE(s.best, "e1f1");
    }
}

// The hard bound (5 ms: little of the clock is above the overheads of this
// move and the next) ends even the first iteration, well inside the clock.
TEST_F(StrongSearchTest, ShortClockOnAHeavyPositionAnswersInTime) {
    // One thread: the clock of several is the threads test's, and eight of
    // them under ThreadSanitizer once took 106 ms here.
    send("setoption name Threads value 1");
    const Search s = run(HEAVY_MIDDLEGAME, "go wtime 100 btime 100 winc 10 binc 10");
    expectScoredAnswer(HEAVY_MIDDLEGAME, s);
    EXPECT_LT(s.took, 100ms) << "lost on time";
}

// A low sudden-death clock answers inside it with a searched move: that of
// its first iteration, as the plan (unit-tested) gives a clock below twenty
// moves' overheads nothing more.
TEST_F(StrongSearchTest, LowSuddenDeathClockAnswersInsideIt) {
    const char* const rookEnding = "position fen 8/8/3K4/8/8/8/1k6/7R w - - 35 106";
    const Search s = run(rookEnding, "go wtime 371 btime 380");
    expectScoredAnswer(rookEnding, s);
    EXPECT_LT(s.took, 371ms) << "lost on time";
}

// What the strong search learns is forgotten on a new game and on "Clear
// Hash": a search repeated after either counts the same nodes, and a search
// repeated without one is helped by what the first learned.
TEST_F(StrongSearchTest, NewGameAndClearHashForgetWhatWasLearned) {
    const auto nodesOf = [&](const Search& s) {
        const std::vector<std::string> exact = strongLines(s.lines, false);
        std::smatch m;
        EXPECT_TRUE(!exact.empty() && std::regex_match(exact.back(), m, STRONG_LINE));
        return exact.empty() ? std::string() : std::string(m[6]);
    };
    // Threads sharing the table make every count different.
    send("setoption name Threads value 1");
    const std::string first = nodesOf(run(KIWIPETE, "go depth 8"));
    EXPECT_NE(nodesOf(run(KIWIPETE, "go depth 8")), first) << "the second search learned nothing from the first";
    for (const char* clearing : {"ucinewgame", "setoption name Clear Hash"}) {
        send(clearing);
        EXPECT_EQ(nodesOf(run(KIWIPETE, "go depth 8")), first) << clearing;
    }
}

// "Search" waits for a running search as "Hash" does, and a value that is
// none of its choices keeps the one the engine had.
TEST_F(StrongSearchTest, SwitchWaitsForTheSearchAndRefusesUnknownValues) {
    send(KIWIPETE);
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstLine());
    send("setoption name Search value Simple");
    EXPECT_FALSE(untilBestmove().best.empty()) << "the running search gave no answer";
    Search s = run("position startpos", "go depth 2");
    EXPECT_TRUE(strongLines(s.lines).empty()) << "Simple was not applied";
    EXPECT_EQ(session::iterationsOf(s.lines).size(), 2u);

    send("setoption name Search value Strong");
    send("setoption name Search value Fastest");
    s = run("position startpos", "go depth 2");
    EXPECT_EQ(strongLines(s.lines).size(), 2u) << "an unknown value changed the search";
}

} // namespace
