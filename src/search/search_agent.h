#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "moves/move.h"
#include "search/clock_share.h"
#include "search/ponder_clock.h"
#include "search/strong/tablebases.h"
#include "search/strong/strength_limit.h"
#include "search/transposition_table.h"

struct StrongState;
class SearchThreads;

// Which searcher a "go" starts: the "Search" option.
enum SearchKind : std::int32_t { SIMPLE_SEARCH = 0, STRONG_SEARCH = 1 };

enum SearchMode : std::int32_t {
    SEARCH_TIME = 0,
    SEARCH_DEPTH = 1,
    SEARCH_MOVESTOGO = 2,
    SEARCH_MOVETIME = 3,
    SEARCH_SEARCHMOVES = 4,
    SEARCH_INFINITE = 5,
};

inline constexpr std::int32_t MAX_SEARCH_DEPTH = 40;
// The strong search's deepest iteration: as deep as its stacks allow.
inline constexpr std::int32_t MAX_STRONG_DEPTH = 127;

// The deepest iteration a "go mate N" without a depth searches in each
// search: past it a mate in N would have shown, so the position has none
// that the search can find.
std::int32_t plainMateDepth(std::int32_t moves);
std::int32_t strongMateDepth(std::int32_t moves);

// The most lines "MultiPV" may ask for, as clients expect of it: more than
// any position has legal moves, and a search shows at most its root moves,
// so nothing is sized by it.
inline constexpr std::int32_t MAX_MULTI_PV = 500;

// What one search run is allowed to do, fixed when the search is started.
// Every search the engine has obeys these the same way. Every limit set here
// holds at once and the first one reached ends the search: the deepest
// iteration, the time (unless depthLimited), the hard deadline, the nodes, a
// mate found within mateLimit moves and "stop".
//
// The soft limits (timeLimit, nodeLimit) never end the first iteration, so
// that the move played was searched. Only "stop" and hardLimit do; the answer
// of a first iteration cut off is then the best root move whose search
// finished in it, else the first legal move (see root_answer.h).
struct SearchLimits {
    std::int32_t maxDepth = MAX_SEARCH_DEPTH;
    // The same bound for the strong search, which goes deeper where no depth
    // was asked for.
    std::int32_t strongMaxDepth = MAX_STRONG_DEPTH;
    bool depthLimited = true;   // true: no time limit
    bool infinite = false;      // the answer waits for "stop"
    std::int32_t timeLimit = 0; // milliseconds of wall time; never ends the first iteration
    // Milliseconds of wall time from the search's start after which the
    // search ends wherever it is, the first iteration too; 0: none. Every
    // search under a clock or a movetime has one, so that an expensive first
    // iteration cannot lose on time.
    std::int32_t hardLimit = 0;
    std::uint64_t nodeLimit = 0; // 0: none; never ends the first iteration
    // The strong search only: no new iteration starts once one has ended at
    // this many nodes or more (0: none), so that a move costs about the same
    // whatever the depth it reaches; nodeLimit still bounds the last one.
    std::uint64_t softNodeLimit = 0;
    std::int32_t mateLimit = 0;  // moves of the side to move; 0: none
    // The lines the strong search shows, best first (1 to MAX_MULTI_PV); the
    // plain search shows one.
    std::int32_t multiPv = 1;
    // Playing at a chosen strength (strength_limit.h), the strong search
    // only: the lines of its complete iterations are kept and the answer is
    // drawn among those within `strengthMargin` centipawns of the best.
    bool limitStrength = false;
    std::int32_t strengthMargin = 0;
    // A game under the clock: a single legal move is played after one
    // iteration, since nothing deeper can change it.
    bool underClock = false;
    // The root moves to search; empty: all of them. Filled before the search
    // thread starts, read only at the root.
    std::vector<Move> searchMoves;
    // The raw clock of the side to move and the "movetime" asked for, for a
    // search that makes its own time plan (-1: no movetime).
    std::int32_t clockTime = 0;
    std::int32_t clockIncrement = 0;
    std::int32_t movesToGo = 0;
    std::int32_t moveTime = -1;
    // What every move costs beyond its thinking ("Move Overhead"), in
    // milliseconds: see clock_share.h.
    std::int32_t moveOverhead = DEFAULT_MOVE_OVERHEAD;
    // A "go ponder": while the clock waits, only "stop" or the iterations
    // running out end the search, and the answer waits for "ponderhit" or
    // "stop"; from "ponderhit" on the limits above hold, their times counted
    // from it. Null for every other search.
    const PonderClock* ponder = nullptr;
    // The strong search's endgame tables: what the options ask of the
    // probes, and, when the root is in the tables, the score of its result
    // (searchMoves then holds the moves that keep it) and the probes that
    // found it.
    TableSettings tables;
    std::optional<std::int32_t> tableRootScore;
    std::uint64_t tableRootProbes = 0;
};

// A search to the given depth and nothing else, as the tools and tests run it.
inline SearchLimits depthLimits(std::int32_t depth) {
    SearchLimits limits;
    limits.maxDepth = depth;
    limits.strongMaxDepth = depth;
    return limits;
}

// The strong search at a chosen level ("UCI_LimitStrength", "UCI_Elo"): the
// level's node budget, unless the limits ask for fewer nodes, at least the
// level's lines, and the margin of its move choice.
void limitToStrength(SearchLimits& limits, std::int32_t elo);

// With an increment and without moves to go the plain search shares the
// clock among at least this many moves, so that the clock lasts the game.
inline constexpr std::int64_t MIN_MOVES_LEFT = 20;

inline const std::string DEFAULT_HASH_TABLE_NAME = "DefaultHashTable";

// The megabytes the table of the search not in use keeps.
inline constexpr std::int64_t IDLE_TABLE_MEGABYTES = 1;

// The one object through which the command loop hands a position and limits
// to the search thread, stops it and manages the tables.
//
// Threading contract: the main thread owns every field but `searching` and
// `ponderClock`. A search reads only `searchBoard` and `searchLimits`, both
// written by startSearch() before the thread starts and never again while it
// runs, the ponder clock its limits point to, and the current table, which
// nothing replaces or clears while a search runs (those commands call
// waitForSearch() first). `searching` is the one flag both threads write.
// The strong search's helper threads read the same, are started and stopped
// by the search thread, and have stopped when it ends; only commands that
// wait for the search make or end them.
class SearchAgent {
public:
    static SearchAgent& getInstance();

    SearchAgent();
    SearchAgent(const SearchAgent&) = delete;
    SearchAgent& operator=(const SearchAgent&) = delete;

    void startSearch();
    // "stop" (and "quit"): ends the search, and the wait of a ponder search.
    void stopSearch();
    // "ponderhit": a ponder search goes on under its time plan, which starts
    // now; nothing else is changed by it.
    void ponderHit();
    // Stops a running search and returns once its thread has ended (its
    // "bestmove" is written by then).
    void waitForSearch();
    void newGame();
    void setFen(const std::string& fen);
    // Both answer the move token that ended the list early, or empty.
    std::string setMoves(const std::string& moves);
    std::string setFenAndMoves(const std::string& fen, const std::string& moves);
    std::int32_t timeToThink() const;
    // The hard deadline for a budget of timeToThink(); 0 outside the clock
    // and movetime.
    std::int32_t hardDeadline(std::int32_t budget) const;
    SearchLimits limitsForMode() const;

    // Both answer false, and write an "info string", when the table cannot be
    // allocated; setHashSize then keeps the table it had.
    bool createHashTable();
    void clearHash();
    bool setHashSize(std::int64_t megabytes);
    // With the strong search chosen, waits for a running search and makes
    // the helper threads the count asks for; otherwise only stores it.
    void setThreads(std::int32_t n);
    // Waits for a running search, as a new table does; the next "go" uses it.
    void setSearchKind(SearchKind kind);
    // The strong search's table, history and evaluation, made on first use.
    StrongState& strongState();
    void destroyHashTables();
    HashTable* table() const {
        return currentTable < hashTables.size() ? hashTables[static_cast<std::size_t>(currentTable)] : nullptr;
    }

    // Mate scores are stored as distances from the storing node and turned
    // back into distances from the root on a hit, so that a mate found
    // through the table reports the right length.
    bool hashPut(const Board& board, std::int32_t score, std::int32_t depth, std::int32_t ply, std::int32_t flag,
                 const Move& move);
    std::optional<HashData> hashGet(const Board& board, std::int32_t ply) const;
    int hashfull() const;

    Board board;
    SearchMode searchMode = SEARCH_TIME;
    std::atomic<bool> searching{false};
    std::int64_t hashSize = 64;
    // The "Threads" option: defaultThreads() unless set.
    std::int32_t threads = 1;
    // The "Move Overhead" option: what every move costs beyond its thinking.
    std::int32_t moveOverhead = DEFAULT_MOVE_OVERHEAD;
    std::int32_t multiPv = 1; // the "MultiPV" option
    TableSettings tables;     // "SyzygyProbeDepth", "Syzygy50MoveRule", "SyzygyProbeLimit"
    // "UCI_LimitStrength" and "UCI_Elo": read by the next "go" of the strong search.
    bool limitStrength = false;
    std::int32_t limitedElo = DEFAULT_LIMITED_ELO;
    std::int32_t whiteTime = 0;
    std::int32_t whiteIncrement = 0;
    std::int32_t blackTime = 0;
    std::int32_t blackIncrement = 0;
    std::int32_t depth = 5;
    std::int32_t movesToGo = 0;
    std::int32_t moveTime = 0;
    bool infinite = false;
    // Limits a "go" line names besides the one that chose its mode, such as
    // the depth of "go wtime 1000 btime 1000 depth 3"; empty when the last
    // "go" did not name them.
    std::optional<std::int32_t> depthLimit;
    std::optional<std::int32_t> moveTimeLimit;
    std::optional<std::int64_t> nodesLimit;
    std::optional<std::int32_t> mateLimit;
    bool waitForStop = false;             // "infinite" anywhere in the line
    bool ponder = false;                  // "ponder" anywhere in the line
    std::vector<std::string> searchMoves; // as typed; the illegal ones are dropped at the start
    std::uint64_t currentTable = 0;
    std::vector<HashTable*> hashTables;
    SearchKind searchKind = SIMPLE_SEARCH;
    StrongState* strong = nullptr;

    Board searchBoard;
    SearchLimits searchLimits;
    // Written by the command thread ("go ponder", "ponderhit", "stop"), read
    // by a ponder search.
    PonderClock ponderClock;

private:
    void resetLimits();
    // A plain table of that size in place of the current one, made before
    // the old one goes; false, with the old one kept, when it cannot be had.
    bool replacePlainTable(std::int64_t megabytes);
    // The strong search's helper threads for `threads`: made only when the
    // count differs from the one made.
    void prepareThreads();
    std::thread searchThread;
    SearchThreads* helpers = nullptr;
};
