#include <cstdio>
#include <iostream>

#include "core/keys.h"
#include "core/line_attacks.h"
#include "core/output.h"
#include "core/random.h"
#include "eval/nnue/network.h"
#include "search/search_agent.h"
#include "uci/uci.h"

int main() {
    // 1. Unbuffered standard streams: every line reaches the interface at once.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.rdbuf()->pubsetbuf(nullptr, 0);
    std::cin.rdbuf()->pubsetbuf(nullptr, 0);

    // 2. The keys must exist before the agent's board computes its key, the
    //    attack tables before anything asks for an attack; the built-in
    //    network is read before any search.
    seedRandom();
    initKeys();
    initLineAttacks();
    initNetworks();

    // 3.-7. The agent with its board and default table, the front end and its options.
    SearchAgent& agent = SearchAgent::getInstance();
    Uci& uci = Uci::getInstance();
    uci.setOptions(engineOptions());

    // 8. The banner comes before any command is read.
    writeLine(engineBanner);

    // 9. The command loop.
    uci.run(std::cin);

    // 10. A running search ends (and writes its answer) before its table goes.
    uci.deleteOptions();
    agent.destroyHashTables();
    return 0;
}
