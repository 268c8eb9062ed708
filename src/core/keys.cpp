/*
 * Fills the key tables from the shared generator's single sequence, so moving a loop changes every
 * key drawn after it.
 */
#include "core/keys.h"

#include "core/random.h"

Key pieceSquareKeys[PIECE_COUNT][SQUARE_COUNT];
Key sideKey;
Key enPassantKeys[FILE_COUNT];
Key castleKeys[CASTLE_INDEX_COUNT];

void initKeys() {
    for (auto& row : pieceSquareKeys)
        for (Key& k : row) k = nextRandom();
    sideKey = nextRandom();
    for (Key& k : enPassantKeys) k = nextRandom();
    for (Key& k : castleKeys) k = nextRandom();
}
