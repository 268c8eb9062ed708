/*
 * Turns each input line into a command number and acts on it, either by calling the search agent
 * directly or through a handler that reads the stored line again. The loop reads, recognises and
 * executes one line at a time, passing the command on through commandType and commandLine. The
 * option list is shared too: it is filled at start-up, advertised on "uci", read and changed by
 * the handlers, and freed after the loop.
 */
#include "uci/uci.h"

#include <iostream>

#include "core/output.h"
#include "core/processors.h"
#include "core/string_util.h"
#include "quorvel_version.h"
#include "search/search_agent.h"

// Indexed by UciCommand, so the order here must match the enum's values: "go" stands at 7 because
// GO is 7.
const std::string commandNames[COMMAND_COUNT] = {"none",      "quit", "uci",  "ucinewgame", "isready",   "position",
                                                 "setoption", "go",   "stop", "test",       "ponderhit", "unknow"};
const std::string engineName = "Quorvel";
const std::string engineAuthor = "Hadrovel";
const std::string engineVersion = QUORVEL_VERSION;
// Must stay below the name and author: strings in one source file are initialised in the order
// they are defined.
const std::string engineBanner = engineName + ", a UCI chess engine, 2025-2026 by " + engineAuthor + ". ";

Uci& Uci::getInstance() {
    // Created on the main thread during start-up and never destroyed.
    static Uci* instance = new Uci();
    return *instance;
}

// Each call allocates a new set, which deleteOptions() frees once it has been handed to
// setOptions(). The names must match those the setoption handler compares, and that handler clamps
// spin values to the two bounds given here.
std::vector<UciOption*> engineOptions() {
    const std::string threads = intToString(defaultThreads());
    const std::string overhead = intToString(DEFAULT_MOVE_OVERHEAD);
    const std::string elo = intToString(DEFAULT_LIMITED_ELO);
    return {
        new UciOption("Hash", SPIN, "64", "64", 1, 4096, ""),
        new UciOption("Threads", SPIN, threads, threads, 1, MAX_THREADS, ""),
        new UciOption("Clear Hash", BUTTON, "", ""),
        new UciOption("Search", COMBO, "Simple", "Simple", 0, 0, "var Simple var Strong"),
        new UciOption("Ponder", CHECK, "false", "false", 0, 0, ""),
        new UciOption("MultiPV", SPIN, "1", "1", 1, MAX_MULTI_PV, ""),
        new UciOption("Move Overhead", SPIN, overhead, overhead, 0, MAX_MOVE_OVERHEAD, ""),
        // "<empty>" is how the protocol shows an empty text.
        new UciOption("EvalFile", STRING, EMPTY_TEXT, EMPTY_TEXT),
        new UciOption("UCI_Chess960", CHECK, "false", "false", 0, 0, ""),
        // The strong search's endgame tables; folders separated by ':'.
        new UciOption("SyzygyPath", STRING, EMPTY_TEXT, EMPTY_TEXT),
        new UciOption("SyzygyProbeDepth", SPIN, "1", "1", 1, 100, ""),
        new UciOption("Syzygy50MoveRule", CHECK, "true", "true", 0, 0, ""),
        new UciOption("SyzygyProbeLimit", SPIN, "7", "7", 0, 7, ""),
        // The strong search at a chosen level (strength_limit.h).
        new UciOption("UCI_LimitStrength", CHECK, "false", "false", 0, 0, ""),
        new UciOption("UCI_Elo", SPIN, elo, elo, MIN_LIMITED_ELO, MAX_LIMITED_ELO, ""),
    };
}

UciCommand Uci::readCommand(std::istream& input) {
    std::string line;
    if (!std::getline(input, line)) {
        // Cleared so that no handler can see the previous line's text beside QUIT.
        commandLine.clear();
        commandType = QUIT;
        return commandType;
    }
    return parseCommand(line);
}

UciCommand Uci::parseCommand(std::string line) {
    commandType = UNKNOWN;
    removeDoubleSpaces(line);
    commandLine = line;
    // Without a space, find() gives npos and substr() takes the whole line. "go depth 6" yields
    // "go", which matches index 7 and so becomes GO; a word matching no name leaves UNKNOWN.
    const std::string word = line.substr(0, line.find(' '));
    for (int i = 0; i < COMMAND_COUNT; ++i)
        if (word == commandNames[i]) commandType = static_cast<UciCommand>(i);
    return commandType;
}

void Uci::run(std::istream& input) {
    UciCommand command;
    do {
        command = readCommand(input);
        // Runs before the loop's test, so that QUIT still reaches stopSearch().
        execute();
    } while (command != QUIT);
}

void Uci::execute() {
    SearchAgent& agent = SearchAgent::getInstance();
    switch (commandType) {
    case NONE: break;
    case QUIT:
    case STOP: agent.stopSearch(); break;
    case UCI: writeIdentification(); break;
    case UCINEWGAME: agent.newGame(); break;
    case ISREADY: print("readyok"); break;
    case POSITION: positionCommand(*this); break;
    case SETOPTION: setoptionCommand(*this); break;
    case GO: goCommand(*this); break;
    case TEST: testCommand(*this); break;
    case PONDERHIT: agent.ponderHit(); break;
    default: print("Unknown command(" + commandLine + "). "); break;
    }
}

void Uci::writeIdentification() const {
    print("id name " + engineName + " " + engineVersion);
    print("id author " + engineAuthor);
    for (const UciOption* option : options)
        if (option) print(option->toString());
    print("uciok");
}

void Uci::print(const std::string& text) const { writeLine(text); }

void Uci::info(const std::string& text) const { writeLine("info " + text); }

void Uci::deleteOptions() {
    for (UciOption* option : options) delete option;
    // Emptied so that no freed pointer stays behind; later lookups find nothing.
    options.clear();
}

int Uci::findOption(const std::string& name) const {
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] && options[i]->getName() == name) return static_cast<int>(i);
    return -1;
}

// Returns a copy, so changing it leaves the stored option as it was; writers go through
// getOptions(). An unknown name gives a default option with an empty value.
UciOption Uci::getOption(const std::string& name) const {
    const int at = findOption(name);
    return at < 0 ? UciOption() : *options[at];
}
