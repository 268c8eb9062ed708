#pragma once

// The hidden layer of the learned evaluation, seen from each side, for the
// positions of the line a search is in: one slot a ply, pushed when a move
// (or a null move) is made and popped when it is unmade. A push only notes
// what the move changed; the values are brought up to date from the nearest
// computed ply below when the position is evaluated, so that the many
// positions a search leaves without an evaluation cost no update. Fixed
// arrays: nothing allocates during a search.

#include <cassert>
#include <cstdint>

#include "board/board.h"
#include "eval/nnue/network.h"
#include "eval/nnue/kernels.h"

// The search's deepest ply and a few more.
inline constexpr int ACCUMULATOR_PLIES = 132;

struct Accumulator {
    // values[c]: the hidden layer from c's perspective (its first `hidden`
    // values).
    alignas(64) std::int16_t values[COLOR_COUNT][NETWORK_MAX_HIDDEN];
};

// How each perspective sees the position with these piece sets: by its own
// king's square.
struct PerspectiveViews {
    FeatureView of[COLOR_COUNT];
};
PerspectiveViews viewsOf(const NetworkShape& shape, const Bitboard* pieces);

// What a move changed on the board: the pieces that left squares and the
// pieces that arrived on squares. Four each cover every move of chess and
// castling of any kind (king and rook both leave and arrive); a change of
// more (two positions that are no move apart) asks for a refresh instead.
struct PieceChanges {
    static constexpr int MAX = 4;
    int removedCount = 0;
    int addedCount = 0;
    bool tooMany = false;
    Piece removedPiece[MAX];
    Square removedSquare[MAX];
    Piece addedPiece[MAX];
    Square addedSquare[MAX];
};

// The changes between two positions' piece sets. Found by comparing the
// sets rather than by reading the move, so that every kind of move (en
// passant, promotions, castling in any form) is handled the same way.
PieceChanges changesBetween(const Bitboard* before, const Bitboard* after);

// The accumulator of the position with these piece sets, from scratch.
void refreshAccumulator(const Network& network, const NetworkKernels& kernels, const Bitboard* pieces,
                        Accumulator& accumulator);

// Beyond every value a position can deserve, and far from the mate scores.
inline constexpr std::int32_t NETWORK_VALUE_LIMIT = 30000;

// The network's value of the position for the side to move, in centipawns,
// from its accumulator, within NETWORK_VALUE_LIMIT.
std::int32_t networkValue(const Network& network, const NetworkKernels& kernels, const Accumulator& accumulator,
                          const Board& board);

// The hidden layer of each perspective and king view as last computed, with
// the piece sets it was computed for: a perspective whose king changes its
// view (another bucket, or across the mirror) takes the entry of its new
// view and adds and subtracts only the pieces that differ from that entry's,
// a few where a king goes back and forth, instead of every piece.
class RefreshCache {
public:
    // Every entry the bias of the network and no piece, unless the cache
    // was made for this network already.
    void prepare(const Network& network);
    // `out` = the perspective's hidden layer for the piece sets, seen so.
    void refresh(const Network& network, const NetworkKernels& kernels, const Bitboard* pieces, Color perspective,
                 const FeatureView& view, std::int16_t* out);

private:
    struct Entry {
        alignas(64) std::int16_t values[NETWORK_MAX_HIDDEN];
        Bitboard pieces[PIECE_COUNT - 1];
    };
    std::uint64_t networkId = 0;
    // By perspective, king bucket and whether the board is mirrored.
    Entry entries[COLOR_COUNT][NETWORK_MAX_KING_BUCKETS][2];
};

class AccumulatorStack {
public:
    // The root of a line: the only slot, computed from the refresh cache.
    void reset(const Network& network, const NetworkKernels& kernels, const Board& board);
    // The board has just made a move or a null move.
    void push(const Board& board) {
        assert(top + 1 < ACCUMULATOR_PLIES);
        Slot& slot = slots[++top];
        slot.changes = changesBetween(slots[top - 1].pieces, board.pieceBitboards);
        for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p) slot.pieces[p] = board.pieceBitboards[p];
        slot.views = viewsOf(network->shape, slot.pieces);
        slot.computed = false;
    }
    void pop() {
        assert(top > 0);
        --top;
    }
    // The top position's accumulator, brought up to date.
    const Accumulator& current();
    // Whether the top slot is the position of `board` (for assertions).
    bool holds(const Board& board) const;
    int depth() const { return top; }

private:
    struct Slot {
        Accumulator accumulator;
        Bitboard pieces[PIECE_COUNT - 1];
        PieceChanges changes;
        PerspectiveViews views;
        bool computed;
    };
    void update(const Slot& from, Slot& to);

    const Network* network = nullptr;
    const NetworkKernels* kernels = nullptr;
    int top = 0;
    Slot slots[ACCUMULATOR_PLIES];
    RefreshCache cache;
};
