#pragma once

// The strong search: iterative deepening with aspiration windows over a
// principal variation search with staged, scored move ordering, pruning and
// reductions, and a capture search with check evasions. It sits beside the
// plain search and shares the board, the generators, the legality test, the
// table template and the draw rules; its state that outlives a search (the
// table, the history, the evaluation's caches) is a StrongState the agent
// keeps for the engine's life.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board/board.h"
#include "eval/strong_evaluator.h"
#include "moves/move.h"
#include "search/strong/history.h"
#include "search/pv_line.h"
#include "search/search_agent.h"
#include "search/strong/strength_limit.h"
#include "search/strong/table.h"
#include "search/strong/time_plan.h"

// The longest line a search writes: every number at its widest and a pv of
// PvLine::CAPACITY moves fit.
inline constexpr std::size_t REPORT_LINE_BYTES = 512;

struct StrongState {
    explicit StrongState(std::int64_t megabytes)
        : table(new StrongTable(megabytes)), history(std::make_unique<SearchHistory>()) {
        history->clear();
        report.reserve(MoveIterator::CAPACITY * REPORT_LINE_BYTES);
    }
    ~StrongState() { delete table; }
    StrongState(const StrongState&) = delete;
    StrongState& operator=(const StrongState&) = delete;

    // Everything learned is forgotten: a new game, "Clear Hash".
    void clear() {
        table->clear();
        history->clear();
        evaluator.clear();
    }
    // A table of the new size, made before the old one goes: one that cannot
    // be had leaves the old, and the answer is false.
    bool resize(std::int64_t megabytes) {
        auto* created = new StrongTable(megabytes);
        if (!created->isAllocated()) {
            delete created;
            return false;
        }
        delete table;
        table = created;
        return true;
    }
    std::int64_t megabytes() const { return table->megabytes(); }

    StrongTable* table;
    // Megabytes of tables: on the heap, as the owner of a state may be on a
    // stack.
    std::unique_ptr<SearchHistory> history;
    StrongEvaluator evaluator;
    // The text of a search's report, a line of each root move at most, made
    // once here so that writing one allocates nothing.
    std::string report;
};

class SearchThreads;

class StrongSearch {
public:
    // `searching` is the agent's flag: cleared means "stop".
    StrongSearch(std::atomic<bool>& searching, StrongState& state);
    StrongSearch(std::atomic<bool>& searching, StrongTable& table, SearchHistory& history,
                 StrongEvaluator& evaluator);
    // Returns once the helpers it started have stopped.
    ~StrongSearch();
    StrongSearch(const StrongSearch&) = delete;
    StrongSearch& operator=(const StrongSearch&) = delete;

    // The main search runs these helpers beside its own iterations.
    void setHelpers(SearchThreads* threads) { helpers = threads; }
    // A helper's part: no clock, no limit but the depth, no output; it starts
    // at `depth` and keeps `published` at its node count.
    void becomeHelper(std::int32_t depth, std::atomic<std::uint64_t>& published,
                      std::atomic<std::uint64_t>& publishedHits) {
        isHelper = true;
        uciOutput = false;
        firstDepth = depth;
        publishedNodes = &published;
        publishedTableHits = &publishedHits;
    }

    // Searches the position under the limits, writes the "info" lines and the
    // "bestmove", and clears `searching` before the "bestmove" line.
    void search(const Board& position, const SearchLimits& limits);
    // The iterations alone, without the answer line; the root score.
    std::int32_t iterate(const Board& position, const SearchLimits& limits);

    const Move& getBestMove() const { return bestMove; }
    std::uint64_t nodes = 0;
    // Positions the endgame tables answered, the root's included.
    std::uint64_t tableHits = 0;
    bool uciOutput = true;
    // Whether the static evaluations are damped by the fifty-move counter.
    // A search that labels positions for a network leaves them undamped:
    // the network sees no counter, so its values must not depend on one.
    bool fiftyMoveDamping = true;

private:
    struct RootMove {
        Move move;
        std::int32_t score;
        std::uint64_t subtreeNodes;
    };
    // One of the lines shown: a root move's score and its principal variation,
    // and the iteration that found them.
    struct Line {
        std::int32_t score;
        std::int32_t depth;
        std::int32_t seldepth;
        PvLine pv;
    };
    struct Frame {
        std::int32_t staticEval;
        Move move;        // the move made from this ply; empty for a null move
        Piece movedPiece; // EMPTY for a null move
        // The table move a singular test searches this node without; empty
        // outside such a test.
        Move excluded = EMPTY_MOVE;
        // Double extensions on the line down to this ply.
        std::int32_t doubleExtensions = 0;
    };

    // Searches the root moves from `first` on: those before it are the lines
    // of this iteration already found.
    std::int32_t rootSearch(Board& board, std::int32_t depth, std::int32_t alpha, std::int32_t beta, PvLine& pv,
                            int first);
    // The newest line of this iteration in its place among those before it,
    // best first, the root moves in the same order.
    void sortLines();
    std::int32_t search(Board& board, std::int32_t alpha, std::int32_t beta, std::int32_t depth, std::int32_t ply,
                        bool cutNode, PvLine& pv);
    std::int32_t quiescence(Board& board, std::int32_t alpha, std::int32_t beta, std::int32_t ply, PvLine& pv);
    bool shouldStop();
    // This search's nodes and its helpers'; the same for table hits.
    std::uint64_t totalNodes() const;
    std::uint64_t totalTableHits() const;
    // The score an output line shows: the tables' verdict on the root, when
    // they have one, unless the search found the mate that carries it out.
    std::int32_t shownScore(std::int32_t score) const;
    // A repetition that ends the line as a draw: a position met before after
    // the root, or twice in the game before it.
    bool isRepetition(const Board& board, std::int32_t ply) const;
    // A fail-high or fail-low line of the first line, written only once the
    // search has run a while; it marks the answer's own line as still to be
    // written.
    void writeBoundLine(std::int32_t depth, std::int32_t score, const char* bound, const PvLine& pv, int line);
    // The evaluation `raw` (as the evaluator gives it and the table keeps
    // it) damped by the board's fifty-move counter, unless this search
    // leaves it undamped.
    std::int32_t dampedEval(const Board& board, std::int32_t raw) const;
    // The static evaluation `raw` with the correction learned for the board's
    // pawn structure.
    std::int32_t correctedEval(const Board& board, std::int32_t raw) const;
    // The continuation tables after the moves that led to `ply`.
    Continuations continuationsAt(std::int32_t ply);
    void updateQuietHistory(const Board& board, int ply, const Move& best, const Move* tried, int triedCount,
                            int depth, const Continuations& continuations);
    // `line` counts from 1 and is written only when several lines were asked for.
    void writeIterationLine(std::int32_t depth, std::int32_t score, const char* bound, const PvLine& pv,
                            int line) const;
    // What the lines of one report share: the search's nodes, speed, table
    // use and time when it is written.
    struct Progress {
        std::uint64_t nodes;
        std::uint64_t nps;
        int hashfull;
        std::int64_t millis;
        std::uint64_t tableHits;
    };
    Progress progress() const;
    void appendLine(std::string& text, const Progress& now, const Line& shown, const char* bound, int line) const;
    // Every line a client shows, 1 to lineCount: this iteration's searched
    // lines best first, then `pending` (a bound of the first line, none
    // searched yet) when there is one, then the last iteration's lines whose
    // first moves are not shown yet, at the depth and score they had. A
    // client keeps the lines by their number: anything less than the whole
    // set would leave it an older line beside a newer one, a move twice.
    void writeLineSet(const Line* pending, const char* bound) const;
    // The line as shown: cut after a move that ends the game by repetition
    // or the fifty-move rule.
    PvLine shownPv(const PvLine& pv) const;
    // A search at a chosen strength: the lines of an iteration that has just
    // completed are kept; after the search the answer is drawn among them.
    void keepStrengthLines();
    void answerAtStrength(std::int32_t margin);
    // The reply the answer names to ponder on: the line's second move, else
    // the table's; empty when there is none.
    Move ponderMove() const;

    std::atomic<bool>& searching;
    SearchThreads* helpers = nullptr;
    // The helpers once they are searching this position; null before.
    SearchThreads* runningHelpers = nullptr;
    bool isHelper = false;
    std::int32_t firstDepth = 1;
    std::atomic<std::uint64_t>* publishedNodes = nullptr;
    std::atomic<std::uint64_t>* publishedTableHits = nullptr;
    // The endgame tables for this search: the most pieces probed (0: no
    // probes), the least depth, the fifty-move rule, the root's verdict.
    std::int32_t tablePieces = 0;
    std::int32_t tableDepth = 1;
    bool tableFiftyMoveRule = true;
    std::optional<std::int32_t> rootTableScore;
    StrongTable& table;
    SearchHistory& history;
    StrongEvaluator& evaluator;
    // The state's report text; null for a search without output of its own.
    std::string* report = nullptr;

    StrongTimePlan plan;
    std::int64_t startTime = 0;
    std::uint64_t nodeLimit = 0;
    std::int32_t seldepth = 0;
    std::int32_t completedDepth = 0;
    std::int32_t rootDepth = 0;
    std::uint32_t testsUntilClockRead = 1;
    bool stopped = false;

    // The position searched, with its game history, for the shown lines.
    Board rootBoard;
    RootMove rootMoves[MoveIterator::CAPACITY];
    int rootMoveCount = 0;
    // This iteration's lines, best first: the first `linesDone` are searched,
    // line k's root move is rootMoves[k].
    Line lines[MoveIterator::CAPACITY];
    int linesDone = 0;
    // The lines of the last complete iteration, best first; none before the
    // first one ends.
    Line previousLines[MoveIterator::CAPACITY];
    int previousCount = 0;
    int lineCount = 1;
    // Several lines were asked for: every line says its number, even when
    // there are fewer moves.
    // The answer is a line the strength level chose below the best.
    bool strengthAnswer = false;
    bool numberedLines = false;
    // The root move whose search in the current iteration finished with the
    // best score so far, and its line; empty until one did.
    Move iterationBest = EMPTY_MOVE;
    std::int32_t iterationScore = 0;
    PvLine iterationPv;

    Move bestMove = EMPTY_MOVE;
    std::int32_t bestScore = 0;
    std::int32_t bestDepth = 1;
    PvLine bestPv;
    bool bestLineWritten = false;
    StrengthCandidates strengthLines;

    Frame frames[MAX_PLY + 4];
};
