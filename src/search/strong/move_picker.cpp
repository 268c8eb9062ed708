/*
 * Hands out a node's moves one at a time, so that a cut-off on an early move saves generating and
 * scoring the later ones. The constructors drop remembered moves that do not fit the board, and
 * next() then walks the stages: table move, captures that hold the exchange, killers and
 * counter-move, quiet moves by history, losing captures. Captures and quiet moves share one list
 * and one cursor, so the stages must run in this order. The capture search stops after the good
 * captures.
 */
#include "search/strong/move_picker.h"

#include <utility>

#include "moves/move_validity.h"
#include "search/strong/see.h"

namespace {

// Above every sum of history scores, so that queen promotions lead the quiet
// moves.
constexpr std::int32_t QUEEN_PROMOTION_SCORE = 4 * HISTORY_MAX;
constexpr std::int32_t UNDER_PROMOTION_SCORE = -4 * HISTORY_MAX;
// Three history scores of at most 16384 sum to 49152, below 65536; by symmetry under-promotions at
// -65536 sort behind every quiet move.
static_assert(QUEEN_PROMOTION_SCORE > (1 + CONTINUATION_PLIES) * HISTORY_MAX);

// A promotion is not quiet even when it takes nothing, so it can never pass as a killer or
// counter-move.
bool isQuiet(const Board& board, const Move& move) { return !isCapture(board, move) && move.promotion == EMPTY; }

// The pawn steps that make a queen without taking: the capture search tries
// them with the captures, as they change the material as much as one.
void addQuietQueenPromotions(const Board& board, MoveIterator& list) {
    const Color side = board.sideToMove;
    const Bitboard seventh = side == WHITE ? RANK_8 >> 8 : RANK_1 << 8;
    const Bitboard empty = ~board.occupancy();
    for (Bitboard pawns = board.pieceBitboards[pieceOf[side][PAWN]] & seventh; pawns != 0; pawns &= pawns - 1) {
        const Square from = bitScanForward(pawns);
        const Square to = side == WHITE ? from + 8 : from - 8;
        if (empty & squareBits[to]) list.add(from, to, pieceOf[side][QUEEN]);
    }
}

} // namespace

MovePicker::MovePicker(const Board& position, const Move& hashMove, const SearchHistory& learned, int ply,
                       const Move& counterMove, const Continuations& earlierMoves)
    : board(position), history(learned), continuations(earlierMoves), tableMove(hashMove) {
    // A remembered move may stem from another position. Once emptied here it is neither returned
    // nor used to filter the generated moves.
    if (!tableMove.isEmpty() && !isPseudoLegal(board, tableMove)) tableMove = EMPTY_MOVE;
    const Move* k = history.killers[ply];
    // Killers come from other nodes at this ply, so the move may be impossible here or may now
    // capture. Each candidate is also compared with those accepted before it, so that no move is
    // given twice.
    if (!k[0].isEmpty() && !k[0].sameMove(tableMove) && isQuiet(board, k[0]) && isPseudoLegal(board, k[0]))
        killer1 = k[0];
    if (!k[1].isEmpty() && !k[1].sameMove(tableMove) && !k[1].sameMove(killer1) && isQuiet(board, k[1]) &&
        isPseudoLegal(board, k[1]))
        killer2 = k[1];
    if (!counterMove.isEmpty() && !counterMove.sameMove(tableMove) && !counterMove.sameMove(killer1) &&
        !counterMove.sameMove(killer2) && isQuiet(board, counterMove) && isPseudoLegal(board, counterMove))
        counter = counterMove;
}

// With `evasions` set all stages run, but no killers or counter-move are taken from the history.
MovePicker::MovePicker(const Board& position, const Move& hashMove, const SearchHistory& learned, bool evasions)
    : board(position), history(learned), tableMove(hashMove), capturesOnly(!evasions) {
    if (!tableMove.isEmpty() && (!isPseudoLegal(board, tableMove) || (capturesOnly && isQuiet(board, tableMove))))
        tableMove = EMPTY_MOVE;
}

bool MovePicker::alreadyGiven(const Move& move) const {
    return move.sameMove(tableMove) || move.sameMove(killer1) || move.sameMove(killer2) || move.sameMove(counter);
}

bool MovePicker::isRefutation(const Move& move) const {
    return move.sameMove(killer1) || move.sameMove(killer2) || move.sameMove(counter);
}

// Selection by one scan per move: most nodes try only a few of their moves.
Move MovePicker::bestOf(MoveIterator& list) {
    // Needs at least one move left in the list. The winner is swapped to the cursor, so the moves
    // already handed out stay in front of it; on a tie the first one found wins.
    std::uint64_t best = list.index;
    for (std::uint64_t i = list.index + 1; i < list.size; ++i)
        if (list.moves[i].score > list.moves[best].score) best = i;
    std::swap(list.moves[best], list.moves[list.index]);
    return list.next();
}

void MovePicker::scoreCaptures() {
    for (std::uint64_t i = 0; i < moves.size; ++i) {
        Move& m = moves.moves[i];
        const Piece victim = board.squares[m.to];
        // An empty destination counts as a pawn taken, which covers en passant and also the quiet
        // queen promotions.
        const std::int32_t victimValue = victim == EMPTY ? SEE_VALUES[PAWN] : SEE_VALUES[victim % 6];
        // The mover's type number is at most 5, less than the factor 8, so it only decides between
        // victims of equal value.
        std::int32_t s = 8 * victimValue - board.squares[m.from] % 6;
        if (m.promotion != EMPTY) s += 8 * SEE_VALUES[m.promotion % 6];
        m.score = s;
    }
}

void MovePicker::scoreQuiets(std::uint64_t first) {
    const Color side = board.sideToMove;
    for (std::uint64_t i = first; i < moves.size; ++i) {
        Move& m = moves.moves[i];
        if (m.promotion != EMPTY)
            m.score = m.promotion % 6 == QUEEN ? QUEEN_PROMOTION_SCORE : UNDER_PROMOTION_SCORE;
        else
            m.score = history.quietScore(side, board.squares[m.from], m, continuations);
    }
}

Move MovePicker::next() {
    switch (current) {
    case PickStage::TABLE_MOVE:
        // The stage advances before the return, so the next call resumes behind this move.
        current = PickStage::GENERATE_CAPTURES;
        if (!tableMove.isEmpty()) return tableMove;
        [[fallthrough]];
    case PickStage::GENERATE_CAPTURES:
        board.generateCaptures(moves, board.sideToMove);
        // In the full search these promotions come with the quiet moves; adding them here too
        // would give them twice.
        if (capturesOnly) addQuietQueenPromotions(board, moves);
        scoreCaptures();
        current = PickStage::GOOD_CAPTURES;
        [[fallthrough]];
    case PickStage::GOOD_CAPTURES:
        while (moves.hasNext()) {
            const Move m = bestOf(moves);
            // Killers and the counter-move need no test here, as the constructor accepted only
            // quiet ones.
            if (m.sameMove(tableMove)) continue;
            // A losing capture waits for the last stage; the capture search drops it.
            if (m.promotion % 6 != QUEEN && !exchangeAtLeast(board, m, 0)) {
                // Added in the order picked, so the losing captures later come out with the most
                // valuable victims first, without a new sort.
                if (!capturesOnly) badCaptures.add(m.from, m.to, m.promotion);
                continue;
            }
            return m;
        }
        if (capturesOnly) {
            current = PickStage::DONE;
            return EMPTY_MOVE;
        }
        current = PickStage::FIRST_KILLER;
        [[fallthrough]];
    case PickStage::FIRST_KILLER:
        current = PickStage::SECOND_KILLER;
        // The skip flag is read anew at each quiet stage, so setting it between two calls ends the
        // quiet moves at once; losing captures still follow.
        if (!quietsSkipped && !killer1.isEmpty()) return killer1;
        [[fallthrough]];
    case PickStage::SECOND_KILLER:
        current = PickStage::COUNTER_MOVE;
        if (!quietsSkipped && !killer2.isEmpty()) return killer2;
        [[fallthrough]];
    case PickStage::COUNTER_MOVE:
        current = PickStage::GENERATE_QUIETS;
        if (!quietsSkipped && !counter.isEmpty()) return counter;
        [[fallthrough]];
    case PickStage::GENERATE_QUIETS:
        current = PickStage::QUIETS;
        if (!quietsSkipped) {
            // The captures are used up, so the cursor stands at `first`: after 5 captures the
            // quiet moves fill the list from index 5, and bestOf sees only them.
            const std::uint64_t first = moves.size;
            board.generateNonCaptures(moves, board.sideToMove);
            scoreQuiets(first);
        }
        [[fallthrough]];
    case PickStage::QUIETS:
        while (!quietsSkipped && moves.hasNext()) {
            const Move m = bestOf(moves);
            if (!alreadyGiven(m)) return m;
        }
        current = PickStage::BAD_CAPTURES;
        [[fallthrough]];
    case PickStage::BAD_CAPTURES:
        while (badCaptures.hasNext()) {
            const Move m = badCaptures.next();
            if (!m.sameMove(tableMove)) return m;
        }
        current = PickStage::DONE;
        [[fallthrough]];
    case PickStage::DONE: break;
    }
    return EMPTY_MOVE;
}
