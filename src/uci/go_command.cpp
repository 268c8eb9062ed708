#include <optional>

#include "core/string_util.h"
#include "search/search_agent.h"
#include "uci/uci.h"

namespace {

// The number after a keyword that may stand anywhere in the line.
std::optional<std::int32_t> limitAfter(const std::string& line, const std::string& keyword) {
    if (!contains(line, keyword)) return std::nullopt;
    return stringToInt(substringAfter(line, keyword));
}

} // namespace

// Chooses the kind of search from the keywords in the line, stores its limits
// in the agent and starts it. The first keyword test that succeeds decides.
void goCommand(Uci& uci) {
    SearchAgent& agent = SearchAgent::getInstance();
    const std::string line = uci.getCommand();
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
    // Whatever the mode, a depth or a move time named anywhere in the line
    // limits the search too: "go depth 20 movetime 300" ends after 300 ms.
    agent.depthLimit = limitAfter(line, " depth ");
    agent.moveTimeLimit = limitAfter(line, " movetime ");
    agent.startSearch();
}
