#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/evaluator.h"
#include "moves/move.h"
#include "search/pv_line.h"
#include "search/score.h"
#include "search/search_agent.h"

inline constexpr std::int32_t MAX_NULL_BETA = 199999;
inline constexpr std::int32_t QUIESCENCE_DEPTH = 10;

// Iterative deepening over the root moves with a fail-hard principal
// variation search below, a null move, repetition and fifty-move draws and a
// capture-only quiescence search. Lives on the search thread's stack.
class SimplePVSearch {
public:
    explicit SimplePVSearch(SearchAgent& searchAgent);
    virtual ~SimplePVSearch() = default;

    void setLimits(const SearchLimits& limits);

    // Searches the position the agent prepared for this search.
    virtual void search();
    // Searches the given position; writes the output and clears the agent's
    // `searching` flag before the "bestmove" line.
    void search(const Board& position);
    virtual std::int32_t getScore() { return score; }

    std::int32_t rootSearch(Board& board);
    // The one stop rule of the root loop and of every node: "stop" (the
    // agent's flag cleared), the hard deadline, or, once the first iteration
    // is done, the time and node limits; a ponder search's limits hold only
    // from "ponderhit" on, its times counted from it. Once true it stays true
    // for the rest of the search, so that nothing found after it is trusted.
    bool shouldStop();

    std::int32_t pvSearch(Board& board, std::int32_t alpha, std::int32_t beta, std::int32_t depth, std::int32_t ply,
                          PvLine& pv, bool allowNull);
    std::int32_t quiescence(Board& board, std::int32_t alpha, std::int32_t beta, std::int32_t depth, PvLine& pv);
    bool isDraw(const Board& board) const;
    // The score of a node the draw test found drawn: 0, unless the fifty-move
    // count ran out with the side to move checkmated, which is a mate.
    std::int32_t drawScore(const Board& board, std::int32_t ply) const;


    const Move& getBestMove() const { return bestMove; }

    SearchAgent& agent;
    std::int32_t maxDepth = 40;
    std::int32_t score = 0;
    bool uciOutput = true;
    std::int32_t timeLimit = 0;
    std::int32_t hardLimit = 0; // 0: none
    std::int64_t startTime = 0; // wallMicros() when the search began
    std::uint64_t nodes = 0;
    std::int32_t searchTime = 0;
    bool depthLimited = true;
    bool infinite = false;
    std::uint64_t nodeLimit = 0;    // 0: none
    std::int32_t mateLimit = 0;     // 0: none
    bool underClock = false;
    std::vector<Move> searchMoves;  // empty: every root move
    const PonderClock* ponder = nullptr; // a "go ponder"'s clock; null otherwise
    // The time and node limits may end the search only once the first
    // iteration is done, so that every move played was searched.
    bool softLimitsArmed = false;
    Evaluator evaluator;

private:
    void writeIterationLines(std::int32_t depth, const PvLine& line) const;
    // The static score of the position the move leaves, for the side that
    // makes it.
    std::int32_t staticScoreOf(Board& board, const Move& move);
    // A result found after the stop may rest on subtrees cut short, so the
    // table takes nothing once the stop is seen.
    void store(const Board& board, std::int32_t score, std::int32_t depth, std::int32_t ply, std::int32_t flag,
               const Move& move);
    // Stop tests between two readings of the clock: a reading costs tens of
    // nanoseconds and this many tests take some microseconds, so a time limit
    // is met within a fraction of a millisecond.
    static constexpr std::uint32_t CLOCK_READ_INTERVAL = 128;
    Move bestMove = EMPTY_MOVE;
    Move firstLegalMove = EMPTY_MOVE;
    std::uint32_t testsUntilClockRead = 1;
    bool stopped = false;
};
