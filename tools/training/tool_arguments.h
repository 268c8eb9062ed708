#pragma once

// The command lines of the training tools: "--name value..." groups, where a
// name takes every word up to the next "--", so that "--data a.bin b.bin"
// names two files. Unknown names, names given twice and values that do not
// read as asked are refused, so that a mistyped run stops before it starts
// hours of work.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class ToolArguments {
public:
    // False, with the reason in `error`, for a word outside a group, an
    // unknown or repeated name, or a group whose word count is not one
    // (`multiple` names may take one or more; `flags` take none).
    bool parse(int argc, char** argv, const std::set<std::string>& single, const std::set<std::string>& multiple,
               const std::set<std::string>& flags, std::string& error);

    bool has(const std::string& name) const { return values.count(name) != 0; }
    const std::vector<std::string>& all(const std::string& name) const;
    std::string text(const std::string& name, const std::string& fallback) const;
    // The value as a whole number in [low, high] (the fallback when absent);
    // false, with `error` set, when it is no such number.
    bool number(const std::string& name, std::uint64_t low, std::uint64_t high, std::uint64_t fallback,
                std::uint64_t& value, std::string& error) const;
    bool real(const std::string& name, double low, double high, double fallback, double& value,
              std::string& error) const;

private:
    std::map<std::string, std::vector<std::string>> values;
};
