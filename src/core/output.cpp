/*
 * Every write holds one mutex, shared by both streams, until its flush returns.
 */
#include "core/output.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

// Built on the first call, so a static initialiser elsewhere can already write.
std::mutex& outputMutex() {
    static std::mutex m;
    return m;
}

void writeWhole(std::FILE* stream, std::string_view line) {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    // Locked only once the text is built, so allocating and copying delay no other writer.
    const std::lock_guard<std::mutex> lock(outputMutex());
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

} // namespace

void writeLine(std::string_view line) { writeWhole(stdout, line); }

// Adds no newline; empty text only flushes.
void writeLines(std::string_view lines) {
    const std::lock_guard<std::mutex> lock(outputMutex());
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
}

void writeErrorLine(std::string_view line) { writeWhole(stderr, line); }
