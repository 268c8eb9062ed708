#include "eval/classic/endgame.h"

#include <algorithm>

#include "eval/classic/masks.h"
#include "moves/legal_moves.h"
#include "moves/move.h"

namespace {

// Steps from the four centre squares, 0 to 6: how near the edge and the
// corners a square is.
constexpr std::int32_t centreDistance(Square s) {
    const int file = s % 8;
    const int rank = s / 8;
    return std::max(3 - file, file - 4) + std::max(3 - rank, rank - 4);
}

// Rook steps between two squares.
constexpr std::int32_t manhattan(Square a, Square b) { return eval::fileDistance(a, b) + eval::rankDistance(a, b); }

constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;
static_assert((DARK_SQUARES & 1) != 0, "a1 is dark");

// Rook steps from a square to the nearer corner of the bishop's colour, 0 to
// 7: the squares of the long diagonal of the other colour are all 7.
std::int32_t toMatingCorner(Square s, Bitboard bishop) {
    return (bishop & DARK_SQUARES) ? std::min(manhattan(s, A1), manhattan(s, H8))
                                   : std::min(manhattan(s, H1), manhattan(s, A8));
}

// Bishop and knight against the king: the only terms of the score. Mate
// comes only in a corner of the bishop's colour, and the defender's best
// hope is the wrong corner, so the bare king's square counts most: a table
// of its rook steps to the nearer right corner whose steps grow toward that
// corner, so that along the edge out of a wrong corner every step gains and
// the last steps, where the search has to find the mate, gain most. A small
// edge term keeps the wrong corner worse for the defender than the middle
// of the board. The kings' closeness weighs less than one step of the
// table: the attacking king may step back to let the bare king be driven.
constexpr std::int32_t BN_BASE = 900;
constexpr std::int32_t BN_EDGE = 16;
constexpr std::int32_t BN_KINGS = 24;
constexpr std::int32_t BN_KNIGHT = 4;
constexpr std::int32_t BN_BISHOP = 2;

constexpr std::int32_t cornerTerm(std::int32_t near) { return 50 * near + 6 * near * near; }

// For a dark bishop (corners a1 and h8); a light one's table is the same
// with the files reversed.
constexpr auto DARK_CORNER_TABLE = [] {
    SquareInts table{};
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        const std::int32_t toCorner = std::min(manhattan(s, A1), manhattan(s, H8));
        table[s] = cornerTerm(7 - toCorner);
    }
    return table;
}();
static_assert(DARK_CORNER_TABLE[A1] == DARK_CORNER_TABLE[H8] && DARK_CORNER_TABLE[A8] == 0);

constexpr std::int32_t PUSH_TO_EDGE = 20;
constexpr std::int32_t PUSH_TO_CORNER = 20;
constexpr std::int32_t KINGS_CLOSE = 10;

std::int32_t nonPawnUnits(const MaterialCount& m, Color c) {
    return 3 * (m.count[c][KNIGHT] + m.count[c][BISHOP]) + 5 * m.count[c][ROOK] + 9 * m.count[c][QUEEN];
}

bool onlyKing(const MaterialCount& m, Color c) {
    return m.count[c][PAWN] + m.count[c][KNIGHT] + m.count[c][BISHOP] + m.count[c][ROOK] + m.count[c][QUEEN] == 0;
}

// Bishops that all move on one colour never attack a square of the other, and
// every king has a neighbour of the other colour that only the enemy king
// could take from it: no mate is possible, for either side.
bool bishopsOfOneColourOnly(const Board& board, const MaterialCount& m) {
    for (Color c = WHITE; c <= BLACK; ++c)
        if (m.count[c][PAWN] || m.count[c][KNIGHT] || m.count[c][ROOK] || m.count[c][QUEEN]) return false;
    const Bitboard bishops = board.pieceBitboards[WHITE_BISHOP] | board.pieceBitboards[BLACK_BISHOP];
    return (bishops & DARK_SQUARES) == 0 || (bishops & ~DARK_SQUARES) == 0;
}

// The defending king, to move, can step onto a square of `corner` that no
// piece of the attacker guards.
bool canStepInto(const Board& board, Color weak, Bitboard corner) {
    const Bitboard king = board.pieceBitboards[pieceOf[weak][KING]];
    const Bitboard occupied = board.occupancy() ^ king;
    for (Bitboard b = kingAttacks[bitScanForward(king)] & corner; b; b &= b - 1)
        if (!board.isSquareAttacked(bitScanForward(b), weak, occupied, 0)) return true;
    return false;
}

// Pawns of one rook file, with or without bishops, against the bare king, the
// bishops all of the other colour than the promotion square. With the
// defending king on that square or beside it nothing can drive it out:
// neither the bishops nor a pawn of the file ever attack the corner, the
// attacking king cannot stand next to it while the defender does, and a pawn
// that promotes there is taken at once. The most the attacker can do is
// stalemate. Two steps away the king is as safe when it can step in now, or
// after any move the attacker has; the search would otherwise have to find
// the step back itself, and prunes such quiet moves near its leaves.
bool wrongBishopRookPawns(const Board& board, const MaterialCount& m, Color strong) {
    const Color weak = strong ^ 1;
    if (!onlyKing(m, weak) || !m.count[strong][PAWN] || m.count[strong][KNIGHT] || m.count[strong][ROOK] ||
        m.count[strong][QUEEN])
        return false;
    const Bitboard pawns = board.pieceBitboards[pieceOf[strong][PAWN]];
    int file;
    if ((pawns & ~eval::fileMask(0)) == 0) file = 0;
    else if ((pawns & ~eval::fileMask(7)) == 0) file = 7;
    else return false;
    const Square promotion = file + (strong == WHITE ? 56 : 0);
    const Bitboard bishops = board.pieceBitboards[pieceOf[strong][BISHOP]];
    const Bitboard promotionColour = (DARK_SQUARES & squareBits[promotion]) ? DARK_SQUARES : ~DARK_SQUARES;
    if (bishops & promotionColour) return false;

    const Square weakKing = bitScanForward(board.pieceBitboards[pieceOf[weak][KING]]);
    const Bitboard corner = kingAttacks[promotion] | squareBits[promotion];
    if (corner & squareBits[weakKing]) return true;
    if (eval::distance(weakKing, promotion) != 2) return false;
    if (board.sideToMove == weak) return canStepInto(board, weak, corner);
    Board next = board;
    MoveIterator replies;
    generateLegalMoves(next, replies);
    for (std::uint64_t i = 0; i < replies.size; ++i) {
        if (replies.moves[i].promotion != EMPTY) return false;
        MoveBackup backup;
        next.doMove(replies.moves[i], backup);
        const bool safe = canStepInto(next, weak, corner);
        next.undoMove(backup);
        if (!safe) return false;
    }
    return true;
}

} // namespace

bool isBishopAndKnightMate(const MaterialCount& m, Color& strong) {
    for (Color c = WHITE; c <= BLACK; ++c)
        if (onlyKing(m, c ^ 1) && m.count[c][BISHOP] == 1 && m.count[c][KNIGHT] == 1 && nonPawnUnits(m, c) == 6 &&
            !m.count[c][PAWN]) {
            strong = c;
            return true;
        }
    return false;
}

std::int32_t bishopAndKnightMateScore(const Board& board, Color strong) {
    const Color weak = strong ^ 1;
    const Square weakKing = bitScanForward(board.pieceBitboards[pieceOf[weak][KING]]);
    const Square strongKing = bitScanForward(board.pieceBitboards[pieceOf[strong][KING]]);
    const Square knight = bitScanForward(board.pieceBitboards[pieceOf[strong][KNIGHT]]);
    const Bitboard bishopBits = board.pieceBitboards[pieceOf[strong][BISHOP]];
    const Square bishop = bitScanForward(bishopBits);
    const Square tableSquare = (bishopBits & DARK_SQUARES) ? weakKing : weakKing ^ 7;
    return BN_BASE + DARK_CORNER_TABLE[tableSquare] + BN_EDGE * centreDistance(weakKing) +
           BN_KINGS * (7 - eval::distance(weakKing, strongKing)) + BN_KNIGHT * (7 - eval::distance(weakKing, knight)) +
           BN_BISHOP * (7 - eval::distance(weakKing, bishop));
}

bool isKnownDraw(const Board& board, const MaterialCount& m) {
    const auto atMostAMinor = [&](Color c) {
        return !m.count[c][PAWN] && !m.count[c][ROOK] && !m.count[c][QUEEN] && m.count[c][KNIGHT] + m.count[c][BISHOP] <= 1;
    };
    return (atMostAMinor(WHITE) && atMostAMinor(BLACK)) || bishopsOfOneColourOnly(board, m) ||
           wrongBishopRookPawns(board, m, WHITE) || wrongBishopRookPawns(board, m, BLACK);
}

std::int32_t materialScale(const MaterialCount& m, Color strong) {
    const Color weak = strong ^ 1;
    if (m.count[strong][PAWN] == 0) {
        const std::int32_t strongUnits = nonPawnUnits(m, strong);
        // A lone minor piece cannot mate, nor can two knights force it.
        if (strongUnits <= 3) return 0;
        if (strongUnits == 6 && m.count[strong][KNIGHT] == 2) return m.count[weak][PAWN] ? SCALE_FULL / 4 : 0;
        if (strongUnits - nonPawnUnits(m, weak) <= 3) return SCALE_FULL / 4;
    }
    return SCALE_FULL;
}

std::int32_t endgameScale(const Board& board, const MaterialCount& m, Color strong) {
    if (const std::int32_t scale = materialScale(m, strong); scale != SCALE_FULL) return scale;
    const bool bishopsOnly = m.count[WHITE][BISHOP] == 1 && m.count[BLACK][BISHOP] == 1 &&
                             nonPawnUnits(m, WHITE) == 3 && nonPawnUnits(m, BLACK) == 3;
    if (bishopsOnly) {
        const Bitboard bishops = board.pieceBitboards[WHITE_BISHOP] | board.pieceBitboards[BLACK_BISHOP];
        const bool opposite = popCount(bishops & DARK_SQUARES) == 1;
        if (opposite) return SCALE_FULL / 2;
    }
    return SCALE_FULL;
}

std::int32_t loneKingBonus(const Board& board, const MaterialCount& m, Color strong) {
    const Color weak = strong ^ 1;
    if (!onlyKing(m, weak)) return 0;
    const bool bishopAndKnight = m.count[strong][BISHOP] >= 1 && m.count[strong][KNIGHT] >= 1;
    if (!m.count[strong][QUEEN] && !m.count[strong][ROOK] && !bishopAndKnight && m.count[strong][BISHOP] < 2) return 0;

    const Square weakKing = bitScanForward(board.pieceBitboards[pieceOf[weak][KING]]);
    const Square strongKing = bitScanForward(board.pieceBitboards[pieceOf[strong][KING]]);
    std::int32_t bonus = KINGS_CLOSE * (14 - manhattan(weakKing, strongKing)) + PUSH_TO_EDGE * centreDistance(weakKing);
    const bool onlyMinors = !m.count[strong][QUEEN] && !m.count[strong][ROOK];
    if (onlyMinors && bishopAndKnight && m.count[strong][BISHOP] == 1) {
        // Mate comes only in a corner the bishop can reach; the edge first,
        // as a wrong corner is as far from the right ones as the centre is.
        const std::int32_t toCorner = toMatingCorner(weakKing, board.pieceBitboards[pieceOf[strong][BISHOP]]);
        bonus += PUSH_TO_CORNER * (14 - toCorner);
    }
    return bonus;
}
