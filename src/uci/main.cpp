#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/output.h"
#include "core/random.h"
#include "core/string_util.h"
#include "search/search_agent.h"
#include "uci/uci.h"

int main() {
    // 1. Unbuffered standard streams: every line reaches the interface at once.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.rdbuf()->pubsetbuf(nullptr, 0);
    std::cin.rdbuf()->pubsetbuf(nullptr, 0);

    // 2. The keys must exist before the agent's board computes its key.
    seedRandom();
    initKeys();

    // 3.-7. The agent with its board and default table, the front end and its options.
    SearchAgent& agent = SearchAgent::getInstance();
    Uci& uci = Uci::getInstance();
    const std::string threads = intToString(cpuCount());
    std::vector<UciOption*> options{
        new UciOption("Hash", SPIN, "64", "64", 1, 4096, ""),
        new UciOption("Threads", SPIN, threads, threads, 1, 8, ""),
        new UciOption("Clear Hash", BUTTON, "", ""),
    };
    uci.setOptions(options);

    // 8. The banner comes before any command is read.
    writeLine(engineBanner);

    // 9. The line that ends the loop ("quit" or end of input) is executed too.
    UciCommand command;
    do {
        command = uci.readCommand();
        uci.execute();
    } while (command != QUIT);

    // 10. A running search ends (and writes its answer) before its table goes.
    uci.deleteOptions();
    agent.destroyHashTables();
    return 0;
}
