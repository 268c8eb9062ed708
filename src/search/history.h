#pragma once

// What the strong search learns about quiet moves across the nodes of a game:
// two killers a ply (quiet moves that caused a cut-off at that distance from
// the root), a counter-move for each previous move (the quiet reply that cut
// it off last) and a history score for each side's from-to pair. Plain
// arrays of fixed size, kept for the engine's life and cleared for a new game.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/types.h"
#include "moves/move.h"

inline constexpr int MAX_PLY = 128;
// History scores stay within plus and minus this bound.
inline constexpr std::int32_t HISTORY_MAX = 16384;

struct SearchHistory {
    Move killers[MAX_PLY + 2][2];
    Move counters[PIECE_COUNT][SQUARE_COUNT];
    std::int32_t butterfly[COLOR_COUNT][SQUARE_COUNT][SQUARE_COUNT];

    void clear() {
        for (auto& k : killers) k[0] = k[1] = EMPTY_MOVE;
        for (auto& row : counters)
            for (Move& m : row) m = EMPTY_MOVE;
        for (auto& side : butterfly)
            for (auto& from : side)
                for (std::int32_t& h : from) h = 0;
    }

    std::int32_t score(Color side, const Move& move) const { return butterfly[side][move.from][move.to]; }

    // The bounded ("gravity") update: a bonus moves the score toward the
    // bound by its share of the distance left, so no score passes the bound
    // and old results fade as new ones arrive.
    void update(Color side, const Move& move, std::int32_t bonus) {
        std::int32_t& h = butterfly[side][move.from][move.to];
        h += bonus - h * std::abs(bonus) / HISTORY_MAX;
    }

    void addKiller(int ply, const Move& move) {
        Move* k = killers[ply];
        if (k[0].sameMove(move)) return;
        k[1] = k[0];
        k[0] = move;
    }
};

// The bonus of a cut-off at the given remaining depth, and the malus of the
// quiet moves tried before it.
inline std::int32_t historyBonus(int depth) { return std::min(16 * depth * depth + 64 * depth, 2400); }
