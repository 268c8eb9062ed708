/*
 * Plays one opening twice with colours swapped and adds up both results from the first side's
 * view. The two search states live as long as the player, so a player serves one pair at a time.
 * Before each move come the stop check, the rules and the ply cap; after each search comes the
 * adjudicator.
 */
#include "pair_games.h"

#include <algorithm>

PairPlayer::PairPlayer(const SelfPlaySettings& given)
    : settings(given), sides{StrongState(given.hashMegabytes), StrongState(given.hashMegabytes)} {}

int PairPlayer::playGame(const Board& opening, std::span<const std::int32_t> white,
                         std::span<const std::int32_t> black, const std::atomic<bool>& stop, bool& stopped,
                         std::uint64_t& nodes) {
    Board board = opening;
    for (StrongState& side : sides) side.clear();
    SearchLimits limits;
    limits.softNodeLimit = settings.softNodes;
    // A hard limit below the soft one is raised to it: soft 6000 with hard 1000 gives 6000 for
    // both.
    limits.nodeLimit = std::max(settings.hardNodes, settings.softNodes);
    Adjudicator adjudicator(settings);
    const int firstMove = board.moveCounter;
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) {
            stopped = true;
            return 0;
        }
        int whiteResult = 0;
        if (gameEndByRule(board, whiteResult) != GameEnd::DROPPED) return whiteResult;
        const int plies = board.moveCounter - firstMove;
        if (plies >= settings.maxPlies) return 0;

        const Color side = board.sideToMove;
        // Both sides search in turn here, so the mover's values must be set before every search.
        setTunables(side == WHITE ? white : black);
        searching.store(true);
        StrongSearch search(searching, sides[side]);
        search.uciOutput = false;
        const std::int32_t score = search.iterate(board, limits);
        searching.store(false);
        nodes += search.nodes;
        if (adjudicator.afterSearch(side, score, plies, whiteResult) != GameEnd::DROPPED) return whiteResult;

        MoveBackup backup;
        board.doMove(search.getBestMove(), backup);
    }
}

PairOutcome PairPlayer::playPair(const Board& opening, std::span<const std::int32_t> first,
                                 std::span<const std::int32_t> second, const std::atomic<bool>& stop) {
    PairOutcome outcome;
    const int firstWithWhite = playGame(opening, first, second, stop, outcome.stopped, outcome.nodes);
    // Negated because first plays Black here: a White win in both games gives 1 and -1, so 0 in
    // all. A game given up returns 0 and is tallied as a draw, so callers must check stopped
    // first.
    const int firstWithBlack = -playGame(opening, second, first, stop, outcome.stopped, outcome.nodes);
    for (const int r : {firstWithWhite, firstWithBlack}) {
        outcome.result += r;
        if (r > 0) ++outcome.games.plusWins;
        else if (r < 0) ++outcome.games.plusLosses;
        else ++outcome.games.draws;
    }
    return outcome;
}
