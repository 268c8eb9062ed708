#pragma once

// Every weight of the strong evaluation but the piece-square tables, in one
// place, so that a tuner can find and rewrite them. (middlegame, endgame)
// pairs in centipawns; tables are indexed as their comment says.

#include "eval/tapered_score.h"

namespace weights {

// Attacked squares that are neither the own pawns or king nor attacked by an
// enemy pawn, [count].
inline constexpr Score KNIGHT_MOBILITY[9] = {
    S(-38, -45), S(-25, -30), S(-12, -15), S(-4, -6), S(2, 2), S(8, 8), S(14, 12), S(18, 15), S(22, 16)};
inline constexpr Score BISHOP_MOBILITY[14] = {
    S(-30, -40), S(-18, -25), S(-6, -12), S(2, -2), S(8, 6),   S(14, 12), S(18, 18),
    S(22, 23),   S(25, 27),   S(28, 30),  S(31, 33), S(33, 35), S(35, 37), S(37, 38)};
inline constexpr Score ROOK_MOBILITY[15] = {
    S(-20, -40), S(-14, -25), S(-9, -12), S(-5, -2), S(-2, 6),  S(0, 14),  S(3, 22),  S(6, 28),
    S(9, 34),    S(12, 39),   S(14, 43),  S(16, 47), S(18, 50), S(19, 52), S(20, 54)};
inline constexpr Score QUEEN_MOBILITY[28] = {
    S(-15, -30), S(-10, -22), S(-6, -15), S(-3, -9), S(-1, -4), S(1, 0),   S(3, 4),   S(5, 8),   S(7, 12),  S(8, 16),
    S(9, 19),    S(10, 22),   S(11, 25),  S(12, 28), S(13, 30), S(14, 32), S(15, 34), S(16, 36), S(17, 38), S(18, 39),
    S(19, 40),   S(20, 41),   S(21, 42),  S(22, 43), S(23, 44), S(24, 45), S(25, 46), S(26, 47)};

inline constexpr Score BISHOP_PAIR = S(30, 55);
// A knight or bishop on the fourth to sixth rank, guarded by an own pawn,
// where no enemy pawn can ever attack it; [0] knight, [1] bishop.
inline constexpr Score OUTPOST[2] = {S(30, 20), S(15, 8)};
inline constexpr Score ROOK_OPEN_FILE = S(25, 10);
inline constexpr Score ROOK_HALF_OPEN_FILE = S(12, 6);
// On the seventh rank with the enemy king behind it or enemy pawns beside it.
inline constexpr Score ROOK_ON_SEVENTH = S(10, 25);

// Pawn structure, [relative rank] where a table.
inline constexpr Score ISOLATED = S(-6, -14);
inline constexpr Score DOUBLED = S(-10, -24);
inline constexpr Score BACKWARD = S(-8, -12);
inline constexpr Score CONNECTED[8] = {S(0, 0),   S(4, 2),   S(6, 4),   S(9, 6),
                                       S(16, 12), S(28, 22), S(45, 40), S(0, 0)};
inline constexpr Score PASSED[8] = {S(0, 0),   S(2, 6),   S(4, 10),  S(10, 18),
                                    S(22, 34), S(40, 62), S(60, 95), S(0, 0)};

// Passed pawns against the pieces, each times the pawn's rank weight
// [relative rank]: a free square in front, a free and unattacked way to the
// last rank, and per step of the kings' distances to the square in front.
inline constexpr std::int32_t PASSED_RANK_WEIGHT[8] = {0, 0, 0, 1, 2, 4, 6, 0};
inline constexpr Score PASSED_FREE_STOP = S(2, 6);
inline constexpr Score PASSED_FREE_PATH = S(5, 14);
inline constexpr std::int32_t PASSED_ENEMY_KING_DISTANCE = 5;
inline constexpr std::int32_t PASSED_OWN_KING_DISTANCE = 2;
// A pawn no king can catch once the enemy has only pawns left.
inline constexpr std::int32_t UNSTOPPABLE_PASSER = 600;

// The pawns in front of a king, [relative rank of the nearest own pawn on
// the file, 0 for none], and enemy pawns storming it [relative rank of the
// nearest enemy pawn, 0 for none]; middlegame only.
inline constexpr std::int32_t SHIELD[8] = {-24, 0, 28, 16, 6, 2, 0, 0};
inline constexpr std::int32_t STORM[8] = {0, 10, 40, 24, 10, 3, 0, 0};
inline constexpr std::int32_t BLOCKED_STORM[8] = {0, 0, 0, 12, 4, 0, 0, 0};

// Attack units of a piece that attacks the squares around the enemy king,
// [piece type], and of each safe check it could give.
inline constexpr std::int32_t KING_ATTACK_WEIGHT[6] = {0, 2, 2, 3, 5, 0};
inline constexpr std::int32_t SAFE_CHECK[6] = {0, 3, 2, 4, 5, 0};
// The middlegame penalty is units² in 64ths of a centipawn, capped; the
// endgame one is linear, in quarters of a centipawn per unit.
inline constexpr std::int32_t KING_DANGER_MG = 21;
inline constexpr std::int32_t KING_DANGER_CAP = 700;
inline constexpr std::int32_t KING_DANGER_EG = 8;

// A piece attacked by an enemy pawn, a rook or queen by a minor, a queen by
// a rook, and any piece attacked and undefended.
inline constexpr Score THREAT_BY_PAWN = S(55, 40);
inline constexpr Score THREAT_BY_MINOR = S(35, 30);
inline constexpr Score THREAT_BY_ROOK = S(30, 30);
inline constexpr Score HANGING = S(20, 15);

inline constexpr std::int32_t TEMPO = 15;

// Phase weights of the pieces [piece type]; a full set counts 24.
inline constexpr std::int32_t PHASE_WEIGHT[6] = {0, 1, 1, 2, 4, 0};
inline constexpr std::int32_t FULL_PHASE = 24;

} // namespace weights
