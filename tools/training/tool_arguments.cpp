/*
 * Sorts the command line into words grouped by option name, then answers lookups from that map.
 * parse() must succeed first, because the lookups rely on its checks of names and word counts. The
 * numeric readers take the stored text and convert it on each call, so a malformed number is
 * reported there and not by parse().
 */
#include "tool_arguments.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

bool ToolArguments::parse(int argc, char** argv, const std::set<std::string>& single,
                          const std::set<std::string>& multiple, const std::set<std::string>& flags,
                          std::string& error) {
    values.clear();
    std::string current;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Only two dashes open a group, so "-5" is kept as a value.
        if (word.rfind("--", 0) == 0) {
            current = word.substr(2);
            if (!single.count(current) && !multiple.count(current) && !flags.count(current)) {
                error = "unknown option " + word;
                return false;
            }
            if (values.count(current)) {
                error = word + " given twice";
                return false;
            }
            // Creates the entry even with no words yet: has() then sees flags, and a second use of
            // the name is caught.
            values[current];
            continue;
        }
        // A flag stays current until the next name, so a word following it is refused instead of
        // being attached to it.
        if (current.empty() || flags.count(current)) {
            error = "unexpected word " + word;
            return false;
        }
        values[current].push_back(word);
    }
    // Counts are checked at the end because a group is complete only when the next name or the end
    // of the line is reached.
    for (const auto& [name, words] : values) {
        if (flags.count(name)) continue;
        if (words.empty() || (single.count(name) && words.size() != 1)) {
            error = "--" + name + (words.empty() ? " needs a value" : " takes one value");
            return false;
        }
    }
    return true;
}

const std::vector<std::string>& ToolArguments::all(const std::string& name) const {
    // Static, so that the returned reference stays valid after the call.
    static const std::vector<std::string> none;
    const auto found = values.find(name);
    return found == values.end() ? none : found->second;
}

std::string ToolArguments::text(const std::string& name, const std::string& fallback) const {
    const auto& words = all(name);
    return words.empty() ? fallback : words.front();
}

bool ToolArguments::number(const std::string& name, std::uint64_t low, std::uint64_t high, std::uint64_t fallback,
                           std::uint64_t& value, std::string& error) const {
    // The fallback is returned as given, without the range check.
    value = fallback;
    if (!has(name)) return true;
    const std::string word = text(name, "");
    const char* end = word.data() + word.size();
    const auto [stop, code] = std::from_chars(word.data(), end, value);
    // The whole word must be consumed: "12x" stops at the x and is refused. "-1" fails too, as
    // from_chars reads no minus sign into an unsigned type, and so does a number too large for 64
    // bits.
    if (code != std::errc() || stop != end || value < low || value > high) {
        error = "--" + name + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    return true;
}

bool ToolArguments::real(const std::string& name, double low, double high, double fallback, double& value,
                         std::string& error) const {
    value = fallback;
    if (!has(name)) return true;
    const std::string word = text(name, "");
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // Written as a negated range test so that "nan", which strtod accepts, is refused: its
    // comparisons are false.
    if (word.empty() || *end != '\0' || !(value >= low && value <= high)) {
        error = "--" + name + " wants a number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    return true;
}
