#pragma once

#include <cstdint>
#include <string>

// Scores are centipawns from the side to move's view. A side checkmated at
// distance ply from the root's children scores ply - INFINITE_SCORE, so the
// scores beyond MATE_THRESHOLD either way are mates, nearer ones larger.
inline constexpr std::int32_t INFINITE_SCORE = 200000;
// Below every mate a search can find: no line is 10000 plies long.
inline constexpr std::int32_t MATE_THRESHOLD = INFINITE_SCORE - 10000;

// A win the endgame tables report, `ply` plies from the root, scores
// TABLE_WIN_SCORE - ply: above every score the evaluation gives (which stays
// below TABLE_WIN_THRESHOLD), below every mate, so that a mate found is
// still preferred and a nearer table win to a farther one.
inline constexpr std::int32_t TABLE_WIN_SCORE = MATE_THRESHOLD - 1;
inline constexpr std::int32_t TABLE_WIN_THRESHOLD = TABLE_WIN_SCORE - 1000;

inline constexpr bool isMateScore(std::int32_t score) { return score > MATE_THRESHOLD || score < -MATE_THRESHOLD; }

// The mate of a root score in moves of the side to move: positive when it
// mates (200000, the mate on its first move, is 1), negative when it is mated
// (-199999, mated after its first move, is -1); 0 when it is mated already.
inline constexpr std::int32_t mateInMoves(std::int32_t score) {
    return score > 0 ? (INFINITE_SCORE - score) / 2 + 1 : -((INFINITE_SCORE + score + 1) / 2);
}
static_assert(mateInMoves(200000) == 1 && mateInMoves(199998) == 2);
static_assert(mateInMoves(-199999) == -1 && mateInMoves(-199997) == -2);

// A mate score is kept in a table as the distance from the storing node, not
// from the root, so that the same position reached at another ply reads the
// mate at its own distance.
inline constexpr std::int32_t scoreToTable(std::int32_t score, std::int32_t ply) {
    if (score > MATE_THRESHOLD) return score + ply;
    if (score < -MATE_THRESHOLD) return score - ply;
    return score;
}

inline constexpr std::int32_t scoreFromTable(std::int32_t score, std::int32_t ply) {
    if (score > MATE_THRESHOLD) return score - ply;
    if (score < -MATE_THRESHOLD) return score + ply;
    return score;
}

// A score as the protocol writes it: "mate N" in moves for a mate, "cp S" for
// everything else.
inline std::string scoreText(std::int32_t score) {
    if (isMateScore(score)) return "mate " + std::to_string(mateInMoves(score));
    return "cp " + std::to_string(score);
}
