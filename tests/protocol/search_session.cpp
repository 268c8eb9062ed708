/*
 * Drives the engine through searches and turns the text it prints into values that tests can
 * compare. The session methods send a command and collect its answer up to a known closing line;
 * the free functions then parse those lines. Answers arrive on one stream, so each must be read to
 * its end before the next command's answer is read.
 */
#include "search_session.h"

#include <cstdlib>
#include <regex>

#include "legal_moves.h"

namespace session {

namespace {

// Leading zeros are refused: 0 and 120 match, 007 does not. The parentheses add a capture group
// wherever this is inserted, which sets the group numbers iterationOf reads.
const std::string NUMBER = "(0|[1-9][0-9]*)";
const std::string MOVE = "[a-h][1-8][a-h][1-8][qrbn]?";
const std::regex DEPTH_LINE("info depth " + NUMBER);
const std::regex ITERATION_LINE("info depth " + NUMBER + " score ((cp|mate) -?" + NUMBER + ") time " + NUMBER +
                                " nodes " + NUMBER + " nps " + NUMBER + " pv ((" + MOVE + ")( " + MOVE + ")*)?");

} // namespace

std::optional<Iteration> iterationOf(const std::string& line) {
    std::smatch m;
    // The whole line has to match, so an extra word between score and time, such as a bound
    // marker, gives nullopt.
    if (!std::regex_match(line, m, ITERATION_LINE)) return std::nullopt;
    // Groups: depth, score, its kind, its number, time, nodes, nps.
    return Iteration{std::stoi(m[1]), m[2], std::stoull(m[5]), std::stoull(m[6]), std::stoull(m[7]),
                     legal::pvOf(line)};
}

std::vector<Iteration> iterationsOf(const std::vector<std::string>& lines) {
    std::vector<Iteration> found;
    for (const std::string& line : lines)
        if (auto it = iterationOf(line)) found.push_back(*it);
    return found;
}

void expectScoredLegalAnswer(const std::string& position, const Search& s) {
    const auto board = legal::positionFromCommand(position);
    ASSERT_TRUE(board.has_value()) << position;
    EXPECT_TRUE(legal::isLegal(*board, s.best)) << s.best;
    const auto found = iterationsOf(s.lines);
    ASSERT_FALSE(found.empty()) << "no score line before the answer";
    // Must come before front(), which is undefined on an empty pv; the pattern lets a line end
    // right after "pv ".
    ASSERT_FALSE(found.back().pv.empty());
    EXPECT_EQ(found.back().pv.front(), s.best) << "the last score line is not the answer's";
}

bool isDepthLine(const std::string& line) { return std::regex_match(line, DEPTH_LINE); }

std::string lastDepthLine(const std::vector<std::string>& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->starts_with("info depth ")) return *it;
    return "";
}

// For "info depth 12" and "depth" the match is at 4, and 4 + 5 + 2 = 11 is the index of the 1.
std::int64_t numberAfter(const std::string& line, const std::string& word) {
    const std::size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return -1;
    return std::atoll(line.c_str() + at + word.size() + 2);
}

int depthLines(const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& line : lines) n += isDepthLine(line);
    return n;
}

std::vector<std::string> SearchSession::reply(const std::string& line) {
    send(line);
    send("isready");
    auto read = engine.readUntil("readyok");
    EXPECT_TRUE(read.found);
    if (read.found) read.lines.pop_back();
    return read.lines;
}

// In "bestmove e2e4 ponder e7e5" the move starts at 9 and the next space is at 13, so 4 characters
// are kept. Without a second space, npos - 9 still exceeds the length and the rest is taken. A
// timeout records a failure and leaves best empty.
Search SearchSession::untilBestmove(EngineProcess::Timeout timeout) {
    auto read = engine.readUntil(isBestmove, timeout);
    EXPECT_TRUE(read.found) << "no bestmove";
    Search s{read.lines, "", {}};
    // "bestmove MOVE [ponder MOVE]": the answer is the first.
    if (read.found) s.best = read.lines.back().substr(9, read.lines.back().find(' ', 9) - 9);
    return s;
}

Search SearchSession::go(const std::string& goLine, EngineProcess::Timeout timeout) {
    const auto started = std::chrono::steady_clock::now();
    send(goLine);
    Search s = untilBestmove(timeout);
    s.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return s;
}

Search SearchSession::run(const std::string& position, const std::string& goLine, EngineProcess::Timeout timeout) {
    // The clock of the search starts at "go": what the commands before it
    // still have the engine do (threads made or ended, a table cleared)
    // is done before it.
    reply(position);
    return go(goLine, timeout);
}

} // namespace session
