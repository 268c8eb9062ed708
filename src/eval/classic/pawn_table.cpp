#include "eval/classic/pawn_table.h"

#include <algorithm>

#include "eval/classic/masks.h"
#include "eval/classic/weights.h"

namespace {

using namespace eval;

// One colour's pawn terms, that colour's point of view; its passed pawns
// are added to `passed`.
Score pawnTerms(Color color, Bitboard own, Bitboard enemy, Bitboard& passed) {
    Score score;
    const Bitboard enemyAttacks = pawnAttacksOf(color ^ 1, enemy);
    for (Bitboard pawns = own; pawns; pawns &= pawns - 1) {
        const Square s = bitScanForward(pawns);
        const int file = s % 8;
        const int rank = relativeRank(color, s);
        // A FEN may put a pawn on its last rank, where no square lies ahead.
        const Bitboard stop = rank < 7 ? squareBits[forwardSquare(color, s)] : 0;

        const bool isolated = !(own & adjacentFiles[file]);
        const bool doubled = own & forwardFile[color][s];
        const bool supported = own & pawnAttacksOf(color ^ 1, squareBits[s]);
        const bool phalanx = own & adjacentFiles[file] & rankMask(s / 8);
        // No own pawn beside or behind it on the next files can ever guard
        // it, and an enemy pawn holds the square in front.
        const bool backward = !isolated && !(own & adjacentFiles[file] & ~ranksAhead[color][s / 8]) &&
                              ((enemyAttacks | enemy) & stop);

        if (isolated) score += weights::ISOLATED;
        if (doubled) score += weights::DOUBLED;
        if (backward) score += weights::BACKWARD;
        if (supported || phalanx) score += weights::CONNECTED[rank];
        // The rear one of two pawns on a file is not counted as passed.
        if (!(enemy & passedMask[color][s]) && !doubled) {
            score += weights::PASSED[rank];
            passed |= squareBits[s];
        }
    }
    return score;
}

std::int32_t shelterAt(Color color, Square king, Bitboard own, Bitboard enemy) {
    const int middle = std::clamp(king % 8, 1, 6);
    const Bitboard ahead = ranksAhead[color][king / 8];
    std::int32_t value = 0;
    for (int file = middle - 1; file <= middle + 1; ++file) {
        const Bitboard ours = own & ahead & fileMask(file);
        const Bitboard theirs = enemy & ahead & fileMask(file);
        // The pawn nearest the king on each side.
        const int ourRank =
            ours ? relativeRank(color, color == WHITE ? bitScanForward(ours) : bitScanReverse(ours)) : 0;
        const int theirRank =
            theirs ? relativeRank(color, color == WHITE ? bitScanForward(theirs) : bitScanReverse(theirs)) : 0;
        value += weights::SHIELD[ourRank];
        value -= ourRank && theirRank == ourRank + 1 ? weights::BLOCKED_STORM[theirRank] : weights::STORM[theirRank];
    }
    return value;
}

} // namespace

PawnEntry computePawnEntry(Bitboard whitePawns, Bitboard blackPawns) {
    PawnEntry entry{};
    entry.pawns[WHITE] = whitePawns;
    entry.pawns[BLACK] = blackPawns;
    entry.score = pawnTerms(WHITE, whitePawns, blackPawns, entry.passed) -
                  pawnTerms(BLACK, blackPawns, whitePawns, entry.passed);
    for (Color c = WHITE; c <= BLACK; ++c) {
        int halfOpen = 0;
        for (int file = 0; file < FILE_COUNT; ++file)
            if (!(entry.pawns[c] & fileMask(file))) halfOpen |= 1 << file;
        entry.halfOpenFiles[c] = static_cast<std::uint8_t>(halfOpen);
        entry.shelterKing[c] = static_cast<std::uint8_t>(NO_SQUARE);
    }
    return entry;
}

std::int32_t kingShelter(Color color, Square king, int castleRights, Bitboard ownPawns, Bitboard enemyPawns) {
    std::int32_t best = shelterAt(color, king, ownPawns, enemyPawns);
    const Square backRank = color == WHITE ? 0 : 56;
    if (castleRights & KING_SIDE) best = std::max(best, shelterAt(color, backRank + 6, ownPawns, enemyPawns));
    if (castleRights & QUEEN_SIDE) best = std::max(best, shelterAt(color, backRank + 2, ownPawns, enemyPawns));
    return best;
}

void PawnTable::clear() {
    // Pawns on every square of both sets match no position.
    for (PawnEntry& entry : entries) entry.pawns[WHITE] = entry.pawns[BLACK] = ~Bitboard{0};
}
