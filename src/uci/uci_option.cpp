/*
 * Constructs options and renders each as the line that advertises it to the interface. The option
 * type decides which of the stored fields appear in that line.
 */
#include "uci/uci_option.h"

#include <utility>

#include "core/string_util.h"

UciOption::UciOption(std::string optionName, UciOptionType optionType, std::string optionValue,
                     std::string optionDefault, std::int32_t minimum, std::int32_t maximum, std::string choices)
    : name(std::move(optionName)), type(optionType), value(std::move(optionValue)),
      defaultValue(std::move(optionDefault)), min(minimum), max(maximum), vars(std::move(choices)) {}

// For types whose line shows neither a range nor choices.
UciOption::UciOption(std::string optionName, UciOptionType optionType, std::string optionValue,
                     std::string optionDefault)
    : UciOption(std::move(optionName), optionType, std::move(optionValue), std::move(optionDefault), 0, 0, "") {}

// "Hash" with default 64 and range 1 to 4096 gives "option name Hash type spin default 64 min 1
// max 4096".
std::string UciOption::toString() const {
    std::string text = "option name " + name + " type ";
    switch (type) {
    case STRING: text += "string default " + defaultValue; break;
    case SPIN:
        text += "spin default " + defaultValue + " min " + intToString(min) + " max " + intToString(max);
        break;
    // The choices text already carries its "var" words, so it is appended as it is.
    case COMBO: text += "combo default " + defaultValue + " " + vars; break;
    case CHECK: text += "check default " + defaultValue; break;
    case BUTTON: text += "button "; break;
    }
    return text;
}
