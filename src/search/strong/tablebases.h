#pragma once

// Syzygy endgame tables for the strong search, probed through Fathom
// (Debian's libfathom). The tables are loaded by the command thread while no
// search runs, and read-only from then on: every search thread may probe the
// win-draw-loss tables at once. Each table is mapped and set up when it is
// loaded, so that no probe during a search maps a file or allocates.
//
// A build without the library (QUORVEL_SYZYGY off, or the library missing)
// keeps the same interface: nothing loads and nothing is ever found.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

struct SearchLimits;

// What the options ask of the probes; the agent keeps it, the searches read
// a copy in their limits.
struct TableSettings {
    std::int32_t probeDepth = 1;   // "SyzygyProbeDepth"
    bool fiftyMoveRule = true;     // "Syzygy50MoveRule"
    std::int32_t probeLimit = 7;   // "SyzygyProbeLimit"
};

// Win, draw or loss of the side to move, as the tables store it.
enum TableResult : std::int32_t {
    TABLE_LOSS = 0,
    TABLE_BLESSED_LOSS = 1, // lost, but not within the fifty-move rule
    TABLE_DRAW = 2,
    TABLE_CURSED_WIN = 3,   // won, but not within the fifty-move rule
    TABLE_WIN = 4,
};

// The score of a table result `ply` plies from the root: a win or loss in
// the band of score.h, a draw 0. While the fifty-move rule counts, a win or
// loss that it turns into a draw is a draw.
std::int32_t tableScore(TableResult result, std::int32_t ply, bool fiftyMoveRule);

// Whether this build can read tables at all.
bool tablebasesAvailable();

// Loads the tables in the folders of `path` (separated by ':'); empty or
// "<empty>" unloads them. Returns the lines to write: one per folder or file
// that could not be used, naming it, then (when anything was asked for) the
// count of tables and their largest piece count. Only while no search runs.
std::vector<std::string> loadTablebases(const std::string& path);

// The most pieces of a loaded table; 0 when none is loaded.
std::int32_t tablebasePieces();

// The pieces a search probes up to under these settings: 0 for none.
std::int32_t probePieces(const TableSettings& settings);

// The table's result for the side to move, when the position is in a loaded
// table; false when it is not (or has castling rights). Thread-safe.
bool probeResult(const Board& board, TableResult& result);

// The root's moves cut to those that keep the best result the tables give
// (win within the fifty-move rule where the tables and the move counter
// allow one), into limits.searchMoves, and the score that result is worth
// into limits.tableRootScore; nothing changes when the root is in no table.
// Only the command thread calls it: the distance probe is not thread-safe.
void applyRootTables(const Board& board, SearchLimits& limits);
