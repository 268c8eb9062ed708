#include <exception>

#include "core/string_util.h"
#include "search/search_agent.h"
#include "uci/uci.h"

// "setoption name NAME [value VALUE]": stores the value in every option of that
// exact name, then applies the engine's own options. Nothing is written unless
// an error is raised.
void setoptionCommand(Uci& uci) {
    SearchAgent& agent = SearchAgent::getInstance();
    std::string name;
    std::string value;
    try {
        const std::string line = uci.getCommand();
        name = substringBetween(line, "setoption name ", " value");
        value = substringAfter(line, "value ");
        for (UciOption* option : uci.getOptions())
            if (option && option->getName() == name) option->setValue(value);
    } catch (const std::exception& e) {
        uci.print(std::string("Exception(Uci): ") + e.what());
    }
    if (name == "Clear Hash") agent.clearHash();
    if (name == "Threads") agent.setThreads(stringToInt(uci.getOption("Threads").getValue()));
    if (name == "Hash") agent.setHashSize(stringToInt(uci.getOption("Hash").getValue()));
}
