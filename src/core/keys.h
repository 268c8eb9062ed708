#pragma once

// Zobrist key tables, filled once by initKeys() at start-up and read-only after.

#include "core/types.h"

extern Key pieceSquareKeys[PIECE_COUNT][SQUARE_COUNT]; // the EMPTY row is filled but unused
extern Key sideKey;                                     // in the key exactly when Black is to move
extern Key enPassantKeys[FILE_COUNT];                   // by file of the double-stepped pawn
extern Key castleKeys[CASTLE_INDEX_COUNT];              // by white rights * 4 + black rights

// Draws 857 numbers in a fixed order: piece-major squares, side, en passant, castling.
void initKeys();
