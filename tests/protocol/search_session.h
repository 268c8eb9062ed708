#pragma once

// A test that drives searches of the engine binary the way an interface does:
// sends "position" and "go" lines and reads up to "bestmove" with a deadline,
// timing each search in wall time, and reads the iteration lines back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine_process.h"

namespace session {

using namespace std::chrono_literals;

// Sanitizer builds search 5 to 20 times slower; the deadlines only catch hangs.
inline constexpr EngineProcess::Timeout SEARCH_DEADLINE = 60s;

inline bool isBestmove(const std::string& line) { return line.starts_with("bestmove "); }

struct Search {
    std::vector<std::string> lines;  // up to and including "bestmove"
    std::string best;                // the move text, "(none)" or empty when none came
    std::chrono::milliseconds took{}; // wall time from the "go" to "bestmove"
};

// The second line of an iteration:
// "info depth D score (cp S|mate M) time T nodes N nps P pv MOVES".
struct Iteration {
    int depth = 0;
    std::string score; // "cp 12" or "mate -2"
    std::uint64_t time = 0;
    std::uint64_t nodes = 0;
    std::uint64_t nps = 0;
    std::vector<std::string> pv;
};

// Empty for any other line, and for an iteration line that breaks the format.
std::optional<Iteration> iterationOf(const std::string& line);
// The iteration lines of a search, in order.
std::vector<Iteration> iterationsOf(const std::vector<std::string>& lines);
// The answer is a legal move of the position the "position" line set, and a
// score line before it shows that move first in its pv, so that a client
// always reads a score and a pv for the move played.
void expectScoredLegalAnswer(const std::string& position, const Search& s);
// "info depth D" alone, the first line of each iteration.
bool isDepthLine(const std::string& line);
// How many of those the lines hold.
int depthLines(const std::vector<std::string>& lines);
// The last "info depth" line before the answer; empty when there is none.
std::string lastDepthLine(const std::vector<std::string>& lines);
// The number after " word " in an info line; -1 when the word is missing.
std::int64_t numberAfter(const std::string& line, const std::string& word);

class SearchSession : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.readLine().has_value()) << "no banner"; }

    void send(const std::string& line) { EXPECT_TRUE(engine.send(line)) << line; }

    // Lines written in answer to a command that starts no search, up to the
    // "readyok" of an "isready" sent after it.
    std::vector<std::string> reply(const std::string& line);
    Search untilBestmove(EngineProcess::Timeout timeout = SEARCH_DEADLINE);
    // Sends the "go" line and reads the search it starts, timed from the send.
    Search go(const std::string& goLine, EngineProcess::Timeout timeout = SEARCH_DEADLINE);
    Search run(const std::string& position, const std::string& goLine,
               EngineProcess::Timeout timeout = SEARCH_DEADLINE);

    EngineProcess engine;
};

} // namespace session
