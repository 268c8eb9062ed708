#pragma once

// Every weight of the strong evaluation but the piece-square tables, in one
// place, so that a tuner can find and rewrite them. (middlegame, endgame)
// pairs in centipawns; tables are indexed as their comment says. Each group
// of terms was last scaled as a whole by a logistic fit to the results and
// search scores of positions from the engine's own games.

#include "eval/classic/tapered_score.h"

namespace weights {

// Attacked squares that are neither the own pawns or king nor attacked by an
// enemy pawn, [count].
inline constexpr Score KNIGHT_MOBILITY[9] = {
    S(-44, -59), S(-29, -40), S(-14, -20), S(-5, -8), S(2, 3), S(9, 11), S(16, 16), S(21, 20), S(26, 21)};
inline constexpr Score BISHOP_MOBILITY[14] = {
    S(-35, -53), S(-21, -33), S(-7, -16), S(2, -3), S(9, 8), S(16, 16), S(21, 24), S(26, 30), S(29, 36), S(32, 40),
    S(36, 44), S(38, 46), S(41, 49), S(43, 50)};
inline constexpr Score ROOK_MOBILITY[15] = {
    S(-23, -53), S(-16, -33), S(-10, -16), S(-6, -3), S(-2, 8), S(0, 18), S(3, 29), S(7, 37), S(10, 45), S(14, 51),
    S(16, 57), S(19, 62), S(21, 66), S(22, 69), S(23, 71)};
inline constexpr Score QUEEN_MOBILITY[28] = {
    S(-17, -40), S(-12, -29), S(-7, -20), S(-3, -12), S(-1, -5), S(1, 0), S(3, 5), S(6, 11), S(8, 16), S(9, 21),
    S(10, 25), S(12, 29), S(13, 33), S(14, 37), S(15, 40), S(16, 42), S(17, 45), S(19, 47), S(20, 50), S(21, 51),
    S(22, 53), S(23, 54), S(24, 55), S(26, 57), S(27, 58), S(28, 59), S(29, 61), S(30, 62)};

inline constexpr Score BISHOP_PAIR = S(16, 37);
// A knight or bishop on the fourth to sixth rank, guarded by an own pawn,
// where no enemy pawn can ever attack it; [0] knight, [1] bishop.
inline constexpr Score OUTPOST[2] = {S(16, 14), S(8, 5)};
inline constexpr Score ROOK_OPEN_FILE = S(13, 7);
inline constexpr Score ROOK_HALF_OPEN_FILE = S(6, 4);
// On the seventh rank with the enemy king behind it or enemy pawns beside it.
inline constexpr Score ROOK_ON_SEVENTH = S(5, 17);

// Pawn structure, [relative rank] where a table.
inline constexpr Score ISOLATED = S(-6, -12);
inline constexpr Score DOUBLED = S(-9, -20);
inline constexpr Score BACKWARD = S(-7, -10);
inline constexpr Score CONNECTED[8] = {S(0, 0), S(4, 2), S(6, 3), S(8, 5), S(15, 10), S(26, 19), S(42, 34), S(0, 0)};
inline constexpr Score PASSED[8] = {S(0, 0), S(2, 5), S(4, 8), S(9, 15), S(21, 29), S(37, 52), S(56, 80), S(0, 0)};

// Passed pawns against the pieces, each times the pawn's rank weight
// [relative rank]: a free square in front, a free and unattacked way to the
// last rank, and per step of the kings' distances to the square in front.
inline constexpr std::int32_t PASSED_RANK_WEIGHT[8] = {0, 0, 0, 1, 2, 4, 6, 0};
inline constexpr Score PASSED_FREE_STOP = S(1, 9);
inline constexpr Score PASSED_FREE_PATH = S(3, 22);
inline constexpr std::int32_t PASSED_ENEMY_KING_DISTANCE = 8;
inline constexpr std::int32_t PASSED_OWN_KING_DISTANCE = 3;
// A pawn no king can catch once the enemy has only pawns left.
inline constexpr std::int32_t UNSTOPPABLE_PASSER = 600;

// The pawns in front of a king, [relative rank of the nearest own pawn on
// the file, 0 for none], and enemy pawns storming it [relative rank of the
// nearest enemy pawn, 0 for none]; middlegame only.
inline constexpr std::int32_t SHIELD[8] = {-13, 0, 15, 9, 3, 1, 0, 0};
inline constexpr std::int32_t STORM[8] = {0, 5, 21, 13, 5, 2, 0, 0};
inline constexpr std::int32_t BLOCKED_STORM[8] = {0, 0, 0, 6, 2, 0, 0, 0};

// Attack units of a piece that attacks the squares around the enemy king,
// [piece type], and of each safe check it could give.
inline constexpr std::int32_t KING_ATTACK_WEIGHT[6] = {0, 2, 2, 3, 5, 0};
inline constexpr std::int32_t SAFE_CHECK[6] = {0, 3, 2, 4, 5, 0};
// The middlegame penalty is units² in 64ths of a centipawn, capped; the
// endgame one is linear, in quarters of a centipawn per unit.
inline constexpr std::int32_t KING_DANGER_MG = 20;
inline constexpr std::int32_t KING_DANGER_CAP = 674;
inline constexpr std::int32_t KING_DANGER_EG = 7;

// A piece attacked by an enemy pawn, a rook or queen by a minor, a queen by
// a rook, and any piece attacked and undefended.
inline constexpr Score THREAT_BY_PAWN = S(40, 44);
inline constexpr Score THREAT_BY_MINOR = S(25, 33);
inline constexpr Score THREAT_BY_ROOK = S(22, 33);
inline constexpr Score HANGING = S(14, 16);

inline constexpr std::int32_t TEMPO = 10;

// Phase weights of the pieces [piece type]; a full set counts 24.
inline constexpr std::int32_t PHASE_WEIGHT[6] = {0, 1, 1, 2, 4, 0};
inline constexpr std::int32_t FULL_PHASE = 24;

} // namespace weights
