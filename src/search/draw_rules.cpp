#include "search/draw_rules.h"

#include <algorithm>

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

std::int32_t ruleDrawScore(const Board& board, std::int32_t ply) {
    // A mate on the hundredth half-move ends the game before the fifty-move
    // rule can: the rare case pays for counting the legal moves.
    if (board.halfMoveClock <= 99 || !board.isAttacked(board.sideToMove, KING)) return 0;
    return countLegalMoves(board) == 0 ? ply - INFINITE_SCORE : 0;
}
