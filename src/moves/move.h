#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"

inline constexpr std::int32_t DEFAULT_MOVE_SCORE = -32000;

// A move carries only its squares, the promotion piece and an ordering score;
// the moving and captured pieces, castling and en passant are read from the
// board when it is made.
struct Move {
    std::int32_t from = NO_SQUARE;
    std::int32_t to = NO_SQUARE;
    std::int32_t promotion = EMPTY;
    std::int32_t score = DEFAULT_MOVE_SCORE;

    constexpr bool isEmpty() const { return from == NO_SQUARE || to == NO_SQUARE; }
    constexpr bool sameMove(const Move& other) const {
        return from == other.from && to == other.to && promotion == other.promotion;
    }
};

inline constexpr Move EMPTY_MOVE{};

// Undo record of one move; the caller keeps it on its stack. Its fields are
// left unset until doMove or doNullMove fills them: the search declares one
// for every move it makes, and setting them twice cost more than the undo.
// doMove writes every field and undoMove reads no other; doNullMove writes
// the key, en passant, the rights, the plies and the castle flags, which are
// what undoNullMove reads.
struct MoveBackup {
    bool whiteKingSideCastle;
    bool whiteQueenSideCastle;
    bool blackKingSideCastle;
    bool blackQueenSideCastle;
    bool hasCapture;
    bool hasPromotion;
    Key key;
    Piece capturedPiece;
    Square capturedSquare;
    int whiteCastleRights;
    int blackCastleRights;
    Square enPassant;
    Piece movedPiece;
    Square from;
    Square to;
    int halfMoveClock;
    int pliesSinceIrreversible;
};

// The fixed-capacity move list of one position. 218 legal moves are possible
// and a FEN may give any number of pieces, so the list holds 256 and the add
// is guarded: a move beyond the capacity is dropped, never written past the end.
class MoveIterator {
public:
    static constexpr std::size_t CAPACITY = 256;

    // The slots are left unwritten: a node builds a list for every position,
    // and filling 256 slots cost more than generating the moves. Only slots
    // below size are ever read, and add writes every one of those.
    MoveIterator() {}
    virtual ~MoveIterator() = default;

    void add(Square from, Square to, Piece promotion = EMPTY) {
        if (size < CAPACITY) moves[size++] = Move{from, to, promotion, DEFAULT_MOVE_SCORE};
    }

    bool hasNext() const { return index < size; }
    Move& next() { return moves[index++]; }
    void rewind() { index = 0; }

    // Stable bubble sort, highest score first, with early exit.
    void sort();

    union {
        Move moves[CAPACITY];
    };
    std::uint64_t size = 0;
    std::uint64_t index = 0;
};
