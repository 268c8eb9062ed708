#pragma once

// The draws a search scores without looking further: a threefold repetition
// within what the key history holds, and the fifty-move rule with its one
// exception, a checkmate on the hundredth half-move.

#include <cstdint>

#include "board/board.h"

bool isDrawByRule(const Board& board);
// The draw as the game's rules and an interface judge it: isDrawByRule, but a
// position just after a double step repeats one without it when no pawn
// stands beside the one that stepped, for then no capture en passant was
// possible, while the key tells the two apart.
bool isGameDrawn(const Board& board);
// The score of a position isDrawByRule found drawn: 0, unless the fifty-move
// count ran out with the side to move checkmated, which is a mate at `ply`
// (counted as the plain search counts it: 0 at the root's children).
std::int32_t ruleDrawScore(const Board& board, std::int32_t ply);
