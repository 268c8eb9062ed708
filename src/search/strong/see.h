#pragma once

// Static exchange evaluation: the material the side to move wins or loses on
// the target square of a move when both sides go on capturing there with
// their cheapest piece, each free to stop when going on would lose. Pins and
// checks are ignored; sliders behind the pieces that leave the square's lines
// join in (x-rays).

#include <cstdint>

#include "board/board.h"
#include "moves/move.h"

// Pawn, knight, bishop, rook, queen, king: the exchange's own scale.
inline constexpr std::int32_t SEE_VALUES[PIECE_TYPE_COUNT] = {100, 320, 330, 500, 900, 20000, 0};

std::int32_t staticExchange(const Board& board, const Move& move);

inline bool exchangeAtLeast(const Board& board, const Move& move, std::int32_t threshold) {
    return staticExchange(board, move) >= threshold;
}
