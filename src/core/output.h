#pragma once

#include <string_view>

// The program's one way to standard output. The line is written with a single
// call under a process-wide mutex and flushed at once, so lines from the main
// thread and the search thread never interleave within a line.
void writeLine(std::string_view line);

// Several lines, each ending in a newline, with one call under the same
// mutex: a reader receives them together, as the whole set of lines of a
// multi-line search is meant to be read. Copies nothing.
void writeLines(std::string_view lines);

// The same for standard error (the table-allocation failure).
void writeErrorLine(std::string_view line);
