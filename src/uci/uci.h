#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "uci/uci_option.h"

enum UciCommand : std::int32_t {
    NONE = 0,
    QUIT = 1,
    UCI = 2,
    UCINEWGAME = 3,
    ISREADY = 4,
    POSITION = 5,
    SETOPTION = 6,
    GO = 7,
    STOP = 8,
    TEST = 9,
    PONDERHIT = 10,
    UNKNOWN = 11,
};

inline constexpr int COMMAND_COUNT = 12;
extern const std::string commandNames[COMMAND_COUNT];
extern const std::string engineName;
extern const std::string engineAuthor;
extern const std::string engineVersion;
extern const std::string engineBanner;

// The options the engine registers at start-up, created on the heap for the
// front end to own: "Hash", "Threads", "Clear Hash", "Search", "Ponder",
// "MultiPV", "Move Overhead", "EvalFile", "UCI_Chess960" and the four
// "Syzygy" options of the strong search's endgame tables.
std::vector<UciOption*> engineOptions();

// A text option's way of saying "nothing": its default, and a value that
// interfaces send back for it.
inline const std::string EMPTY_TEXT = "<empty>";

// The protocol front end: reads one command line at a time and carries it out.
// It parses text and calls the search agent; it holds no chess logic.
class Uci {
public:
    static Uci& getInstance();

    // Reads and executes lines until "quit" or the end of the input; the line
    // that ends the loop is executed too.
    void run(std::istream& input);
    // One line from the input; the end of the input reads as "quit".
    UciCommand readCommand(std::istream& input);
    // Takes the line as the current command and recognises its command word.
    UciCommand parseCommand(std::string line);
    void execute();

    void print(const std::string& text) const;
    void info(const std::string& text) const;

    std::string getCommand() const { return commandLine; }
    void setCommand(const std::string& text) { commandLine = text; }
    UciCommand getType() const { return commandType; }
    void setType(UciCommand value) { commandType = value; }

    void setOptions(const std::vector<UciOption*>& list) { options = list; }
    void deleteOptions();
    int findOption(const std::string& name) const;
    UciOption getOption(const std::string& name) const;
    const std::vector<UciOption*>& getOptions() const { return options; }

private:
    void writeIdentification() const;

    UciCommand commandType = UNKNOWN;
    std::string commandLine;
    std::vector<UciOption*> options;
};

// The handlers of the commands that take arguments; each reads the command line.
void positionCommand(Uci& uci);
void goCommand(Uci& uci);
void setoptionCommand(Uci& uci);
void testCommand(Uci& uci);
