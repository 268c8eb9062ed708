#pragma once

// Stateless text helpers shared by the command parsers, the FEN reader and the
// move-text reader. A blank is the character 32 only. They live in core, below
// the board, because the FEN reader and the move-list reader use them too.

#include <cstdint>
#include <string>

// The character's code as a signed 8-bit value minus '0'; no digit check.
std::int32_t charToInt(char c);

// True when the fragment occurs in the text; the empty fragment always does.
bool contains(const std::string& text, const std::string& fragment);

// Every run of two or more blanks becomes one blank, in place.
void removeDoubleSpaces(std::string& text);

std::string intToString(std::int32_t n);

// The rest of the text after the first occurrence of the marker, or empty.
std::string substringAfter(const std::string& text, const std::string& marker);

// Leading decimal integer as strtol reads it (white space, sign, digits); 0 if
// none. A number beyond the 32-bit range is clamped to the nearest 32-bit value.
std::int32_t stringToInt(const std::string& text);
// The same for counts that need the 64-bit range, such as a node limit.
std::int64_t stringToInt64(const std::string& text);

// The text after the first start marker up to the first end marker, where the
// end marker is searched from the start of the text; the rest of the text when
// the end marker does not lie after the start marker.
std::string substringBetween(const std::string& text, const std::string& start, const std::string& end);
