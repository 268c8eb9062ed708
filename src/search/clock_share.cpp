#include "search/clock_share.h"

#include <algorithm>

std::int64_t clockAboveLag(std::int64_t clock, std::int64_t overhead) {
    return std::max<std::int64_t>(0, clock - LAG_MOVES_KEPT * std::max<std::int64_t>(0, overhead));
}

std::int64_t moveShare(std::int64_t clock, std::int64_t increment, std::int64_t overhead, std::int64_t moves) {
    const std::int64_t n = std::max<std::int64_t>(1, moves);
    return std::max<std::int64_t>(0, clock + n * (increment - std::max<std::int64_t>(0, overhead))) / n;
}

std::int64_t shortClockShare(std::int64_t clock, std::int64_t overhead, std::int64_t moves) {
    return clockAboveLag(clock, overhead) / (2 * std::max<std::int64_t>(1, moves));
}

std::int64_t suddenDeathShare(std::int64_t clock, std::int64_t overhead) {
    // Half a long game's share of what is above the overheads of the next
    // moves and, below a few hundred milliseconds above them, the few a
    // search needs to see past its first iteration.
    const std::int64_t above =
        std::max<std::int64_t>(0, clock - SUDDEN_DEATH_LAG_MOVES * std::max<std::int64_t>(0, overhead));
    return std::max<std::int64_t>({moveShare(clock, 0, overhead, SUDDEN_DEATH_MOVES),
                                   above / (2 * SUDDEN_DEATH_MOVES), std::min(SHORT_CLOCK_SHARE, above / SHORT_CLOCK_MOVES)});
}
