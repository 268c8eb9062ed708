#include "search/strong/strength_limit.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "search/score.h"

namespace {

struct LevelPoint {
    std::int32_t elo;
    std::uint64_t nodes;
    std::int32_t lines;
    std::int32_t margin;
};

// The measured levels (README, "Playing at a chosen strength"): each point
// scored about half the points against Stockfish 15.1 at the same UCI_Elo.
// Between two points the node budget is interpolated on a log scale, the
// margin linearly. The top is the full search: its budget is more than a
// move of a 10 s + 0.1 s game ever spends, but keeps longer games at the
// level too.
constexpr LevelPoint LEVELS[] = {
    {1350, 1000, 4, 100},
    {1600, 2500, 4, 70},
    {1800, 12000, 4, 50},
    {2000, 100000, 2, 20},
    {2200, 400000, 1, 0},
    {2400, 3000000, 1, 0},
    // Not a measured point: the full search scores about a quarter against
    // Stockfish's 2600, so every level above 2400 plays as strong as the
    // engine can, and the range still takes the values clients send.
    {2850, 3000000, 1, 0},
};
constexpr int LEVEL_COUNT = sizeof(LEVELS) / sizeof(LEVELS[0]);
static_assert(LEVELS[0].elo == MIN_LIMITED_ELO && LEVELS[LEVEL_COUNT - 1].elo == MAX_LIMITED_ELO,
              "the levels span the advertised range");

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t processSeed() {
    const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return mix(ticks ^ mix(wall) ^ (static_cast<std::uint64_t>(getpid()) << 32));
}

} // namespace

StrengthSettings strengthSettings(std::int32_t elo) {
    constexpr int count = LEVEL_COUNT;
    elo = std::clamp(elo, LEVELS[0].elo, LEVELS[count - 1].elo);
    int upper = 1;
    while (upper < count - 1 && LEVELS[upper].elo < elo) ++upper;
    const LevelPoint& a = LEVELS[upper - 1];
    const LevelPoint& b = LEVELS[upper];
    const double t = static_cast<double>(elo - a.elo) / static_cast<double>(b.elo - a.elo);
    StrengthSettings settings;
    const double logNodes = std::log(static_cast<double>(a.nodes)) * (1 - t) + std::log(static_cast<double>(b.nodes)) * t;
    settings.nodes = static_cast<std::uint64_t>(std::llround(std::exp(logNodes)));
    settings.softNodes = settings.nodes / 2;
    settings.lines = t < 1 ? a.lines : b.lines;
    settings.margin = static_cast<std::int32_t>(std::lround(a.margin * (1 - t) + b.margin * t));
    return settings;
}

std::uint64_t strengthRandom() {
    // The seed is taken on the first call; each call then steps the sequence.
    static std::atomic<std::uint64_t> state{processSeed()};
    return mix(state.fetch_add(0x9e3779b97f4a7c15ULL, std::memory_order_relaxed));
}

int chooseStrengthLine(const StrengthCandidates& candidates, std::int32_t margin, bool bareOpponentKing,
                       std::uint64_t random) {
    if (candidates.count <= 1 || margin <= 0) return 0;
    const std::int32_t best = candidates.lines[0].score;
    if (best > MATE_THRESHOLD || bareOpponentKing) return 0;
    int chosen = 0;
    double chosenValue = -1e18;
    for (int i = 0; i < candidates.count; ++i) {
        const std::int32_t score = candidates.lines[i].score;
        // A line that walks into a mate the best one avoids is never played.
        if (best - score >= margin || (score < -MATE_THRESHOLD && best >= -MATE_THRESHOLD)) continue;
        const std::uint64_t draw = mix(random + static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ULL);
        const double share = static_cast<double>(draw >> 11) * (1.0 / 9007199254740992.0);
        const double value = score + share * margin;
        if (value > chosenValue) {
            chosenValue = value;
            chosen = i;
        }
    }
    return chosen;
}
