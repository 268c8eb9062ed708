#pragma once

#include <cstdint>

#include "board/board.h"

// The evaluation of the strong search: a static score in centipawns for the
// side to move. It holds only fixed-size members, so that one instance,
// created before any search and kept for the engine's life, never allocates;
// clear() forgets what it has cached (a new game, "Clear Hash").
class StrongEvaluator {
public:
    StrongEvaluator();

    std::int32_t evaluate(const Board& board);
    void clear();
};
