// Whole games of the engine against itself, two processes driven the way a
// match runner drives them: "ucinewgame", then for every move the game so far
// as "position startpos moves ..." or "position fen ... moves ..." and a "go".
// Every answer must be a legal move and every printed pv a line that can be
// played from the position searched.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "busy_core.h"
#include "engine_process.h"
#include "legal_moves.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous for a sanitizer build; a move takes milliseconds in a release one.
constexpr EngineProcess::Timeout MOVE_DEADLINE = 60s;

const std::regex ITERATION_LINE("info depth ([0-9]+) score (cp|mate) -?[0-9]+ time [0-9]+ nodes [0-9]+ nps [0-9]+ pv.*");
// The strong search's line, exact scores only; its pv may reach its seldepth.
const std::regex STRONG_ITERATION_LINE(
    "info depth [0-9]+ seldepth ([0-9]+) score (cp|mate) -?[0-9]+ nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ time [0-9]+ pv.*");

enum class Ending { Checkmate, Stalemate, FiftyMoves, Repetition, MoveLimit, FlagFall };
const char* const endingNames[] = {"checkmate", "stalemate", "fifty moves", "repetition", "move limit", "flag fall"};

struct Opening {
    const char* name;
    const char* fen;   // nullptr: the start position
    const char* moves; // played before the engines take over
    bool chess960 = false; // both engines with "UCI_Chess960" on, castles king-takes-rook
};

// Milliseconds left on each clock, White first; empty for games without one.
using Clocks = std::vector<long long>;
using GoLine = std::function<std::string(const Clocks&)>;

class SelfPlayTest : public testing::Test {
protected:
    void SetUp() override {
        for (EngineProcess& engine : engines) {
            ASSERT_TRUE(engine.readLine().has_value()) << "no banner";
            ASSERT_TRUE(engine.send("uci"));
            ASSERT_TRUE(engine.readUntil("uciok").found);
        }
    }

    // Plays until the game ends or maxPlies moves were made by the engines.
    // With clocks, the mover's clock gains the increment after each move.
    void play(const Opening& opening, const GoLine& go, int maxPlies, Clocks clocks = {}, long long increment = 0) {
        Board board;
        board.setChess960(opening.chess960);
        board.setStartPosition();
        if (opening.fen) board.loadFromFen(opening.fen);
        std::vector<std::string> moves;
        for (const std::string& m : legal::words(opening.moves ? opening.moves : "")) {
            ASSERT_TRUE(legal::play(board, m)) << "opening move " << m;
            moves.push_back(m);
        }
        std::vector<Key> seen{board.getKey()};
        for (EngineProcess& engine : engines) {
            if (opening.chess960) {
                ASSERT_TRUE(engine.send("setoption name UCI_Chess960 value true"));
            }
            ASSERT_TRUE(engine.send("ucinewgame"));
            ASSERT_TRUE(engine.send("isready"));
            ASSERT_TRUE(engine.readUntil("readyok", MOVE_DEADLINE).found);
        }

        for (int ply = 0;; ++ply) {
            const std::string position = positionLine(opening, moves);
            SCOPED_TRACE(position);
            EngineProcess& mover = engines[board.sideToMove];
            if (legal::moves(board).empty()) {
                ending = legal::inCheck(board) ? Ending::Checkmate : Ending::Stalemate;
                ASSERT_TRUE(mover.send(position));
                ASSERT_TRUE(mover.send("go depth 1"));
                const auto answer = mover.readUntil("bestmove", MOVE_DEADLINE);
                ASSERT_TRUE(answer.found);
                EXPECT_EQ(answer.lines.back(), "bestmove (none)");
                return;
            }
            if (board.halfMoveClock >= 100) {
                ending = Ending::FiftyMoves;
                return;
            }
            if (std::count(seen.begin(), seen.end(), board.getKey()) >= 3) {
                ending = Ending::Repetition;
                return;
            }
            if (ply == maxPlies) {
                ending = Ending::MoveLimit;
                return;
            }

            // The helper must read the line into the game's own position.
            const auto parsed = legal::positionFromCommand(position, opening.chess960);
            ASSERT_TRUE(parsed.has_value());
            ASSERT_EQ(parsed->getKey(), board.getKey());

            const auto started = Clock::now();
            ASSERT_TRUE(mover.send(position));
            ASSERT_TRUE(mover.send(go(clocks)));
            const auto answer = mover.readUntil("bestmove", MOVE_DEADLINE);
            ASSERT_TRUE(answer.found) << "no answer to " << go(clocks);
            if (!clocks.empty()) {
                // Charged as an interface charges it: the wall time from
                // sending the position to reading the answer.
                clocks[board.sideToMove] -=
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
                if (clocks[board.sideToMove] <= 0) {
                    ending = Ending::FlagFall;
                    FAIL() << (board.sideToMove == WHITE ? "White" : "Black") << " lost on time";
                }
                clocks[board.sideToMove] += increment;
            }
            // Under a clock too, every move played was searched.
            ASSERT_NO_FATAL_FAILURE(checkSearchOutput(board, answer.lines));

            const std::vector<std::string> answerWords = legal::words(answer.lines.back());
            const std::string best = answerWords.at(1);
            ASSERT_TRUE(legal::play(board, best)) << "illegal answer " << best;
            // A move to ponder on, when named, is a legal reply.
            if (answerWords.size() > 2) {
                ASSERT_EQ(answerWords.size(), 4u) << answer.lines.back();
                EXPECT_EQ(answerWords[2], "ponder") << answer.lines.back();
                EXPECT_TRUE(legal::isLegal(board, answerWords[3])) << answer.lines.back();
            }
            moves.push_back(best);
            seen.push_back(board.getKey());
            plies = ply + 1;
        }
    }

    static std::string positionLine(const Opening& opening, const std::vector<std::string>& moves) {
        std::string line = opening.fen ? std::string("position fen ") + opening.fen : "position startpos";
        if (!moves.empty()) {
            line += " moves";
            for (const std::string& m : moves) line += " " + m;
        }
        return line;
    }

    static void checkSearchOutput(const Board& board, const std::vector<std::string>& lines) {
        std::string lastPvMove;
        int iterationLines = 0;
        for (const std::string& line : lines) {
            EXPECT_NE(line, "Search in progress...");
            std::smatch match;
            if (!std::regex_match(line, match, ITERATION_LINE) && !std::regex_match(line, match, STRONG_ITERATION_LINE))
                continue;
            ++iterationLines;
            const auto pv = legal::pvOf(line);
            EXPECT_EQ(legal::legalPrefix(board, pv), pv.size()) << line;
            EXPECT_LE(pv.size(), std::stoul(match[1])) << line;
            if (!pv.empty()) lastPvMove = pv.front();
        }
        if (!lastPvMove.empty()) {
            EXPECT_EQ(legal::words(lines.back()).at(1), lastPvMove) << "the answer is the last pv's first move";
        }
        EXPECT_GT(iterationLines, 0) << "a move played without a search: " << lines.back();
    }

    // How the game ended, in the test's XML report.
    void TearDown() override {
        RecordProperty("ending", endingNames[static_cast<int>(ending)]);
        RecordProperty("plies", plies);
    }

    EngineProcess engines[2]; // White's, Black's
    Ending ending = Ending::MoveLimit;
    int plies = 0;
};

const Opening depthOpenings[] = {
    {"StartPosition", nullptr, nullptr},
    {"Sicilian", nullptr, "e2e4 c7c5 g1f3 d7d6"},
    {"BlackToMove", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},
    // Castling on both sides, en passant, pins.
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", nullptr},
    // Promotions with and without capture.
    {"PromotionsAhead", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", nullptr},
    {"PawnRace", "8/P5k1/8/8/8/8/1p4K1/8 w - - 0 1", nullptr},
    // Rook endgame with en passant chances and a short road to fifty moves.
    {"RookEnding", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "e2e4"},
    // Chess960: start position 0, and castles of every kind within reach.
    {"Chess960Start", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", nullptr, true},
    {"Chess960Castles", "1r2k1r1/pp1bqppp/2nppn2/2p5/2P5/2NPPN2/PP1BQPPP/1R2K1R1 w GBgb - 0 1", nullptr, true},
    {"Chess960KingStays", "r1b3kr/ppqpbppp/2n1pn2/2p5/2P5/2N1PN2/PPQPBPPP/R1B3KR w HAha - 0 1", "g1h1", true},
};

void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

class DepthGame : public SelfPlayTest, public testing::WithParamInterface<Opening> {};

TEST_P(DepthGame, EveryAnswerAndEveryPvIsLegal) {
    play(GetParam(), [](const Clocks&) { return std::string("go depth 2"); }, 120);
}

INSTANTIATE_TEST_SUITE_P(SelfPlay, DepthGame, testing::ValuesIn(depthOpenings),
                         [](const testing::TestParamInfo<Opening>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(SelfPlayTest, GameUnderMoveTime) {
    play(Opening{"QueensGambit", nullptr, "d2d4 d7d5 c2c4"}, [](const Clocks&) { return std::string("go movetime 50"); },
         40);
}

// 3 s + 0.1 s: the engine leaves the increment unused, so the clock falls
// towards a few fifths of a second, and what a move costs beyond its budget
// (the pipes, starting the search, a sanitizer build's slowness, a loaded
// machine) is paid from the increment.
constexpr long long CLOCK = 3000;
constexpr long long INCREMENT = 100;

std::string clockLine(const Clocks& clocks) {
    const std::string inc = std::to_string(INCREMENT);
    return "go wtime " + std::to_string(clocks[0]) + " btime " + std::to_string(clocks[1]) + " winc " + inc +
           " binc " + inc;
}

TEST_F(SelfPlayTest, GameUnderClock) {
    play(Opening{"StartPosition", nullptr, nullptr}, clockLine, 80, Clocks{CLOCK, CLOCK}, INCREMENT);
}

// 10 s a side and no increment, to move 80 unless the game ends sooner:
// nothing refills the clock, so it must last by itself, with every move
// still searched and no flag falling.
TEST_F(SelfPlayTest, SuddenDeathGameKeepsAClock) {
    const auto suddenDeath = [](const Clocks& clocks) {
        return "go wtime " + std::to_string(clocks[0]) + " btime " + std::to_string(clocks[1]);
    };
    play(Opening{"StartPosition", nullptr, nullptr}, suddenDeath, 160, Clocks{10000, 10000});
}

// The strong search under the same clock, to move 60.
TEST_F(SelfPlayTest, StrongGameUnderClock) {
    for (EngineProcess& engine : engines) ASSERT_TRUE(engine.send("setoption name Search value Strong"));
    play(Opening{"Sicilian", nullptr, "e2e4 c7c5 g1f3 d7d6"}, clockLine, 120, Clocks{CLOCK, CLOCK}, INCREMENT);
}

// The strong search plays Chess960 under the clock: both castles of each
// side are open after a few moves.
TEST_F(SelfPlayTest, StrongChess960GameUnderClock) {
    for (EngineProcess& engine : engines) ASSERT_TRUE(engine.send("setoption name Search value Strong"));
    play(Opening{"Chess960", "rk2qb1r/pppbnppp/3p1n2/4p3/4P3/3P1N2/PPPBNPPP/RK2QB1R w KQkq - 0 1", nullptr, true},
         clockLine, 120, Clocks{CLOCK, CLOCK}, INCREMENT);
}

// Both engines share one CPU with a busy process, as on a loaded machine:
// their clocks still run in wall time, so budgets must be kept in wall time.
class BusyCoreSelfPlayTest : protected WithBusyCore, public SelfPlayTest {
protected:
    BusyCoreSelfPlayTest() { busyCore.releaseThisThread(); }
};

TEST_F(BusyCoreSelfPlayTest, GameUnderClockOnABusyCore) {
    play(Opening{"StartPosition", nullptr, nullptr}, clockLine, 80, Clocks{CLOCK, CLOCK}, INCREMENT);
}

} // namespace
