#pragma once

// The draws a search scores without looking further: a threefold repetition
// within what the key history holds, and the fifty-move rule with its one
// exception, a checkmate on the hundredth half-move.

#include <cstdint>

#include "board/board.h"

bool isDrawByRule(const Board& board);
// Whether the board is the position that followed the last pawn move but
// for the en passant term of its key: that move was a double step, and no
// pawn stood beside the one that stepped, so no capture en passant was
// possible and the game's rules count the two as one position. Only the
// first position after a pawn move can hold a double step.
bool isAfterAnIdleDoubleStep(const Board& board);
// The draw as the game's rules and an interface judge it: isDrawByRule, but a
// position just after a double step repeats one without it when no pawn
// stands beside the one that stepped, for then no capture en passant was
// possible, while the key tells the two apart.
bool isGameDrawn(const Board& board);
// The score of a position isDrawByRule found drawn: 0, unless the fifty-move
// count ran out with the side to move checkmated, which is a mate at `ply`
// (counted as the plain search counts it: 0 at the root's children).
std::int32_t ruleDrawScore(const Board& board, std::int32_t ply);
