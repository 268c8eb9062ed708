#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/string_util.h"
#include "search/search_agent.h"
#include "uci/uci.h"

namespace {

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool hasWord(const std::vector<std::string>& words, const std::string& word) {
    for (const std::string& w : words)
        if (w == word) return true;
    return false;
}

// The number after a keyword that may stand anywhere in the line; the last
// occurrence counts, as a later word overrides an earlier one.
std::optional<std::int64_t> limitAfter(const std::vector<std::string>& words, const std::string& keyword) {
    std::optional<std::int64_t> value;
    for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i] == keyword) value = i + 1 < words.size() ? stringToInt64(words[i + 1]) : 0;
    return value;
}

// The same for the limits of 32 bits, a larger number read as the largest.
std::optional<std::int32_t> limit32After(const std::vector<std::string>& words, const std::string& keyword) {
    const std::optional<std::int64_t> value = limitAfter(words, keyword);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(*value, INT32_MIN, INT32_MAX));
}

bool looksLikeMove(const std::string& word) {
    if (word.size() != 4 && word.size() != 5) return false;
    return word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8' && word[2] >= 'a' &&
           word[2] <= 'h' && word[3] >= '1' && word[3] <= '8';
}

// The move words after "searchmoves", up to the next keyword.
std::vector<std::string> searchMovesOf(const std::vector<std::string>& words) {
    std::vector<std::string> moves;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] != "searchmoves") continue;
        for (std::size_t j = i + 1; j < words.size() && looksLikeMove(words[j]); ++j) moves.push_back(words[j]);
    }
    return moves;
}

} // namespace

// Chooses the kind of search from the keywords in the line, stores its limits
// in the agent and starts it. The first keyword test that succeeds decides
// the mode; the other limits are read wherever they stand.
void goCommand(Uci& uci) {
    SearchAgent& agent = SearchAgent::getInstance();
    // "ponder" only says when the limits start to count: without it the line
    // is read as the "go" it becomes on "ponderhit".
    std::string line = uci.getCommand();
    std::vector<std::string> words = wordsOf(line);
    agent.ponder = hasWord(words, "ponder");
    if (agent.ponder) {
        std::erase(words, std::string("ponder"));
        line.clear();
        for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    }
    if (contains(line, "wtime")) {
        agent.searchMode = SEARCH_TIME;
        agent.whiteTime = stringToInt(substringBetween(line, "wtime ", " "));
        agent.whiteIncrement = stringToInt(substringBetween(line, "winc ", " "));
        agent.blackTime = stringToInt(substringBetween(line, "btime ", " "));
        agent.blackIncrement = stringToInt(substringAfter(line, "binc "));
        agent.movesToGo = stringToInt(substringAfter(line, "movestogo "));
    } else if (contains(line, "go depth")) {
        agent.searchMode = SEARCH_DEPTH;
        agent.depth = stringToInt(substringAfter(line, "go depth "));
    } else if (contains(line, "go movestogo")) {
        agent.searchMode = SEARCH_MOVESTOGO;
        agent.movesToGo = stringToInt(substringAfter(line, "go movestogo "));
    } else if (contains(line, "go movetime")) {
        agent.searchMode = SEARCH_MOVETIME;
        agent.moveTime = stringToInt(substringAfter(line, "go movetime "));
    } else if (contains(line, "go infinite")) {
        agent.searchMode = SEARCH_INFINITE;
        agent.infinite = true;
    } else if (contains(line, "go searchmoves")) {
        agent.searchMode = SEARCH_SEARCHMOVES;
    } else {
        agent.searchMode = SEARCH_DEPTH;
        agent.depth = 1;
    }
    // Whatever the mode, the other limits named anywhere in the line hold
    // too, and the first one reached ends the search: "go depth 20 movetime
    // 300" ends after 300 ms, "go nodes 5000 depth 4" at whichever comes first.
    agent.depthLimit = limit32After(words, "depth");
    agent.moveTimeLimit = limit32After(words, "movetime");
    agent.nodesLimit = limitAfter(words, "nodes");
    agent.mateLimit = limit32After(words, "mate");
    agent.waitForStop = hasWord(words, "infinite");
    agent.searchMoves = searchMovesOf(words);
    agent.startSearch();
}
