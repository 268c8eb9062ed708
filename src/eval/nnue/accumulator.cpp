#include "eval/nnue/accumulator.h"

#include <algorithm>

PieceChanges changesBetween(const Bitboard* before, const Bitboard* after) {
    PieceChanges changes;
    for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p) {
        const Bitboard changed = before[p] ^ after[p];
        if (!changed) continue;
        for (Bitboard b = changed & before[p]; b; b &= b - 1) {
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

void refreshAccumulator(const Network& network, const NetworkKernels& kernels, const Bitboard* pieces,
                        Accumulator& accumulator) {
    // At most 32 pieces, and a board from a FEN may hold more: taken in
    // groups, each added onto the last.
    constexpr int GROUP = 32;
    for (Color perspective = WHITE; perspective <= BLACK; ++perspective) {
        const std::int16_t* rows[GROUP];
        int count = 0;
        const std::int16_t* base = network.featureBias;
        std::int16_t* out = accumulator.values[perspective];
        for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p)
            for (Bitboard b = pieces[p]; b; b &= b - 1) {
                rows[count++] = network.featureWeights[networkFeature(perspective, p, bitScanForward(b))];
                if (count == GROUP) {
                    kernels.accumulate(out, base, rows, count, nullptr, 0);
                    base = out;
                    count = 0;
                }
            }
        kernels.accumulate(out, base, rows, count, nullptr, 0);
    }
}

std::int32_t networkValue(const Network& network, const NetworkKernels& kernels, const Accumulator& accumulator,
                          const Board& board) {
    const Color us = board.sideToMove;
    const int bucket = networkBucket(popCount(board.occupancy()));
    const std::int64_t sum =
        kernels.outputSum(accumulator.values[us], accumulator.values[us ^ 1], network.outputWeights[bucket]);
    const std::int64_t value =
        (sum / NETWORK_QA + network.outputBias[bucket]) * NETWORK_SCALE / (NETWORK_QA * NETWORK_QB);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -NETWORK_VALUE_LIMIT, NETWORK_VALUE_LIMIT));
}

void AccumulatorStack::reset(const Network& net, const NetworkKernels& chosen, const Board& board) {
    network = &net;
    kernels = &chosen;
    top = 0;
    Slot& root = slots[0];
    for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p) root.pieces[p] = board.pieceBitboards[p];
    refreshAccumulator(net, chosen, root.pieces, root.accumulator);
    root.computed = true;
}

void AccumulatorStack::update(const Slot& from, Slot& to) const {
    const PieceChanges& c = to.changes;
    to.computed = true;
    if (c.tooMany) {
        refreshAccumulator(*network, *kernels, to.pieces, to.accumulator);
        return;
    }
    for (Color perspective = WHITE; perspective <= BLACK; ++perspective) {
        const std::int16_t* added[PieceChanges::MAX];
        const std::int16_t* removed[PieceChanges::MAX];
        for (int i = 0; i < c.addedCount; ++i)
            added[i] = network->featureWeights[networkFeature(perspective, c.addedPiece[i], c.addedSquare[i])];
        for (int i = 0; i < c.removedCount; ++i)
            removed[i] = network->featureWeights[networkFeature(perspective, c.removedPiece[i], c.removedSquare[i])];
        kernels->accumulate(to.accumulator.values[perspective], from.accumulator.values[perspective], added,
                            c.addedCount, removed, c.removedCount);
    }
}

const Accumulator& AccumulatorStack::current() {
    int computed = top;
    while (!slots[computed].computed) --computed;
    for (int ply = computed + 1; ply <= top; ++ply) update(slots[ply - 1], slots[ply]);
    return slots[top].accumulator;
}

bool AccumulatorStack::holds(const Board& board) const {
    return std::equal(slots[top].pieces, slots[top].pieces + (PIECE_COUNT - 1), board.pieceBitboards);
}
