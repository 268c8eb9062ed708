/*
 * Scores a position for the side to move, with the network in use or, when there is none, by
 * hand-crafted terms. The network's value is corrected by rules for endings in which a side has no
 * pawns. The hand-crafted path sums middlegame and endgame scores from White's view and blends
 * them by phase; its piece terms fill the attack maps that king safety, threats and passed pawns
 * then read. startSearch fixes the network and loops for the evaluateInSearch calls after it,
 * while evaluate looks them up anew and rebuilds a scratch accumulator.
 */
#include "eval/strong_evaluator.h"

#include <algorithm>
#include <cassert>

#include "core/popcount_choice.h"
#include "eval/classic/endgame.h"
#include "eval/classic/masks.h"
#include "eval/classic/weights.h"
#include "eval/classic/piece_square_tables.h"

namespace {

using namespace eval;

// Borrows the index that no real piece has, so that one array holds each type's attacks and their
// union.
constexpr PieceType ALL_PIECES = NO_PIECE_TYPE;

// Relative ranks 4 to 6, where a minor piece can settle on an outpost.
constexpr Bitboard OUTPOST_RANKS[COLOR_COUNT] = {rankMask(3) | rankMask(4) | rankMask(5),
                                                 rankMask(2) | rankMask(3) | rankMask(4)};

// What the piece terms learn about each colour's attacks, for the king
// safety and threat terms that need both sides' attacks first.
struct Attacks {
    Bitboard by[COLOR_COUNT][PIECE_TYPE_COUNT]; // [ALL_PIECES]: by any piece
    Bitboard kingZone[COLOR_COUNT];             // the king's square and its neighbours
    std::int32_t kingAttackers[COLOR_COUNT];    // pieces attacking the enemy king's zone
    // For each of those pieces, its type's weight plus one for every zone square it attacks.
    std::int32_t kingAttackUnits[COLOR_COUNT];
};

template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline void noteAttacks(Attacks& a, Color color, PieceType type, Bitboard attacks) {
    // The maps are unions: a square attacked by two knights is one bit, so later terms see that it
    // is attacked but not how often.
    a.by[color][type] |= attacks;
    a.by[color][ALL_PIECES] |= attacks;
    // A piece that hits three squares of the zone counts as one attacker and adds its weight + 3
    // units.
    const Bitboard onZone = attacks & a.kingZone[color ^ 1];
    if (onZone) {
        ++a.kingAttackers[color];
        a.kingAttackUnits[color] += weights::KING_ATTACK_WEIGHT[type] + countBits<HARDWARE_POPCOUNT>(onZone);
    }
}

// Mobility, outposts, rook files, the bishop pair: `color`'s point of view.
template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline Score pieceTerms(const Board& board, Color color, const PawnEntry& pawns, Attacks& a) {
    const Color them = color ^ 1;
    const Bitboard occupied = board.occupancy();
    const Bitboard ownQueens = board.pieceBitboards[pieceOf[color][QUEEN]];
    const Bitboard ownRooks = board.pieceBitboards[pieceOf[color][ROOK]];
    // Squares held by own pieces other than pawns and king still count. The enemy's pawn attacks
    // must be in `a` already, for both colours, before this runs.
    const Bitboard mobilityArea =
        ~(board.pieceBitboards[pieceOf[color][PAWN]] | board.pieceBitboards[pieceOf[color][KING]] | a.by[them][PAWN]);
    // An outpost is on the right ranks, guarded by an own pawn now, and outside the attack span of
    // the enemy's pawns.
    const Bitboard outposts = OUTPOST_RANKS[color] & a.by[color][PAWN] &
                              ~pawnAttackSpan(them, board.pieceBitboards[pieceOf[them][PAWN]]);
    Score score;

    // b & (b - 1) clears the lowest set bit (12 becomes 8), so each turn takes one piece and the
    // loop ends at zero.
    for (Bitboard b = board.pieceBitboards[pieceOf[color][KNIGHT]]; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        const Bitboard attacks = knightAttacks[s];
        noteAttacks<HARDWARE_POPCOUNT>(a, color, KNIGHT, attacks);
        score += weights::KNIGHT_MOBILITY[countBits<HARDWARE_POPCOUNT>(attacks & mobilityArea)];
        if (outposts & squareBits[s]) score += weights::OUTPOST[0];
    }
    const Bitboard bishops = board.pieceBitboards[pieceOf[color][BISHOP]];
    for (Bitboard b = bishops; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        // Through the own queen: it adds to the bishop's line.
        const Bitboard attacks = diagonalAttacks(s, occupied ^ ownQueens);
        noteAttacks<HARDWARE_POPCOUNT>(a, color, BISHOP, attacks);
        score += weights::BISHOP_MOBILITY[countBits<HARDWARE_POPCOUNT>(attacks & mobilityArea)];
        if (outposts & squareBits[s]) score += weights::OUTPOST[1];
    }
    // Something is left after clearing one bit only if there are two bishops or more. The colours
    // of their squares are not compared.
    if (bishops & (bishops - 1)) score += weights::BISHOP_PAIR;

    const Square enemyKing = bitScanForward(board.pieceBitboards[pieceOf[them][KING]]);
    for (Bitboard b = ownRooks; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        // Own queens and rooks are taken out of the occupancy, so that pieces doubled on a line
        // see through each other. The xor removes them because their bits are surely set in
        // `occupied`.
        const Bitboard attacks = straightAttacks(s, occupied ^ ownQueens ^ ownRooks);
        noteAttacks<HARDWARE_POPCOUNT>(a, color, ROOK, attacks);
        score += weights::ROOK_MOBILITY[countBits<HARDWARE_POPCOUNT>(attacks & mobilityArea)];
        const int file = s % 8;
        // One bit a file: a rook on square 28 is on file 28 % 8 = 4 and tests bit 16. The file is
        // open when the bit is set for both colours.
        if (pawns.halfOpenFiles[color] & (1 << file))
            score += (pawns.halfOpenFiles[them] & (1 << file)) ? weights::ROOK_OPEN_FILE : weights::ROOK_HALF_OPEN_FILE;
        // Ranks count from 0, so 6 is the seventh. The bonus needs a target there: the enemy king
        // behind on its last rank, or enemy pawns on the rook's own rank.
        if (relativeRank(color, s) == 6 &&
            (relativeRank(color, enemyKing) == 7 || (board.pieceBitboards[pieceOf[them][PAWN]] & rankMask(s / 8))))
            score += weights::ROOK_ON_SEVENTH;
    }
    for (Bitboard b = ownQueens; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        // With the full occupancy: a queen gets no credit for lines through its own pieces.
        const Bitboard attacks = diagonalAttacks(s, occupied) | straightAttacks(s, occupied);
        noteAttacks<HARDWARE_POPCOUNT>(a, color, QUEEN, attacks);
        score += weights::QUEEN_MOBILITY[countBits<HARDWARE_POPCOUNT>(attacks & mobilityArea)];
    }
    return score;
}

// The shelter of `color`'s king and the danger of the enemy's attack on it.
template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline Score kingSafety(const Board& board, Color color, PawnEntry& pawns, const Attacks& a) {
    const Color them = color ^ 1;
    const Square king = bitScanForward(board.pieceBitboards[pieceOf[color][KING]]);
    // The shelter counts in the middlegame half only.
    Score score = S(PawnTable::shelter(pawns, color, king, board.castleRights[color]), 0);

    const bool enemyQueen = board.pieceBitboards[pieceOf[them][QUEEN]];
    // With an enemy queen one attacker is enough to go on, without one it takes two; below that
    // the shelter is the whole score.
    if (a.kingAttackers[them] < (enemyQueen ? 1 : 2)) return score;
    const Bitboard occupied = board.occupancy();
    // Checks from squares the defender does not guard.
    const Bitboard safe = ~a.by[color][ALL_PIECES] & ~board.colorBitboards[them];
    // Lines drawn outward from the king give the squares from which a slider would check it.
    // Crossed with the attacker's maps, they count checking squares and not pieces.
    const Bitboard diagonal = diagonalAttacks(king, occupied);
    const Bitboard straight = straightAttacks(king, occupied);
    std::int32_t units = a.kingAttackUnits[them];
    units += weights::SAFE_CHECK[KNIGHT] * countBits<HARDWARE_POPCOUNT>(knightAttacks[king] & a.by[them][KNIGHT] & safe);
    units += weights::SAFE_CHECK[BISHOP] * countBits<HARDWARE_POPCOUNT>(diagonal & a.by[them][BISHOP] & safe);
    units += weights::SAFE_CHECK[ROOK] * countBits<HARDWARE_POPCOUNT>(straight & a.by[them][ROOK] & safe);
    units += weights::SAFE_CHECK[QUEEN] * countBits<HARDWARE_POPCOUNT>((diagonal | straight) & a.by[them][QUEEN] & safe);
    // Halved before the squaring below, so the middlegame danger falls to about a quarter: 20
    // units become 10, and their square 100 instead of 400.
    if (!enemyQueen) units /= 2;
    // The middlegame part grows with the square and is capped, the endgame part grows evenly and
    // is not. 8 units cost KING_DANGER_MG and twice KING_DANGER_EG; 16 units cost four times each,
    // before the cap.
    score -= S(std::min(units * units * weights::KING_DANGER_MG / 64, weights::KING_DANGER_CAP),
               units * weights::KING_DANGER_EG / 4);
    return score;
}

// `color`'s threats against the enemy's pieces.
template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline Score threats(const Board& board, Color color, const Attacks& a) {
    const Color them = color ^ 1;
    const Bitboard theirQueens = board.pieceBitboards[pieceOf[them][QUEEN]];
    const Bitboard theirMajors = board.pieceBitboards[pieceOf[them][ROOK]] | theirQueens;
    // Pawns and the king are left out, so neither can count as threatened by a pawn or as hanging.
    const Bitboard theirPieces = board.colorBitboards[them] & ~board.pieceBitboards[pieceOf[them][PAWN]] &
                                 ~board.pieceBitboards[pieceOf[them][KING]];
    Score score;
    // Counts the pieces attacked: a knight attacked by two pawns is one threat.
    score += weights::THREAT_BY_PAWN * countBits<HARDWARE_POPCOUNT>(a.by[color][PAWN] & theirPieces);
    score += weights::THREAT_BY_MINOR *
             countBits<HARDWARE_POPCOUNT>((a.by[color][KNIGHT] | a.by[color][BISHOP]) & theirMajors);
    score += weights::THREAT_BY_ROOK * countBits<HARDWARE_POPCOUNT>(a.by[color][ROOK] & theirQueens);
    // Attacked by anything and guarded by nothing, the king included as a guard. This adds to the
    // terms above, so one piece can score under several.
    score += weights::HANGING *
             countBits<HARDWARE_POPCOUNT>(theirPieces & a.by[color][ALL_PIECES] & ~a.by[them][ALL_PIECES]);
    return score;
}

// `color`'s passed pawns against the pieces and kings.
Score passedPawns(const Board& board, Color color, const PawnEntry& pawns, const Attacks& a, bool enemyHasPieces) {
    const Color them = color ^ 1;
    const Bitboard occupied = board.occupancy();
    const Square ownKing = bitScanForward(board.pieceBitboards[pieceOf[color][KING]]);
    const Square enemyKing = bitScanForward(board.pieceBitboards[pieceOf[them][KING]]);
    Score score;
    bool unstoppable = false;
    // `passed` holds both colours' pawns, hence the mask.
    for (Bitboard b = pawns.passed & board.pieceBitboards[pieceOf[color][PAWN]]; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        const int rank = relativeRank(color, s);
        const Square stop = forwardSquare(color, s);
        const Bitboard path = forwardFile[color][s];
        if (!enemyHasPieces && !(path & occupied)) {
            // The rule of the square, the double step counted.
            const Square promotion = (s % 8) + (color == WHITE ? 56 : 0);
            // A pawn on its second rank has rank 1 and would need 6 steps; the double step makes
            // them 5.
            const int pawnSteps = std::min(5, 7 - rank);
            // The defender gains a step when it is to move. A pawn of rank 4 needs 3 steps; a king
            // 5 away and to move needs 4, which is too late.
            const int kingSteps = distance(enemyKing, promotion) - (board.sideToMove == them ? 1 : 0);
            if (kingSteps > pawnSteps) unstoppable = true;
        }
        const std::int32_t weight = weights::PASSED_RANK_WEIGHT[rank];
        // Comes after the rule of the square, so that a pawn on a rank without weight can still be
        // unstoppable.
        if (!weight) continue;
        // Distances are to the square in front of the pawn and stop counting at 5: an enemy king 7
        // away is worth no more than one 5 away.
        score.eg += weight * (std::min(distance(enemyKing, stop), 5) * weights::PASSED_ENEMY_KING_DISTANCE -
                              std::min(distance(ownKing, stop), 5) * weights::PASSED_OWN_KING_DISTANCE);
        // A blocked pawn keeps only its king-distance term.
        if (occupied & squareBits[stop]) continue;
        // The bonuses exclude each other: the first wants the whole path empty and unattacked, the
        // second only the next square.
        if (!(path & (occupied | a.by[them][ALL_PIECES]))) score += weights::PASSED_FREE_PATH * weight;
        else if (!(a.by[them][ALL_PIECES] & squareBits[stop])) score += weights::PASSED_FREE_STOP * weight;
    }
    // Added once, however many pawns are unstoppable.
    if (unstoppable) score.eg += weights::UNSTOPPABLE_PASSER;
    return score;
}

template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline std::int32_t evaluatePosition(PawnTable& pawnTable, const Board& board) {
    MaterialCount material{};
    std::int32_t phase = 0;
    for (Color c = WHITE; c <= BLACK; ++c)
        for (PieceType t = PAWN; t < KING; ++t) {
            material.count[c][t] = countBits<HARDWARE_POPCOUNT>(board.pieceBitboards[pieceOf[c][t]]);
            phase += material.count[c][t] * weights::PHASE_WEIGHT[t];
        }
    // Both special cases return before the other terms, so neither tempo nor scaling touches their
    // scores.
    if (isKnownDraw(board, material)) return 0;
    if (Color mating; isBishopAndKnightMate(material, mating)) {
        const std::int32_t score = bishopAndKnightMateScore(board, mating);
        return board.sideToMove == mating ? score : -score;
    }
    // Promoted pieces can lift the sum above FULL_PHASE, which would give the endgame score a
    // negative share in the blend.
    phase = std::min(phase, weights::FULL_PHASE);

    Score score;
    // Black's entries are added too, not subtracted, so the table must hold them from White's
    // view.
    for (Piece p = WHITE_PAWN; p <= BLACK_KING; ++p)
        for (Bitboard b = board.pieceBitboards[p]; b; b &= b - 1) score += pieceSquareScore[p][bitScanForward(b)];

    const Bitboard whitePawns = board.pieceBitboards[WHITE_PAWN];
    const Bitboard blackPawns = board.pieceBitboards[BLACK_PAWN];
    PawnEntry& pawns = pawnTable.probe(whitePawns, blackPawns);
    score += pawns.score;

    Attacks a{};
    // Must run for both colours before the piece terms: these read the enemy's pawn attacks and
    // king zone, and add to the union that is started here.
    for (Color c = WHITE; c <= BLACK; ++c) {
        // The search asks only about positions with both kings.
        assert(board.pieceBitboards[pieceOf[c][KING]]);
        const Square king = bitScanForward(board.pieceBitboards[pieceOf[c][KING]]);
        a.kingZone[c] = kingAttacks[king] | squareBits[king];
        a.by[c][PAWN] = pawnAttacksOf(c, board.pieceBitboards[pieceOf[c][PAWN]]);
        a.by[c][KING] = kingAttacks[king];
        a.by[c][ALL_PIECES] = a.by[c][PAWN] | a.by[c][KING];
    }
    // The two calls may run in either order: each writes only its own colour's entries and reads
    // nothing of the enemy's beyond what the loop above set. Both must be done before the next
    // statement, which reads both sides' attacks.
    score += pieceTerms<HARDWARE_POPCOUNT>(board, WHITE, pawns, a) - pieceTerms<HARDWARE_POPCOUNT>(board, BLACK, pawns, a);
    score += kingSafety<HARDWARE_POPCOUNT>(board, WHITE, pawns, a) - kingSafety<HARDWARE_POPCOUNT>(board, BLACK, pawns, a);
    score += threats<HARDWARE_POPCOUNT>(board, WHITE, a) - threats<HARDWARE_POPCOUNT>(board, BLACK, a);
    const bool whitePieces = material.count[WHITE][KNIGHT] + material.count[WHITE][BISHOP] +
                             material.count[WHITE][ROOK] + material.count[WHITE][QUEEN];
    const bool blackPieces = material.count[BLACK][KNIGHT] + material.count[BLACK][BISHOP] +
                             material.count[BLACK][ROOK] + material.count[BLACK][QUEEN];
    // Each side gets the enemy's flag, since the rule of the square holds only against a bare king
    // and pawns.
    score += passedPawns(board, WHITE, pawns, a, blackPieces) - passedPawns(board, BLACK, pawns, a, whitePieces);

    // Blend by phase, White's point of view; truncation toward zero keeps a
    // position and its colour-mirrored twin exact negatives.
    std::int32_t value = (score.mg * phase + score.eg * (weights::FULL_PHASE - phase)) / weights::FULL_PHASE;
    // Added before the scaling, so that a drawish ending shrinks the tempo with the rest.
    value += board.sideToMove == WHITE ? weights::TEMPO : -weights::TEMPO;
    // The scale depends on which side is ahead; an exact 0 counts as White and stays 0 after
    // scaling.
    const Color strong = value >= 0 ? WHITE : BLACK;
    value = value * endgameScale(board, material, strong) / SCALE_FULL;
    // Comes after the scaling and so counts in full.
    value += loneKingBonus(board, material, WHITE) - loneKingBonus(board, material, BLACK);
    return board.sideToMove == WHITE ? value : -value;
}

#ifdef QUORVEL_POPCOUNT_DISPATCH

std::int32_t evaluatePortable(PawnTable& table, const Board& board) { return evaluatePosition<false>(table, board); }

// The helpers are forced inline so that their bit counts are compiled for this target as well.
// Call it only where the processor has the instruction.
__attribute__((target("popcnt"))) std::int32_t evaluateWithPopcount(PawnTable& table, const Board& board) {
    return evaluatePosition<true>(table, board);
}

using EvaluateFunction = std::int32_t (*)(PawnTable&, const Board&);

const EvaluateFunction evaluateFunction = processorHasPopcount() ? evaluateWithPopcount : evaluatePortable;

#endif

std::int32_t handCrafted(PawnTable& pawnTable, const Board& board) {
#ifdef QUORVEL_POPCOUNT_DISPATCH
    return evaluateFunction(pawnTable, board);
#else
    return evaluatePosition<false>(pawnTable, board);
#endif
}

// The fifty-move counter's plies at which a network's value is halved: the
// value falls evenly from the last capture or pawn move on, so that the
// side ahead prefers the moves that make progress.
constexpr std::int32_t FIFTY_MOVE_DAMPING_PLIES = 100;

} // namespace

StrongEvaluator::StrongEvaluator()
    : accumulators(std::make_unique<AccumulatorStack>()), scratch(std::make_unique<Accumulator>()) {}

std::int32_t StrongEvaluator::withFiftyMoveDamping(const Board& board, std::int32_t value) const {
    if (!network) return value;
    // The clock stops counting at 100 plies. A value of 80 stays 80 at 0 plies, is 80 * 150 / 200
    // = 60 at 50, and 40 from 100 on.
    const std::int32_t plies = std::min(board.halfMoveClock, FIFTY_MOVE_DAMPING_PLIES);
    return value * (2 * FIFTY_MOVE_DAMPING_PLIES - plies) / (2 * FIFTY_MOVE_DAMPING_PLIES);
}

std::int32_t StrongEvaluator::withEndgameRules(const Board& board, std::int32_t value) {
    // Every rule below needs a side without pawns.
    if (board.pieceBitboards[WHITE_PAWN] && board.pieceBitboards[BLACK_PAWN]) return value;
    MaterialCount material{};
    for (Color c = WHITE; c <= BLACK; ++c)
        for (PieceType t = PAWN; t < KING; ++t) material.count[c][t] = popCount(board.pieceBitboards[pieceOf[c][t]]);
    // A known draw or a bishop and knight mate replaces the network's value altogether; the other
    // rules only adjust it.
    if (isKnownDraw(board, material)) return 0;
    if (Color mating; isBishopAndKnightMate(material, mating)) {
        const std::int32_t score = bishopAndKnightMateScore(board, mating);
        return board.sideToMove == mating ? score : -score;
    }
    // Turned to White's view because the scale and the bonuses go by colour, and turned back at
    // the end.
    std::int32_t white = board.sideToMove == WHITE ? value : -value;
    white = white * materialScale(material, white >= 0 ? WHITE : BLACK) / SCALE_FULL;
    white += loneKingBonus(board, material, WHITE) - loneKingBonus(board, material, BLACK);
    return board.sideToMove == WHITE ? white : -white;
}

std::int32_t StrongEvaluator::evaluate(const Board& board) {
    const Network* chosen = currentNetwork();
    if (!chosen) return handCrafted(pawnTable, board);
    const NetworkKernels& fastest = currentKernels();
    // Rebuilt from the piece bitboards alone, so any position will do, whatever was evaluated
    // before and whether or not a search has started.
    refreshAccumulator(*chosen, fastest, board.pieceBitboards, *scratch);
    return withEndgameRules(board, networkValue(*chosen, fastest, *scratch, board));
}

void StrongEvaluator::startSearch(const Board& root) {
    // Kept for the whole search, so evaluateInSearch needs no lookup. When it is null, the loops
    // and accumulators are left as they were, and evaluateInSearch does not touch them.
    network = currentNetwork();
    if (!network) return;
    kernels = &currentKernels();
    accumulators->reset(*network, *kernels, root);
}

std::int32_t StrongEvaluator::evaluateInSearch(const Board& board) {
    if (!network) return handCrafted(pawnTable, board);
    // The stack must follow the board move by move: a board out of step would be scored with
    // another position's accumulator.
    assert(accumulators->holds(board));
    return withEndgameRules(board, networkValue(*network, *kernels, accumulators->current(), board));
}

// Only the pawn table carries over between searches; startSearch resets the accumulators.
void StrongEvaluator::clear() { pawnTable.clear(); }
