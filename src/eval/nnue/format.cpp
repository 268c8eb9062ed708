/*
 * Checks a network's shape, works out the file size that goes with it and fills in the standard
 * king bucket layouts. The layouts fold files a-d onto e-h, as featureView does when it looks a
 * king up.
 */
#include "eval/nnue/format.h"

// The first fault found is the one reported. The bucket table is checked last, against a count
// already known to be in range.
std::string networkShapeFault(const NetworkShape& shape) {
    if (shape.hidden < NETWORK_HIDDEN_STEP || shape.hidden > NETWORK_MAX_HIDDEN ||
        shape.hidden % NETWORK_HIDDEN_STEP != 0)
        return "wrong hidden size: " + std::to_string(shape.hidden) + ", expected 256, 512, 768 or 1024";
    if (shape.kingBuckets < 1 || shape.kingBuckets > NETWORK_MAX_KING_BUCKETS)
        return "wrong king buckets: " + std::to_string(shape.kingBuckets) + ", expected 1 to " +
               std::to_string(NETWORK_MAX_KING_BUCKETS);
    if (shape.outputBuckets < 1 || shape.outputBuckets > NETWORK_MAX_OUTPUT_BUCKETS)
        return "wrong output buckets: " + std::to_string(shape.outputBuckets) + ", expected 1 to " +
               std::to_string(NETWORK_MAX_OUTPUT_BUCKETS);
    for (int square = 0; square < SQUARE_COUNT; ++square)
        if (shape.kingBucketOf[square] >= shape.kingBuckets)
            return "wrong king bucket layout: square " + std::to_string(square) + " in bucket " +
                   std::to_string(shape.kingBucketOf[square]) + " of " + std::to_string(shape.kingBuckets);
    return "";
}

// For the default shape: 100 + 393216 + 512 + 8192 + 32 + 8 = 402060 bytes.
std::uint64_t networkFileBytes(const NetworkShape& shape) {
    const auto hidden = static_cast<std::uint64_t>(shape.hidden);
    return NETWORK_HEADER_BYTES + 2 * static_cast<std::uint64_t>(shape.inputs()) * hidden + 2 * hidden +
           2 * static_cast<std::uint64_t>(shape.outputBuckets) * 2 * hidden +
           4 * static_cast<std::uint64_t>(shape.outputBuckets) + 8;
}

bool standardKingBuckets(int count, NetworkShape& shape) {
    // By the king's rank and file on files e-h, finest near its own side,
    // where the king spends its middlegame and its shelter matters.
    const auto bucketOf = [count](int rank, int file) -> int {
        const int side = file - 4; // 0..3: e..h
        switch (count) {
        case 1: return 0;
        case 2: return rank == 0 ? 0 : 1;
        case 4: return rank == 0 ? 0 : rank == 1 ? 1 : rank <= 3 ? 2 : 3;
        case 8:
            // Pairs of files on ranks 0 and 1 give buckets 0 to 3; for example, a king on g1 has
            // side 2 and gets bucket 1.
            if (rank <= 1) return rank * 2 + side / 2;
            return rank <= 3 ? rank + 2 : rank <= 5 ? 6 : 7;
        case 16:
            // Ranks 0 and 1 take buckets 0 to 7 square by square, ranks 2 and 3 take 8 to 11 by
            // pairs of files, and ranks 4 to 7 take 12 to 15 whole.
            if (rank <= 1) return rank * 4 + side;
            if (rank <= 3) return 8 + (rank - 2) * 2 + side / 2;
            return 8 + rank;
        case 32: return rank * 4 + side;
        default: return -1;
        }
    };
    // A probe with one square, made before any write, so an unsupported count leaves the shape
    // untouched.
    if (bucketOf(0, 4) < 0) return false;
    shape.kingBuckets = count;
    shape.mirrored = count > 1;
    for (int square = 0; square < SQUARE_COUNT; ++square) {
        const int file = square % 8;
        // File 1 is looked up as file 6, so both halves of the board share buckets.
        shape.kingBucketOf[square] = static_cast<std::uint8_t>(bucketOf(square / 8, file < 4 ? 7 - file : file));
    }
    return true;
}
