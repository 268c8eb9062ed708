#pragma once

// Checks on boards shared by the fuzz targets.

#include "board/board.h"

namespace fuzz {

// Aborts with the message and the board's FEN unless the condition holds.
void require(bool condition, const char* what, const Board& board);

// Every field but the key history away from the counter agrees.
bool samePosition(const Board& a, const Board& b);

bool hasOneKingEach(const Board& board);

// Makes and takes back every generated move, recursively to the given depth,
// requiring a consistent board after each make and the exact position after
// each undo. The board must have one king per side.
void checkMovesToDepth(Board& board, int plies);

} // namespace fuzz
