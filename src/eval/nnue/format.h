#pragma once

// The learned evaluation's file: what the trainer exports and the engine
// reads, and the features both compute from a position.
//
// A network sees the board twice, once from each side. From a perspective,
// a piece on a square is one of 768 inputs: its side (own or other), its type
// and its square, the board mirrored top to bottom for Black, so that both
// perspectives learn the same weights for the same situation. The inputs feed
// one hidden layer per perspective (shared weights); the side to move's
// layer and the other's, each through a squared clipped activation, feed one
// of several outputs, chosen by the number of pieces on the board.
//
// File layout, little-endian:
//   NetworkHeader
//   int16 featureWeights[NETWORK_INPUTS][NETWORK_HIDDEN]   (scaled by QA)
//   int16 featureBias[NETWORK_HIDDEN]                      (scaled by QA)
//   int16 outputWeights[NETWORK_BUCKETS][2 * NETWORK_HIDDEN] (scaled by QB;
//                      the side to move's half first)
//   int32 outputBias[NETWORK_BUCKETS]                      (scaled by QA * QB)
//   uint64 checksum: FNV-1a of every byte before it
//
// The value in centipawns for the side to move, with a = clamp(x, 0, QA):
//   (sum(a(us)^2 * w_us) + sum(a(them)^2 * w_them)) / QA + bias,
//   times NETWORK_SCALE / (QA * QB).
// The trainer's float network is the same with weights unscaled and the
// clamp at 1: its output times NETWORK_SCALE is the value.

#include <cstdint>

#include "core/types.h"

inline constexpr char NETWORK_MAGIC[4] = {'Q', 'V', 'N', 'N'};
inline constexpr std::uint32_t NETWORK_VERSION = 1;
inline constexpr int NETWORK_INPUTS = 768;
inline constexpr int NETWORK_HIDDEN = 256;
inline constexpr int NETWORK_BUCKETS = 8;
inline constexpr int NETWORK_QA = 255;
inline constexpr int NETWORK_QB = 256;
inline constexpr int NETWORK_SCALE = 400;

struct NetworkHeader {
    char magic[4];
    std::uint32_t version;
    std::uint32_t inputs;
    std::uint32_t hidden;
    std::uint32_t buckets;
    std::uint32_t qa;
    std::uint32_t qb;
    std::uint32_t scale;
};
static_assert(sizeof(NetworkHeader) == 32);

inline constexpr std::uint64_t NETWORK_FILE_BYTES =
    sizeof(NetworkHeader) + 2ull * NETWORK_INPUTS * NETWORK_HIDDEN + 2ull * NETWORK_HIDDEN +
    2ull * NETWORK_BUCKETS * 2 * NETWORK_HIDDEN + 4ull * NETWORK_BUCKETS + 8ull;

// The input a piece on a square is from a perspective. Piece is 0..11 in the
// order PNBRQKpnbrqk: its side is piece / 6 and its type piece % 6.
constexpr int networkFeature(Color perspective, Piece piece, Square square) {
    const int side = piece / 6 == perspective ? 0 : 1;
    const int seen = perspective == WHITE ? square : square ^ 56;
    return side * 384 + (piece % 6) * 64 + seen;
}

// The output that values a position with this many pieces (2..32).
constexpr int networkBucket(int pieceCount) {
    const int bucket = (pieceCount - 2) / 4;
    return bucket < 0 ? 0 : bucket >= NETWORK_BUCKETS ? NETWORK_BUCKETS - 1 : bucket;
}
