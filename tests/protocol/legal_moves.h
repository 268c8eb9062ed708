#pragma once

// Legality on the test side: which moves are legal in a position, whether a
// printed line of moves can be played in order, and which position a
// "position" line sets. Built on the engine library's generators, make/unmake
// and check test (the perft-verified path), with its own move-text reading so
// that it does not share the engine's text parsing.

#include <optional>
#include <string>
#include <vector>

#include "board/board.h"

namespace legal {

// Coordinate texts of every legal move, e.g. e2e4 and e7e8q.
std::vector<std::string> moves(const Board& board);

bool isLegal(const Board& board, const std::string& move);

// Plays the move when it is legal; otherwise leaves the board as it was.
bool play(Board& board, const std::string& move);

// How many leading moves of the list can be played in order from the board;
// the list's size when all of them can.
std::size_t legalPrefix(Board board, const std::vector<std::string>& line);

bool inCheck(const Board& board);

// Blank-separated words; runs of blanks count as one.
std::vector<std::string> words(const std::string& text);

// The position a "position" line leaves the engine in, read as the engine
// reads it: "startpos" with or without "moves", "fen FEN" with or without
// "moves"; the move list ends at the first word that is not a legal move.
// Empty when the line is of no known form and the position stays unchanged.
// With chess960 the board is read as "UCI_Chess960" reads it.
std::optional<Board> positionFromCommand(const std::string& line, bool chess960 = false);

// The moves after " pv " in an iteration line; empty when there is none.
std::vector<std::string> pvOf(const std::string& infoLine);

} // namespace legal
