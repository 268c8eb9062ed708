#pragma once

// Playing at a chosen strength ("UCI_LimitStrength" with "UCI_Elo"): the
// strong search searches a few lines under a small node budget, and the move
// played is drawn among the lines whose scores lie within a margin of the
// best one. Both the budget and the margin follow the level: the budget
// grows and the margin shrinks as the level rises. The levels' settings were
// measured in games against Stockfish 15.1 at the same UCI_Elo (README).

#include <cstdint>

#include "moves/move.h"
#include "search/pv_line.h"

inline constexpr std::int32_t MIN_LIMITED_ELO = 1350;
// The scale's top, as clients send it; from 2400 on the level is the full
// search, the strongest that this engine reaches on that scale.
inline constexpr std::int32_t MAX_LIMITED_ELO = 2850;
inline constexpr std::int32_t DEFAULT_LIMITED_ELO = 1500;

struct StrengthSettings {
    // Nodes of one move: no iteration starts past `softNodes`, none goes on
    // past `nodes` (the first one always ends).
    std::uint64_t nodes = 0;
    std::uint64_t softNodes = 0;
    // Lines searched (at least the MultiPV asked for is shown).
    std::int32_t lines = 1;
    // Centipawns: a line scored this far below the best one is never played,
    // and one closer is played the more often the closer it is.
    std::int32_t margin = 0;
};

// The settings of a level, the measured points interpolated between; a
// level outside the advertised range is taken as its nearest end.
StrengthSettings strengthSettings(std::int32_t elo);

// The lines of the last complete iteration of a limited search, best first,
// in a fixed array: nothing allocates during a search.
struct StrengthCandidates {
    static constexpr int CAPACITY = 8;
    struct Line {
        Move move;
        std::int32_t score;
        PvLine pv;
    };
    Line lines[CAPACITY];
    int count = 0;
};

// A number from the engine's own generator for the strength levels: a
// splitmix64 sequence seeded once per process from the clock and the process
// id, so that games differ from one run to the next. Safe to call from any
// thread; it never allocates.
std::uint64_t strengthRandom();

// The index of the line to play. The best line (index 0) whenever the search
// found a mate for the side to move or the opponent has nothing but its king
// (a won ending is played out), else the line whose score plus a random
// share of the margin is highest.
int chooseStrengthLine(const StrengthCandidates& candidates, std::int32_t margin, bool bareOpponentKing,
                       std::uint64_t random);
