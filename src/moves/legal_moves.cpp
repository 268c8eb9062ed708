#include "moves/legal_moves.h"

#include <array>

#include "core/popcount_choice.h"
#include "moves/move_legality.h"

namespace {

// between[a][b]: the squares strictly between a and b when they share a line,
// else empty.
constexpr auto between = [] {
    std::array<std::array<Bitboard, SQUARE_COUNT>, SQUARE_COUNT> table{};
    constexpr int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (Square a = 0; a < SQUARE_COUNT; ++a) {
        for (const auto& step : steps) {
            Bitboard passed = 0;
            for (int file = a % 8 + step[0], rank = a / 8 + step[1]; file >= 0 && file < FILE_COUNT && rank >= 0 &&
                                                                     rank < RANK_COUNT;
                 file += step[0], rank += step[1]) {
                table[a][makeSquare(file, rank)] = passed;
                passed |= Bitboard{1} << makeSquare(file, rank);
            }
        }
    }
    return table;
}();
static_assert(between[A1][H8] == 0x0040201008040200ULL && between[A1][B1] == 0 && between[A1][C8] == 0 && between[H1][A1] == 0x7E);

// The squares one rank ahead of the given ones for that side, shifted by
// `sideways` files (the caller keeps the edge file out of a sideways shift).
constexpr Bitboard forwardOf(Color side, Bitboard squares, int sideways) {
    return side == WHITE ? squares << (8 + sideways) : squares >> (8 - sideways);
}

// Moves reach the sink one target set per piece; the list sink writes them
// out, the count sink only counts them.
struct ListSink {
    MoveIterator& list;
    const Board& board;
    void add(const Move& move) { list.add(move.from, move.to, move.promotion); }
    void add(Square from, Bitboard targets) {
        for (; targets; targets &= targets - 1) list.add(from, bitScanForward(targets));
    }
    void addPawn(Square from, Square to, Bitboard lastRank) {
        if (!(squareBits[to] & lastRank)) return list.add(from, to);
        for (PieceType type : {QUEEN, ROOK, BISHOP, KNIGHT}) list.add(from, to, pieceOf[board.sideToMove][type]);
    }
    // One pawn's targets; four entries for each on the last rank.
    void addPawns(Square from, Bitboard targets, Bitboard lastRank) {
        for (; targets; targets &= targets - 1) addPawn(from, bitScanForward(targets), lastRank);
    }
    // Targets of several pawns, each `delta` squares from its pawn.
    void addPawnSet(Bitboard targets, int delta, Bitboard lastRank) {
        for (; targets; targets &= targets - 1) {
            const Square to = bitScanForward(targets);
            addPawn(to - delta, to, lastRank);
        }
    }
};

// Counting is all bit counts: the count is compiled for the processor's
// popcount instruction too, and chosen at start-up (core/popcount_choice.h).
template <bool INSTRUCTION>
struct CountSink {
    std::uint64_t count = 0;
    static std::uint64_t bits(Bitboard b) { return static_cast<std::uint64_t>(countBits<INSTRUCTION>(b)); }
    void add(const Move&) { ++count; }
    void add(Square, Bitboard targets) { count += bits(targets); }
    void addPawns(Square, Bitboard targets, Bitboard lastRank) { addPawnSet(targets, 0, lastRank); }
    void addPawnSet(Bitboard targets, int, Bitboard lastRank) { count += bits(targets) + 3 * bits(targets & lastRank); }
};

template <typename Sink>
void pseudoLegalFiltered(const Board& board, Sink& sink) {
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    MoveLegality legality(board);
    while (list.hasNext()) {
        const Move& move = list.next();
        if (legality.allows(move)) sink.add(move);
    }
}

// Inlined into each caller, so that the count compiled for the instruction
// has it throughout.
template <typename Sink>
[[gnu::always_inline]] inline void legalMoves(const Board& board, Sink& sink) {
    const Color side = board.sideToMove;
    const Color enemy = side ^ 1;
    const Bitboard kings = board.pieceBitboards[pieceOf[side][KING]];
    // Without exactly one king the rule still says which moves are legal,
    // only not through checkers and pins.
    if (!kings || (kings & (kings - 1))) return pseudoLegalFiltered(board, sink);
    const Square king = bitScanForward(kings);
    const Bitboard own = board.colorBitboards[side];
    const Bitboard enemies = board.colorBitboards[enemy];
    const Bitboard occupied = own | enemies;
    const Bitboard queens = board.pieceBitboards[pieceOf[enemy][QUEEN]];
    const Bitboard diagonalSliders = board.pieceBitboards[pieceOf[enemy][BISHOP]] | queens;
    const Bitboard straightSliders = board.pieceBitboards[pieceOf[enemy][ROOK]] | queens;
    const Bitboard kingDiagonals = diagonalRays[king] | antiDiagonalRays[king];

    // 1. The king's own steps, each onto a square no enemy sees once the king
    //    has left its square. The enemy king is never a target.
    const Bitboard targets = ~own & ~board.pieceBitboards[pieceOf[enemy][KING]];
    Bitboard kingSteps = 0;
    for (Bitboard b = kingAttacks[king] & targets; b; b &= b - 1) {
        const Square to = bitScanForward(b);
        if (!board.isSquareAttacked(to, side, occupied ^ kings, squareBits[to])) kingSteps |= squareBits[to];
    }
    sink.add(king, kingSteps);

    // 2. En passant lifts two pieces off their lines and gets the full test.
    const int forward = side == WHITE ? 8 : -8;
    const Bitboard empty = ~occupied;
    const Bitboard pawns = board.pieceBitboards[pieceOf[side][PAWN]];
    if (board.enPassant != NO_SQUARE) {
        const Square target = board.enPassant + forward;
        if (empty & squareBits[target]) {
            for (Bitboard b = pawnReach[enemy][target] & (diagonalRays[target] | antiDiagonalRays[target]) & pawns; b;
                 b &= b - 1) {
                const Square s = bitScanForward(b);
                if (!leavesKingAttacked(board, Move{s, target, EMPTY, DEFAULT_MOVE_SCORE}))
                    sink.add(s, squareBits[target]);
            }
        }
    }

    // 3. Checkers: two leave only the king's steps; one must be taken or,
    //    when it is a slider, blocked.
    //    Sliders that see the king through own pieces are the possible
    //    pinners; a kind of slider off the king's lines costs no attack set.
    Bitboard checkers = (knightAttacks[king] & board.pieceBitboards[pieceOf[enemy][KNIGHT]]) |
                        (pawnReach[side][king] & kingDiagonals & board.pieceBitboards[pieceOf[enemy][PAWN]]);
    Bitboard snipers = 0;
    if (kingDiagonals & diagonalSliders) {
        checkers |= diagonalAttacks(king, occupied) & diagonalSliders;
        snipers |= diagonalAttacks(king, enemies) & diagonalSliders;
    }
    if ((fileRays[king] | rankRays[king]) & straightSliders) {
        checkers |= straightAttacks(king, occupied) & straightSliders;
        snipers |= straightAttacks(king, enemies) & straightSliders;
    }
    if (checkers & (checkers - 1)) return;
    const Bitboard allowed = checkers ? checkers | between[king][bitScanForward(checkers)] : ~Bitboard{0};

    // 4. Castles, out of check only; the rook's journey is the make's.
    if (!checkers && board.castleRights[side]) {
        for (const int wing : {KING_SIDE, QUEEN_SIDE}) {
            const CastlePath& castle = board.castles[side][wing];
            if (board.canCastle(side, wing) &&
                !leavesKingAttacked(board, Move{castle.kingFrom, castle.moveTo, EMPTY, DEFAULT_MOVE_SCORE}))
                sink.add(castle.kingFrom, squareBits[castle.moveTo]);
        }
    }

    // 5. Pins: an enemy slider that sees the king through one own piece only
    //    keeps that piece on the squares between them and the slider's own.
    Bitboard pinned = 0;
    Bitboard pinLine[SQUARE_COUNT];
    for (Bitboard b = snipers & ~checkers; b; b &= b - 1) {
        const Square sniper = bitScanForward(b);
        const Bitboard blockers = between[king][sniper] & occupied;
        if (blockers && !(blockers & (blockers - 1)) && (blockers & own)) {
            pinned |= blockers;
            pinLine[bitScanForward(blockers)] = between[king][sniper] | squareBits[sniper];
        }
    }
    const auto reach = [&](Square s, Bitboard attacks) {
        attacks &= targets & allowed;
        return (pinned & squareBits[s]) ? attacks & pinLine[s] : attacks;
    };

    // 6. The other pieces, their targets cut to the check's squares and the pins' lines.
    for (Bitboard b = board.pieceBitboards[pieceOf[side][KNIGHT]] & ~pinned; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        sink.add(s, knightAttacks[s] & targets & allowed);
    }
    for (Bitboard b = board.pieceBitboards[pieceOf[side][BISHOP]] | board.pieceBitboards[pieceOf[side][QUEEN]]; b;
         b &= b - 1) {
        const Square s = bitScanForward(b);
        sink.add(s, reach(s, diagonalAttacks(s, occupied)));
    }
    for (Bitboard b = board.pieceBitboards[pieceOf[side][ROOK]] | board.pieceBitboards[pieceOf[side][QUEEN]]; b;
         b &= b - 1) {
        const Square s = bitScanForward(b);
        sink.add(s, reach(s, straightAttacks(s, occupied)));
    }

    // 7. Pawns, the pinned ones one by one and the others a set at a time:
    //    captures, the single step and, from the start rank over an empty
    //    square, the double step.
    const int startRank = side == WHITE ? 1 : 6;
    const Bitboard lastRank = side == WHITE ? RANK_8 : RANK_1;
    for (Bitboard b = pawns & pinned; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        Bitboard steps = pawnReach[side][s] & fileRays[s] & empty;
        if (rankOf[s] == startRank && (occupied & squareBits[s + forward])) steps &= ~squareBits[s + 2 * forward];
        const Bitboard captures = pawnReach[side][s] & (diagonalRays[s] | antiDiagonalRays[s]) & enemies;
        sink.addPawns(s, reach(s, steps | captures), lastRank);
    }
    const Bitboard free = pawns & ~pinned;
    const Bitboard stepped = forwardOf(side, free, 0) & empty;
    const Bitboard doubleStepped = forwardOf(side, stepped & (side == WHITE ? RANK_3 : RANK_6), 0) & empty;
    const Bitboard capturable = enemies & targets & allowed;
    sink.addPawnSet(stepped & allowed, forward, lastRank);
    sink.addPawnSet(doubleStepped & allowed, 2 * forward, lastRank);
    // Towards the a-file and towards the h-file, as seen from White.
    sink.addPawnSet(forwardOf(side, free & ~FILE_A, -1) & capturable, forward - 1, lastRank);
    sink.addPawnSet(forwardOf(side, free & ~FILE_H, 1) & capturable, forward + 1, lastRank);
}

template <bool INSTRUCTION>
[[gnu::always_inline]] inline std::uint64_t count(const Board& board) {
    CountSink<INSTRUCTION> sink;
    legalMoves(board, sink);
    return sink.count;
}

#ifdef QUORVEL_POPCOUNT_DISPATCH
std::uint64_t countPortable(const Board& board) { return count<false>(board); }
__attribute__((target("popcnt"))) std::uint64_t countWithInstruction(const Board& board) { return count<true>(board); }

using CountFunction = std::uint64_t (*)(const Board&);
const CountFunction countFunction = processorHasPopcount() ? countWithInstruction : countPortable;
#endif

} // namespace

void generateLegalMoves(const Board& board, MoveIterator& list) {
    ListSink sink{list, board};
    legalMoves(board, sink);
}

std::uint64_t countLegalMoves(const Board& board) {
#ifdef QUORVEL_POPCOUNT_DISPATCH
    return countFunction(board);
#else
    return count<false>(board);
#endif
}
