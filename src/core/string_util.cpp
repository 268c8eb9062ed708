/*
 * Searches, trims and converts text without keeping any state. The two substring functions catch
 * standard exceptions, report them as a line on standard output and return an empty string, so a
 * caller cannot tell a failure from an absent marker. Number parsing goes through the 64-bit
 * reader, and the 32-bit one narrows its result.
 */
#include "core/string_util.h"

#include <cstdlib>
#include <exception>
#include <limits>

#include "core/output.h"

namespace {

void reportException(const std::exception& e) {
    writeLine(std::string("Exception(StringUtil): ") + e.what());
}

} // namespace

// '7' gives 7 and a blank gives -16, so callers must check the range themselves.
std::int32_t charToInt(char c) { return static_cast<std::int32_t>(static_cast<signed char>(c)) - '0'; }

bool contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

void removeDoubleSpaces(std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A blank is dropped when another follows, which keeps the last of each run; leading and
        // trailing runs shrink to one blank but do not vanish.
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') continue;
        result.push_back(text[i]);
    }
    text.swap(result);
}

std::string intToString(std::int32_t n) { return std::to_string(n); }

std::string substringAfter(const std::string& text, const std::string& marker) {
    std::string result;
    try {
        const std::size_t at = text.find(marker);
        if (at == std::string::npos) return result;
        // A marker at the very end makes the position equal to the text's size, for which substr
        // returns an empty string and does not throw.
        result = text.substr(at + marker.size());
    } catch (const std::exception& e) {
        reportException(e);
        result.clear();
    }
    return result;
}

std::int32_t stringToInt(const std::string& text) {
    // Parsing in 64 bits first lets the range checks see the excess: 3000000000 becomes 2147483647
    // and does not wrap.
    const std::int64_t value = stringToInt64(text);
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int64_t stringToInt64(const std::string& text) {
    // strtoll saturates at the ends of its range, which is the 64-bit range
    // on every platform the engine builds for.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int64_t>(value);
}

std::string substringBetween(const std::string& text, const std::string& start, const std::string& end) {
    std::string result;
    try {
        const std::size_t startAt = text.find(start);
        if (startAt == std::string::npos) return result;
        const std::size_t from = startAt + start.size();
        const std::size_t endAt = text.find(end);
        // For "b a c b" with start "a" and end "b", the end marker is found at 0, before the
        // start, so the result is " c b".
        if (endAt != std::string::npos && endAt >= from)
            result = text.substr(from, endAt - from);
        else
            result = text.substr(from);
    } catch (const std::exception& e) {
        reportException(e);
        result.clear();
    }
    return result;
}
