#pragma once

// The moves of a position in generation order, the captures and then the
// quiet moves, with the quiet moves generated only once the captures are used
// up: a capture that cuts saves their generation, and the order, the list
// and its capacity are those of generating both at once.

#include "board/board.h"
#include "moves/move.h"

class StagedMoves : public MoveIterator {
public:
    explicit StagedMoves(const Board& position) : board(position) {
        board.generateCaptures(*this, board.sideToMove);
    }

    // The board must be in the position it had at construction.
    bool hasNext() {
        if (index < size) return true;
        if (quietsGenerated) return false;
        quietsGenerated = true;
        board.generateNonCaptures(*this, board.sideToMove);
        return index < size;
    }

private:
    const Board& board;
    bool quietsGenerated = false;
};
