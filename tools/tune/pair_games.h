#pragma once

// The tuner's games: two sides of the strong search with their own tables
// and histories and their own values of the tunable constants, a search of
// a soft node limit a move, ended by the rules or adjudicated as the data
// generator's games are. A pair plays one opening twice, each side once
// with White, so that the opening's own balance cancels out.

#include <atomic>
#include <cstdint>
#include <span>

#include "board/board.h"
#include "datagen/self_play.h"
#include "search/strong/search.h"
#include "spsa.h"

struct PairOutcome {
    // The first side's points less the second's: -2 to 2.
    double result = 0;
    SpsaTally games;
    std::uint64_t nodes = 0;
    // A stop came before both games ended: the pair says nothing.
    bool stopped = false;
};

class PairPlayer {
public:
    explicit PairPlayer(const SelfPlaySettings& settings);

    PairOutcome playPair(const Board& opening, std::span<const std::int32_t> first,
                         std::span<const std::int32_t> second, const std::atomic<bool>& stop);

private:
    // White's result (1, 0, -1) of one game; `stopped` when it was given up.
    int playGame(const Board& opening, std::span<const std::int32_t> white, std::span<const std::int32_t> black,
                 const std::atomic<bool>& stop, bool& stopped, std::uint64_t& nodes);

    SelfPlaySettings settings;
    StrongState sides[2];
    std::atomic<bool> searching{false};
};
