#pragma once

#include <cstdint>
#include <string>

#include "moves/move.h"

// A principal variation; lines longer than the capacity are cut. Every node
// has one, so construction writes only the size: moves at or beyond it are
// never read. clear() blanks the moves too, for lines that are copied whole.
struct PvLine {
    static constexpr int CAPACITY = 40;
    std::int32_t size = 0;
    union {
        Move moves[CAPACITY];
    };

    PvLine() {}

    void clear() {
        size = 0;
        for (Move& m : moves) m = EMPTY_MOVE;
    }
};

// The line of a node: its move, then the child's line, cut at the capacity.
void updatePv(PvLine& pv, const Move& move, const PvLine& childLine);
// A move as the protocol writes it ("e2e4", "e7e8q"); empty for no move.
std::string moveToString(const Move& move);
// A line as the protocol writes it after "pv": each move after a blank.
std::string pvToString(const PvLine& line);
// The same at the end of `text`.
void appendPv(std::string& text, const PvLine& line);
