#include "search/draw_rules.h"

#include <algorithm>

#include "core/keys.h"
#include "moves/legal_moves.h"
#include "search/score.h"

bool isDrawByRule(const Board& board) {
    if (board.moveCounter > 5) {
        // Only the entries the history ring still holds can be compared, and
        // none before the last capture or pawn move can equal the current key.
        const int oldest = std::max({1, board.moveCounter - (KEY_HISTORY_SIZE - 1),
                                     board.moveCounter - board.pliesSinceIrreversible});
        int repeats = 0;
        for (int i = oldest; i < board.moveCounter; ++i)
            if (board.historyAt(i) == board.key) ++repeats;
        if (repeats >= 2) return true;
    }
    return board.halfMoveClock > 99;
}

bool isAfterAnIdleDoubleStep(const Board& board) {
    const int first = board.moveCounter - board.pliesSinceIrreversible;
    if (board.pliesSinceIrreversible < 4 || board.pliesSinceIrreversible >= KEY_HISTORY_SIZE || first < 1) return false;
    const Color mover = board.sideToMove;
    // The pawn that stepped stands on its fourth rank, seen from its side.
    const int rank = mover == BLACK ? 3 : 4;
    const Bitboard takers = board.pieceBitboards[pieceOf[mover][PAWN]];
    for (int file = 0; file < FILE_COUNT; ++file) {
        if ((board.historyAt(first) ^ enPassantKeys[file]) != board.key) continue;
        const Square stepped = static_cast<Square>(rank * 8 + file);
        Bitboard beside = 0;
        if (file > 0) beside |= squareBits[stepped - 1];
        if (file < FILE_COUNT - 1) beside |= squareBits[stepped + 1];
        return !(beside & takers);
    }
    return false;
}

bool isGameDrawn(const Board& board) {
    if (isDrawByRule(board)) return true;
    if (!isAfterAnIdleDoubleStep(board)) return false;
    int repeats = 1;
    for (int i = board.moveCounter - board.pliesSinceIrreversible + 1; i < board.moveCounter; ++i)
        if (board.historyAt(i) == board.key) ++repeats;
    return repeats >= 2;
}

std::int32_t ruleDrawScore(const Board& board, std::int32_t ply) {
    // A mate on the hundredth half-move ends the game before the fifty-move
    // rule can: the rare case pays for counting the legal moves.
    if (board.halfMoveClock <= 99 || !board.isAttacked(board.sideToMove, KING)) return 0;
    return countLegalMoves(board) == 0 ? ply - INFINITE_SCORE : 0;
}
