#pragma once

// Endgame knowledge of the strong evaluation: material that cannot win or
// rarely does, and the drive of a bare king to the edge (to the bishop's
// corner with bishop and knight), so that the search finds the mates of
// K+Q, K+R and K+B+N against K well inside the fifty-move rule.

#include <cstdint>

#include "board/board.h"

// How many pieces of each type each colour has.
struct MaterialCount {
    std::int32_t count[COLOR_COUNT][PIECE_TYPE_COUNT];
};

// The full weight of a score; endgameScale answers in these parts.
inline constexpr std::int32_t SCALE_FULL = 64;

// True for the drawn endings that score 0: neither side can ever mate (no
// pawns and at most one knight or bishop each, or nothing but bishops that
// all stand on squares of one colour), or bishops and rook pawns that cannot
// win against the bare king already in the pawns' corner (below).
bool isKnownDraw(const Board& board, const MaterialCount& material);

// The part of SCALE_FULL that a score for `strong`, the side ahead, keeps:
// nothing for a lone minor piece's edge or a pair of knights, little where
// the side without pawns is at most a minor piece up, half with bishops of
// opposite colours and nothing else but pawns.
std::int32_t endgameScale(const Board& board, const MaterialCount& material, Color strong);
// Its part that the material alone decides, for the side ahead without
// pawns: all of SCALE_FULL otherwise.
std::int32_t materialScale(const MaterialCount& material, Color strong);

// For the side whose opponent has only the king left and who has the
// material to mate it: a bonus, from that side's point of view, for the bare
// king near the edge (near a corner of the bishop's colour with bishop and
// knight) and the kings near each other. 0 otherwise.
std::int32_t loneKingBonus(const Board& board, const MaterialCount& material, Color strong);

// Bishop and knight against the bare king: true, and `strong` the side that
// has them. Its score replaces the whole evaluation, whose other terms
// (the kings' tables above all) would blur the drive to the right corner.
bool isBishopAndKnightMate(const MaterialCount& material, Color& strong);
// That score, from `strong`'s point of view.
std::int32_t bishopAndKnightMateScore(const Board& board, Color strong);
