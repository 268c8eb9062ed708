#pragma once

#include <string_view>

// The program's one way to standard output. The line is written with a single
// call under a process-wide mutex and flushed at once, so lines from the main
// thread and the search thread never interleave within a line.
void writeLine(std::string_view line);

// The same for standard error (the table-allocation failure).
void writeErrorLine(std::string_view line);
