#pragma once

#include <cstdint>

#include "moves/move.h"

// A principal variation; lines longer than the capacity are cut.
struct PvLine {
    static constexpr int CAPACITY = 40;
    std::int32_t size = 0;
    Move moves[CAPACITY];

    void clear() {
        size = 0;
        for (Move& m : moves) m = EMPTY_MOVE;
    }
};
