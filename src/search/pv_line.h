#pragma once

#include <cstdint>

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
