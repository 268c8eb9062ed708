/*
 * Keeps the network's hidden layer in step with the pieces on the board and turns it into a score.
 * Each slot of the stack holds a position's pieces and its differences from the slot below;
 * current() carries values forward from the last computed slot, row by row where a perspective's
 * view is unchanged and through the refresh cache where it is not. networkValue then weighs the
 * finished layer. reset has to come first, since it sets the network, the kernels and the computed
 * root that the rest builds on. Additions wrap in 16 bits, so rows may be added and removed in any
 * order.
 */
#include "eval/nnue/accumulator.h"

#include <algorithm>

// A pawn on e4 that captures a pawn on d5 gives two removals and one addition; a null move gives
// none. Once tooMany is set the lists stop part way and must not be applied.
PieceChanges changesBetween(const Bitboard* before, const Bitboard* after) {
    PieceChanges changes;
    for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p) {
        const Bitboard changed = before[p] ^ after[p];
        if (!changed) continue;
        for (Bitboard b = changed & before[p]; b; b &= b - 1) {
            // Tested before the write: a fourth entry still fits, a fifth would land past the
            // arrays.
            if (changes.removedCount == PieceChanges::MAX) {
                changes.tooMany = true;
                return changes;
            }
            changes.removedPiece[changes.removedCount] = p;
            changes.removedSquare[changes.removedCount++] = bitScanForward(b);
        }
        for (Bitboard b = changed & after[p]; b; b &= b - 1) {
            if (changes.addedCount == PieceChanges::MAX) {
                changes.tooMany = true;
                return changes;
            }
            changes.addedPiece[changes.addedCount] = p;
            changes.addedSquare[changes.addedCount++] = bitScanForward(b);
        }
    }
    return changes;
}

namespace {

// Rows taken in groups, each added onto the last: a board from a FEN may
// hold more pieces than a list has room for.
constexpr int GROUP = 32;

Square kingSquare(const Bitboard* pieces, Color side) {
    const Bitboard king = pieces[side == WHITE ? WHITE_KING : BLACK_KING];
    // A board without its king (only tests make one) is seen as from a1.
    return king ? bitScanForward(king) : Square{0};
}

} // namespace

PerspectiveViews viewsOf(const NetworkShape& shape, const Bitboard* pieces) {
    PerspectiveViews views;
    for (Color c = WHITE; c <= BLACK; ++c) views.of[c] = featureView(shape, c, kingSquare(pieces, c));
    return views;
}

// The first group is added onto the biases and later ones onto out itself, so 40 pieces take one
// call with 32 rows and one with 8.
void refreshAccumulator(const Network& network, const NetworkKernels& kernels, const Bitboard* pieces,
                        Accumulator& accumulator) {
    const int hidden = network.shape.hidden;
    const PerspectiveViews views = viewsOf(network.shape, pieces);
    for (Color perspective = WHITE; perspective <= BLACK; ++perspective) {
        const std::int16_t* rows[GROUP];
        int count = 0;
        const std::int16_t* base = network.featureBias.get();
        std::int16_t* out = accumulator.values[perspective];
        for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p)
            for (Bitboard b = pieces[p]; b; b &= b - 1) {
                rows[count++] = network.featureRow(networkFeature(views.of[perspective], perspective, p, bitScanForward(b)));
                if (count == GROUP) {
                    kernels.accumulate(out, base, rows, count, nullptr, 0, hidden);
                    base = out;
                    count = 0;
                }
            }
        // Runs even with no rows left: on an empty board this call is what copies the biases into
        // out.
        kernels.accumulate(out, base, rows, count, nullptr, 0, hidden);
    }
}

std::int32_t networkValue(const Network& network, const NetworkKernels& kernels, const Accumulator& accumulator,
                          const Board& board) {
    const Color us = board.sideToMove;
    // With 8 outputs, 2 pieces pick output 0 and 32 pieces pick 30 * 8 / 32 = 7.
    const int bucket = networkBucket(popCount(board.occupancy()), network.shape.outputBuckets);
    const std::int64_t sum = kernels.outputSum(accumulator.values[us], accumulator.values[us ^ 1],
                                               network.outputRow(bucket), network.shape.hidden);
    // Dividing by QA first brings the sum to the bias's scale of QA * QB. A sum of 16646400 with a
    // bias of 0 becomes 65280, and 65280 * 400 / 65280 is 400 centipawns.
    const std::int64_t value =
        (sum / NETWORK_QA + network.outputBias[std::size_t(bucket)]) * NETWORK_SCALE / (NETWORK_QA * NETWORK_QB);
    // Clamped while still 64 bits wide, so the narrowing cannot change the value.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -NETWORK_VALUE_LIMIT, NETWORK_VALUE_LIMIT));
}

// Biases with empty piece sets are a matching pair, the layer of an empty board, so the first
// refresh of an entry simply adds every piece.
void RefreshCache::prepare(const Network& network) {
    if (networkId == network.id) return;
    networkId = network.id;
    const int hidden = network.shape.hidden;
    for (auto& perspective : entries)
        for (auto& bucket : perspective)
            for (Entry& entry : bucket) {
                std::copy_n(network.featureBias.get(), hidden, entry.values);
                std::fill(std::begin(entry.pieces), std::end(entry.pieces), Bitboard{0});
            }
}

void RefreshCache::refresh(const Network& network, const NetworkKernels& kernels, const Bitboard* pieces,
                           Color perspective, const FeatureView& view, std::int16_t* out) {
    const int hidden = network.shape.hidden;
    // The offset gives back the bucket (2304 / 768 is 3) and the low three bits of the flip give
    // the mirroring: 56, Black's plain view, has them clear and takes index 0, while 63 takes
    // index 1.
    Entry& entry = entries[perspective][view.offset / NETWORK_INPUTS][(view.flip & 7) != 0];
    const std::int16_t* added[GROUP];
    const std::int16_t* removed[GROUP];
    int addedCount = 0, removedCount = 0;
    // Updates the entry in place, which works because the kernels read values before they
    // overwrite them. Both lists go together, whichever one filled up.
    const auto flush = [&] {
        kernels.accumulate(entry.values, entry.values, added, addedCount, removed, removedCount, hidden);
        addedCount = removedCount = 0;
    };
    for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p) {
        for (Bitboard b = pieces[p] & ~entry.pieces[p]; b; b &= b - 1) {
            added[addedCount++] = network.featureRow(networkFeature(view, perspective, p, bitScanForward(b)));
            if (addedCount == GROUP) flush();
        }
        for (Bitboard b = entry.pieces[p] & ~pieces[p]; b; b &= b - 1) {
            removed[removedCount++] = network.featureRow(networkFeature(view, perspective, p, bitScanForward(b)));
            if (removedCount == GROUP) flush();
        }
        // Recorded only after both differences are taken. The values catch up with the sets at the
        // last flush.
        entry.pieces[p] = pieces[p];
    }
    if (addedCount + removedCount > 0) flush();
    // A copy, since the entry moves on with the next position seen through this view while the
    // caller's values must stay as they are.
    std::copy_n(entry.values, hidden, out);
}

void AccumulatorStack::reset(const Network& net, const NetworkKernels& chosen, const Board& board) {
    network = &net;
    kernels = &chosen;
    top = 0;
    // Has to precede the refreshes below, which would otherwise build on another network's
    // entries.
    cache.prepare(net);
    Slot& root = slots[0];
    for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p) root.pieces[p] = board.pieceBitboards[p];
    root.views = viewsOf(net.shape, root.pieces);
    for (Color c = WHITE; c <= BLACK; ++c)
        cache.refresh(net, chosen, root.pieces, c, root.views.of[c], root.accumulator.values[c]);
    // The backward walk in current() stops here at the latest.
    root.computed = true;
}

void AccumulatorStack::update(const Slot& from, Slot& to) {
    const PieceChanges& c = to.changes;
    to.computed = true;
    for (Color perspective = WHITE; perspective <= BLACK; ++perspective) {
        const FeatureView& view = to.views.of[perspective];
        // Each perspective decides for itself, as a king move may change one side's view and leave
        // the other's. A changed view gives the pieces other inputs, so the previous slot's values
        // are no base for it.
        if (c.tooMany || !(view == from.views.of[perspective])) {
            cache.refresh(*network, *kernels, to.pieces, perspective, view, to.accumulator.values[perspective]);
            continue;
        }
        const std::int16_t* added[PieceChanges::MAX];
        const std::int16_t* removed[PieceChanges::MAX];
        for (int i = 0; i < c.addedCount; ++i)
            added[i] = network->featureRow(networkFeature(view, perspective, c.addedPiece[i], c.addedSquare[i]));
        for (int i = 0; i < c.removedCount; ++i)
            removed[i] = network->featureRow(networkFeature(view, perspective, c.removedPiece[i], c.removedSquare[i]));
        kernels->accumulate(to.accumulator.values[perspective], from.accumulator.values[perspective], added,
                            c.addedCount, removed, c.removedCount, network->shape.hidden);
    }
}

// With top at 5 and slots 0 to 2 computed, slots 3, 4 and 5 are updated in that order, each from
// the one before. Slots below top stay computed, so sibling moves tried later start from them.
const Accumulator& AccumulatorStack::current() {
    int computed = top;
    while (!slots[computed].computed) --computed;
    for (int ply = computed + 1; ply <= top; ++ply) update(slots[ply - 1], slots[ply]);
    return slots[top].accumulator;
}

// The side to move is not compared: slots do not store it, and networkValue takes it from the
// board.
bool AccumulatorStack::holds(const Board& board) const {
    return std::equal(slots[top].pieces, slots[top].pieces + (PIECE_COUNT - 1), board.pieceBitboards);
}
