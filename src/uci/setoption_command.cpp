#include <algorithm>
#include <exception>

#include "core/string_util.h"
#include "eval/nnue/network.h"
#include "search/search_agent.h"
#include "search/strong/tablebases.h"
#include "uci/uci.h"

namespace {

// A spin value outside its advertised range is taken as the nearest bound (a
// number that cannot be read counts as 0 first), so an interface that sends
// a huge Hash gets the largest table instead of a failed one.
std::string withinRange(const UciOption& option, const std::string& value) {
    if (option.getType() != SPIN) return value;
    return intToString(std::clamp(stringToInt(value), option.getMin(), option.getMax()));
}

// Every option of that exact name takes the value.
void storeValue(Uci& uci, const std::string& name, const std::string& value) {
    for (UciOption* option : uci.getOptions())
        if (option && option->getName() == name) option->setValue(withinRange(*option, value));
}

// The network of the strong evaluation: the file named, or the built-in one
// for an empty name. A file that is no network leaves the one in use, and
// the option the name it had. A new network makes the strong search forget
// its table, whose static evaluations are the old network's.
void applyEvalFile(Uci& uci, SearchAgent& agent, const std::string& previous) {
    // The searches read the network when they start: none may run meanwhile.
    agent.waitForSearch();
    const std::string path = uci.getOption("EvalFile").getValue();
    std::string fault;
    if (path.empty() || path == EMPTY_TEXT) {
        useBuiltInNetwork();
    } else if (!useNetworkFile(path, fault)) {
        uci.print("info string EvalFile " + path + ": " + fault + "; the network in use is kept");
        storeValue(uci, "EvalFile", previous);
        return;
    }
    agent.clearHash();
}

// The endgame tables of the folders named; the lines say what was loaded
// and what could not be. The searches read the tables: none may run meanwhile.
void applySyzygyPath(Uci& uci, SearchAgent& agent) {
    agent.waitForSearch();
    for (const std::string& line : loadTablebases(uci.getOption("SyzygyPath").getValue())) uci.print(line);
}

} // namespace

// "setoption name NAME [value VALUE]": stores the value in every option of that
// exact name, then applies the engine's own options. Nothing is written unless
// an error is raised or a table cannot be allocated.
void setoptionCommand(Uci& uci) {
    SearchAgent& agent = SearchAgent::getInstance();
    std::string name;
    const std::string previousHash = uci.getOption("Hash").getValue();
    const std::string previousSearch = uci.getOption("Search").getValue();
    const std::string previousEvalFile = uci.getOption("EvalFile").getValue();
    const std::string previousChess960 = uci.getOption("UCI_Chess960").getValue();
    const std::string previousFiftyMoveRule = uci.getOption("Syzygy50MoveRule").getValue();
    const std::string previousLimit = uci.getOption("UCI_LimitStrength").getValue();
    try {
        const std::string line = uci.getCommand();
        name = substringBetween(line, "setoption name ", " value");
        storeValue(uci, name, substringAfter(line, "value "));
    } catch (const std::exception& e) {
        uci.print(std::string("Exception(Uci): ") + e.what());
    }
    if (name == "Clear Hash") agent.clearHash();
    if (name == "Search") {
        // A value that is none of the choices keeps the one the engine had.
        const std::string chosen = uci.getOption("Search").getValue();
        if (chosen == "Simple" || chosen == "Strong")
            agent.setSearchKind(chosen == "Strong" ? STRONG_SEARCH : SIMPLE_SEARCH);
        else
            storeValue(uci, name, previousSearch);
    }
    if (name == "UCI_Chess960") {
        // Read by the next "position"; like a new table, it waits for a
        // running search. A value that is neither check value keeps the old one.
        agent.waitForSearch();
        const std::string chosen = uci.getOption("UCI_Chess960").getValue();
        if (chosen != "true" && chosen != "false") storeValue(uci, name, previousChess960);
    }
    // Both read by the next "go"; a value that is neither check value keeps the old one.
    if (name == "UCI_LimitStrength") {
        const std::string chosen = uci.getOption("UCI_LimitStrength").getValue();
        if (chosen == "true" || chosen == "false") agent.limitStrength = chosen == "true";
        else storeValue(uci, name, previousLimit);
    }
    if (name == "UCI_Elo") agent.limitedElo = stringToInt(uci.getOption("UCI_Elo").getValue());
    if (name == "MultiPV") agent.multiPv = stringToInt(uci.getOption("MultiPV").getValue());
    if (name == "Threads") agent.setThreads(stringToInt(uci.getOption("Threads").getValue()));
    // Read by the next "go"; a running search keeps the value it started with.
    if (name == "Move Overhead") agent.moveOverhead = stringToInt(uci.getOption("Move Overhead").getValue());
    // A table that cannot be had leaves the one the engine had, and the option says so.
    if (name == "Hash" && !agent.setHashSize(stringToInt(uci.getOption("Hash").getValue())))
        storeValue(uci, name, previousHash);
    if (name == "EvalFile") applyEvalFile(uci, agent, previousEvalFile);
    // Read by the next "go", as "Move Overhead" is.
    if (name == "SyzygyPath") applySyzygyPath(uci, agent);
    if (name == "SyzygyProbeDepth") agent.tables.probeDepth = stringToInt(uci.getOption(name).getValue());
    if (name == "SyzygyProbeLimit") agent.tables.probeLimit = stringToInt(uci.getOption(name).getValue());
    if (name == "Syzygy50MoveRule") {
        const std::string chosen = uci.getOption(name).getValue();
        if (chosen == "true" || chosen == "false") agent.tables.fiftyMoveRule = chosen == "true";
        else storeValue(uci, name, previousFiftyMoveRule);
    }
}
