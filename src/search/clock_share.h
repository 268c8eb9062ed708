#pragma once

// The arithmetic both time plans share: how much of a clock one move may
// think with, once "Move Overhead" is kept back.
//
// Move Overhead is what every move costs beyond the engine's own thinking:
// the interface's and the network's lag, charged to the clock with the move.
// So it is taken off every move's share and kept back for each move a share
// plans for, and the clock never runs into it: a plan that divides the clock
// among n moves first keeps n overheads back. What a short clock with an
// increment still gets keeps back the overheads of this move and the next,
// so that a game settles with the clock well above the overhead; in sudden
// death, where nothing refills it, those of SUDDEN_DEATH_LAG_MOVES moves.

#include <cstdint>

// The "Move Overhead" option's default and largest value, in milliseconds.
// The default is an interface's lag with a little to spare (xboard and
// polyglot charge about 15 ms a move, a match runner about 1): at 50 ms a
// move a 10+0 game thought half as long in its middle game and lost
// 93 ± 54 Elo to the plan of a fixed 20 ms a move.
inline constexpr std::int32_t DEFAULT_MOVE_OVERHEAD = 20;
inline constexpr std::int32_t MAX_MOVE_OVERHEAD = 5000;

// The moves whose overhead every bound keeps back at least: the move being
// searched and the next, so that reaching a bound leaves the next move its
// lag and a little time to think.
inline constexpr std::int64_t LAG_MOVES_KEPT = 2;

// In sudden death (no increment, no moves to go) nothing refills the clock,
// and a game may last 150 moves or more: the clock is shared among this many,
// so that a hundred moves later a quarter to a half of it is left.
inline constexpr std::int64_t SUDDEN_DEATH_MOVES = 70;

// Nothing refills a sudden-death clock: where the overheads of a long game
// take most of it, a move's share counts only what is above the overheads
// of this many moves. So a Move Overhead raised to a bot's lag makes the
// engine play faster, and the clock pays for more moves.
inline constexpr std::int64_t SUDDEN_DEATH_LAG_MOVES = 20;

// Below a handful of seconds a sudden-death clock's share is at least
// SHORT_CLOCK_SHARE while it holds SHORT_CLOCK_MOVES of them above the
// overheads of SUDDEN_DEATH_LAG_MOVES moves, then a SHORT_CLOCK_MOVES-th of
// what it holds there.
inline constexpr std::int64_t SHORT_CLOCK_SHARE = 5;
inline constexpr std::int64_t SHORT_CLOCK_MOVES = 40;

// The hard deadline of the plain search under the clock: this share of the
// clock above the kept-back overheads, and never less than the budget nor
// HARD_LIMIT_FLOOR, so that even a nearly empty clock lets a small first
// iteration finish. The strong plan's hard bound has the same floor.
inline constexpr std::int64_t HARD_LIMIT_DIVISOR = 4;
inline constexpr std::int64_t HARD_LIMIT_FLOOR = 5;

// The clock less the overheads of LAG_MOVES_KEPT moves, never below 0: the
// most any bound may spend.
std::int64_t clockAboveLag(std::int64_t clock, std::int64_t overhead);

// One move's share of `clock` shared among `moves` moves, each of which
// brings `increment` and costs `overhead`: the clock and the increments
// less every move's overhead, divided among them (0 when the overheads
// take it all).
std::int64_t moveShare(std::int64_t clock, std::int64_t increment, std::int64_t overhead, std::int64_t moves);

// The least one of `moves` moves gets where the overheads take most of the
// clock: half its share of what is above those of the next LAG_MOVES_KEPT
// moves. It still grows with the clock and falls smoothly to nothing there.
std::int64_t shortClockShare(std::int64_t clock, std::int64_t overhead, std::int64_t moves);

// The milliseconds one move of a sudden-death game may spend: both searches
// plan with it.
std::int64_t suddenDeathShare(std::int64_t clock, std::int64_t overhead);
