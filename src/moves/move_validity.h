#pragma once

// Whether a move found somewhere else (a table entry, a killer from a sibling
// position, a counter-move) is one the generators would give in this
// position. Such a move must pass before it is made: doMove trusts its move.

#include "board/board.h"
#include "moves/move.h"

bool isPseudoLegal(const Board& board, const Move& move);

// Whether the move takes something, en passant included. A Chess960 castle
// names its own rook's square and takes nothing.
inline bool isCapture(const Board& board, const Move& move) {
    const Piece target = board.squares[move.to];
    if (target != EMPTY) return colorOf[target] != board.sideToMove;
    return board.squares[move.from] == pieceOf[board.sideToMove][PAWN] && fileOf[move.from] != fileOf[move.to];
}
