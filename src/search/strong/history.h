#pragma once

// What the strong search learns about moves across the nodes of a game: two
// killers a ply (quiet moves that caused a cut-off at that distance from the
// root), a counter-move for each previous move (the quiet reply that cut it
// off last), a history score for each side's from-to pair, continuation
// histories that score a quiet move (its piece and destination) as the
// answer to the move one ply back and to the move two plies back, and the
// static evaluation's correction by pawn structure. Plain arrays of
// fixed size (a few megabytes: the owner keeps it on the heap), kept for the
// engine's life and cleared for a new game.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/types.h"
#include "moves/move.h"
#include "search/strong/correction_history.h"
#include "search/strong/tunables.h"

inline constexpr int MAX_PLY = 128;
// History scores stay within plus and minus this bound.
inline constexpr std::int32_t HISTORY_MAX = 16384;
// The twelve pieces; EMPTY has no entry.
inline constexpr int MOVED_PIECE_COUNT = 12;
// The moves one and two plies back.
inline constexpr int CONTINUATION_PLIES = 2;

// The scores of every piece-destination pair after one earlier move.
using PieceToHistory = std::int16_t[MOVED_PIECE_COUNT][SQUARE_COUNT];

// The continuation tables of a node: the entry of the move one ply back and
// of the move two plies back; null where that move was a null move or lies
// before the root.
struct Continuations {
    PieceToHistory* back[CONTINUATION_PLIES] = {nullptr, nullptr};
};

// The bounded ("gravity") update: a bonus moves the score toward the bound
// by its share of the distance left, so no score passes the bound and old
// results fade as new ones arrive.
template <typename Score> void applyBonus(Score& h, std::int32_t bonus) {
    const std::int32_t value = h;
    h = static_cast<Score>(value + bonus - value * std::abs(bonus) / HISTORY_MAX);
}

struct SearchHistory {
    Move killers[MAX_PLY + 2][2];
    Move counters[PIECE_COUNT][SQUARE_COUNT];
    std::int32_t butterfly[COLOR_COUNT][SQUARE_COUNT][SQUARE_COUNT];
    // [ply back][earlier move's piece][its destination][piece][destination]
    PieceToHistory continuation[CONTINUATION_PLIES][MOVED_PIECE_COUNT][SQUARE_COUNT];
    CorrectionHistory correction;

    void clear() {
        for (auto& k : killers) k[0] = k[1] = EMPTY_MOVE;
        for (auto& row : counters)
            for (Move& m : row) m = EMPTY_MOVE;
        std::fill_n(&butterfly[0][0][0], sizeof butterfly / sizeof(std::int32_t), 0);
        std::fill_n(&continuation[0][0][0][0][0], sizeof continuation / sizeof(std::int16_t), std::int16_t{0});
        correction.clear();
    }

    std::int32_t score(Color side, const Move& move) const { return butterfly[side][move.from][move.to]; }
    void update(Color side, const Move& move, std::int32_t bonus) {
        applyBonus(butterfly[side][move.from][move.to], bonus);
    }

    // The tables that follow the earlier moves given by piece and
    // destination; a piece EMPTY (a null move, or no move) has none.
    Continuations continuationsAfter(Piece oneBack, Square oneBackTo, Piece twoBack, Square twoBackTo) {
        Continuations c;
        if (oneBack != EMPTY) c.back[0] = &continuation[0][oneBack][oneBackTo];
        if (twoBack != EMPTY) c.back[1] = &continuation[1][twoBack][twoBackTo];
        return c;
    }

    // The continuation scores alone, and with the butterfly score: what
    // orders, prunes and reduces a quiet move of `piece`.
    static std::int32_t continuationScore(const Continuations& c, Piece piece, const Move& move) {
        std::int32_t s = 0;
        for (const PieceToHistory* table : c.back)
            if (table) s += (*table)[piece][move.to];
        return s;
    }
    std::int32_t quietScore(Color side, Piece piece, const Move& move, const Continuations& c) const {
        return score(side, move) + continuationScore(c, piece, move);
    }
    void updateQuiet(Color side, Piece piece, const Move& move, const Continuations& c, std::int32_t bonus) {
        update(side, move, bonus);
        for (PieceToHistory* table : c.back)
            if (table) applyBonus((*table)[piece][move.to], bonus);
    }

    void addKiller(int ply, const Move& move) {
        Move* k = killers[ply];
        if (k[0].sameMove(move)) return;
        k[1] = k[0];
        k[0] = move;
    }
};

// The bonus of a cut-off at the given remaining depth, and the malus of the
// moves tried before it.
inline std::int32_t historyBonus(int depth) {
    return std::min(HISTORY_BONUS_QUADRATIC * depth * depth + HISTORY_BONUS_LINEAR * depth, HISTORY_BONUS_MAX);
}
