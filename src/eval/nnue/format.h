#pragma once

// The learned evaluation's file: what the trainer exports and the engine
// reads, and the features both compute from a position.
//
// A network sees the board twice, once from each side. From a perspective,
// a piece on a square is one of 768 inputs: its side (own or other), its type
// and its square, the board mirrored top to bottom for Black, so that both
// perspectives learn the same weights for the same situation. A network with
// king buckets has 768 inputs for each bucket of the perspective's own king
// square, and the perspective's inputs are those of its king's bucket; with
// the board mirrored as well, a perspective whose king stands on files a-d
// sees the board mirrored left to right, so that its king always stands on
// files e-h. The inputs feed one hidden layer per perspective (shared
// weights); the side to move's layer and the other's, each through a
// squared clipped activation, feed one of several outputs, chosen by the
// number of pieces on the board.
//
// File layout (version 2), little-endian:
//   char magic[4] "QVNN"; uint32 version = 2
//   uint32 hidden, kingBuckets, mirrored (0 or 1), outputBuckets, QA, QB, scale
//   uint8 kingBucketOf[64]: the bucket of each square of the perspective's
//                      own king, seen from its side (and after the mirroring)
//   int16 featureWeights[kingBuckets * 768][hidden]      (scaled by QA)
//   int16 featureBias[hidden]                            (scaled by QA)
//   int16 outputWeights[outputBuckets][2 * hidden]       (scaled by QB; the
//                      side to move's half first)
//   int32 outputBias[outputBuckets]                      (scaled by QA * QB)
//   uint64 checksum: FNV-1a of every byte before it
// Version 1, the first net's, is the same without the shape: after the
// version, uint32 inputs = 768, hidden = 256, buckets = 8, QA, QB, scale, and
// no king buckets nor mirroring.
//
// The value in centipawns for the side to move, with a = clamp(x, 0, QA):
//   (sum(a(us)^2 * w_us) + sum(a(them)^2 * w_them)) / QA + bias,
//   times NETWORK_SCALE / (QA * QB).
// The trainer's float network is the same with weights unscaled and the
// clamp at 1: its output times NETWORK_SCALE is the value.

#include <cstdint>
#include <string>

#include "core/types.h"

inline constexpr char NETWORK_MAGIC[4] = {'Q', 'V', 'N', 'N'};
inline constexpr std::uint32_t NETWORK_VERSION = 2;
inline constexpr std::uint32_t NETWORK_FIRST_VERSION = 1;
// The inputs of one king bucket.
inline constexpr int NETWORK_INPUTS = 768;
inline constexpr int NETWORK_QA = 255;
inline constexpr int NETWORK_QB = 256;
inline constexpr int NETWORK_SCALE = 400;
// The hidden widths the engine's loops take: whole multiples of 256 up to this.
inline constexpr int NETWORK_MAX_HIDDEN = 1024;
inline constexpr int NETWORK_HIDDEN_STEP = 256;
inline constexpr int NETWORK_MAX_KING_BUCKETS = 32;
inline constexpr int NETWORK_MAX_OUTPUT_BUCKETS = 32;

inline constexpr std::uint64_t NETWORK_HEADER_BYTES = 4 + 4 + 7 * 4 + 64;
inline constexpr std::uint64_t NETWORK_FIRST_HEADER_BYTES = 4 + 4 + 6 * 4;

// What a network is: its sizes and how the king squares choose the inputs.
struct NetworkShape {
    int hidden = 256;
    int kingBuckets = 1;
    bool mirrored = false;
    int outputBuckets = 8;
    std::uint8_t kingBucketOf[64] = {};

    int inputs() const { return NETWORK_INPUTS * kingBuckets; }
    bool operator==(const NetworkShape&) const = default;
};

// Empty when the engine reads networks of this shape; else what is wrong.
std::string networkShapeFault(const NetworkShape& shape);

// The king bucket layouts the trainer offers: 1, 2, 4, 8, 16 or 32 buckets
// of the king's square on files e-h, with the board mirrored from 2 on (one
// bucket is the first net's inputs). False, the shape left, for another count.
bool standardKingBuckets(int count, NetworkShape& shape);

// The bytes of a version 2 file of this shape.
std::uint64_t networkFileBytes(const NetworkShape& shape);

// How a perspective sees the board: the first input of its king's bucket and
// the flip of every square (top to bottom for Black, left to right when
// mirrored with the king on files a-d).
struct FeatureView {
    int offset = 0;
    int flip = 0;
    bool operator==(const FeatureView&) const = default;
};

inline FeatureView featureView(const NetworkShape& shape, Color perspective, Square ownKing) {
    int flip = perspective == WHITE ? 0 : 56;
    if (shape.mirrored && ((ownKing ^ flip) & 7) < 4) flip ^= 7;
    return {shape.kingBucketOf[ownKing ^ flip] * NETWORK_INPUTS, flip};
}

// The input a piece on a square is from a perspective that sees the board
// so. Piece is 0..11 in the order PNBRQKpnbrqk: its side is piece / 6 and
// its type piece % 6.
constexpr int networkFeature(const FeatureView& view, Color perspective, Piece piece, Square square) {
    const int side = piece / 6 == perspective ? 0 : 1;
    return view.offset + side * 384 + (piece % 6) * 64 + (square ^ view.flip);
}

// The output that values a position with this many pieces (2..32), of
// `buckets` outputs: the counts from 2 on in equal shares.
constexpr int networkBucket(int pieceCount, int buckets) {
    const int bucket = (pieceCount - 2) * buckets / 32;
    return bucket < 0 ? 0 : bucket >= buckets ? buckets - 1 : bucket;
}
