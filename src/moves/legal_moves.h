#pragma once

// Legal moves found directly, for counting move trees: the moves of the side
// to move that the search's rule (generate pseudo-legally, make, reject the
// move when the mover's king stands attacked) lets through, in an order of
// their own. The checkers and the pinned pieces with their lines are found
// once; every target set is then cut to what keeps the king safe, so that
// the last ply of a count needs no move list at all.

#include <cstdint>

#include "board/board.h"
#include "moves/move.h"

void generateLegalMoves(const Board& board, MoveIterator& list);
std::uint64_t countLegalMoves(const Board& board);
