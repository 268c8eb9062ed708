#pragma once

// The invariants each fuzz target checks for one input. A broken invariant
// aborts with a message, which libFuzzer reports as a finding; the same
// functions replay the kept inputs in the ordinary test suite.

#include <string_view>

namespace fuzz {

// Fills the key tables and sets up the agent and the front end with a small
// table. Call once before any check.
void initialise();

// The input is FEN text, read with standard rules and with Chess960's: the
// board it gives is consistent, survives the trip through toFen, and every
// move two plies deep is made and taken back exactly.
void checkFen(std::string_view input);

// The first byte picks a fixed position, the rest is a move list played on it:
// the board stays consistent with both kings, every move from there is made
// and taken back exactly, and a depth-1 search (cut off after a few
// milliseconds) returns a legal move and leaves its board as it found it.
void checkMoveText(std::string_view input);

// The input is command lines for the real command loop (the self-test line
// is left out: it runs for seconds), read as an interface sends them: after a
// "go" the next line waits a little for the answer. Every accepted "go" ends
// in one "bestmove", named first in the pv of the exact score line before
// it; every "isready" gets "readyok", every "uci" "uciok", and the agent's
// board and table stay usable. Each input starts with the options at their
// defaults, a 1 MB table and a new game.
void checkCommands(std::string_view input);

} // namespace fuzz
