#include "board/board.h"
#include "core/string_util.h"
#include "moves/move.h"

namespace {

Square squareFromText(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return NO_SQUARE;
    return (file - 'a') + (rank - '1') * 8;
}

// The fifth letter means something only for a pawn reaching its last rank;
// on any other move it would turn the mover (even a king) into another piece.
Piece promotionFromText(const std::string& token, Piece mover, Square to, Color side) {
    if (token.size() <= 4 || mover != pieceOf[side][PAWN] || rankOf[to] != (side == WHITE ? 7 : 0)) return EMPTY;
    switch (token[4]) {
    case 'q': return pieceOf[side][QUEEN];
    case 'r': return pieceOf[side][ROOK];
    case 'n': return pieceOf[side][KNIGHT];
    case 'b': return pieceOf[side][BISHOP];
    default: return EMPTY;
    }
}

} // namespace

void Board::applyMoves(const std::string& moves) {
    setStartPosition();
    playMoves(moves);
}

// Plays the blank-separated moves from the current position without checking
// legality, but a token that is malformed, moves no piece of the side to move,
// lands on a piece of the side to move or on a king, or stands still never
// reaches doMove: the list ends there, since every later move was meant for a
// position that the bad token did not produce.
void Board::playMoves(const std::string& moves) {
    std::string work = moves + " ";
    removeDoubleSpaces(work);
    std::size_t start = 0;
    for (std::size_t p = work.find(' '); p != std::string::npos; start = p + 1, p = work.find(' ', start)) {
        const std::string token = work.substr(start, p - start);
        if (token.size() < 4) return;
        const Square from = squareFromText(token[0], token[1]);
        const Square to = squareFromText(token[2], token[3]);
        if (from == NO_SQUARE || to == NO_SQUARE || from == to) return;
        if (squares[from] == EMPTY || colorOf[squares[from]] != sideToMove) return;
        const Piece target = squares[to];
        if (target != EMPTY && (colorOf[target] == sideToMove || target == pieceOf[sideToMove ^ 1][KING])) return;
        MoveBackup backup;
        doMove(Move{from, to, promotionFromText(token, squares[from], to, sideToMove), DEFAULT_MOVE_SCORE}, backup);
    }
}
