#include <algorithm>

#include "board/board.h"
#include "core/string_util.h"

namespace {

std::string firstField(const std::string& text) { return text.substr(0, text.find(' ')); }

int rightsFrom(const std::string& field, const char* both, const char* kingSide, const char* queenSide) {
    if (contains(field, both)) return KING_SIDE | QUEEN_SIDE;
    if (contains(field, kingSide)) return KING_SIDE;
    if (contains(field, queenSide)) return QUEEN_SIDE;
    return 0;
}

void appendRights(std::string& text, int rights, const char* both, const char* kingSide, const char* queenSide) {
    if (rights == 3) text += both;
    else if (rights == KING_SIDE) text += kingSide;
    else if (rights == QUEEN_SIDE) text += queenSide;
}

// The squares from a to b on one rank, both included.
Bitboard rankSpan(Square a, Square b) {
    Bitboard span = 0;
    for (Square s = std::min(a, b); s <= std::max(a, b); ++s) span |= squareBits[s];
    return span;
}

} // namespace

// The en-passant field names the square passed over; the board keeps the square
// of the pawn that double-stepped. Anything that is not a possible double step
// in this position reads as "-", so that an en-passant capture can never remove
// a pawn that is not there.
Square Board::readEnPassant(const std::string& field) const {
    if (field.size() < 2 || field[0] < 'a' || field[0] > 'h') return NO_SQUARE;
    const char passedRank = sideToMove == BLACK ? '3' : '6';
    if (field[1] != passedRank) return NO_SQUARE;
    const Square passed = (field[0] - 'a') + 8 * (field[1] - '1');
    const Square pawn = sideToMove == BLACK ? passed + 8 : passed - 8;
    const Piece stepper = pieceOf[sideToMove ^ 1][PAWN];
    if (squares[pawn] != stepper || squares[passed] != EMPTY) return NO_SQUARE;
    return pawn;
}

void Board::setCastle(Color color, int side, Square king, Square rook) {
    const Square base = color == WHITE ? A1 : A8;
    CastlePath& castle = castles[color][side];
    castle.side = side;
    castle.kingFrom = king;
    castle.rookFrom = rook;
    castle.kingTo = base + (side == KING_SIDE ? 6 : 2);
    castle.rookTo = base + (side == KING_SIDE ? 5 : 3);
    castle.moveTo = chess960 ? rook : castle.kingTo;
    castle.kingPath = rankSpan(king, castle.kingTo);
    castle.mustBeEmpty = (castle.kingPath | rankSpan(rook, castle.rookTo)) & ~(squareBits[king] | squareBits[rook]);
}

// A right whose king or rook is not on its home square could only ever castle
// a rook that is not there, so it is dropped.
void Board::dropImpossibleCastleRights() {
    struct Home {
        Color color;
        int side;
        Square king;
        Square rook;
    };
    static constexpr Home homes[] = {
        {WHITE, KING_SIDE, E1, H1}, {WHITE, QUEEN_SIDE, E1, A1},
        {BLACK, KING_SIDE, E8, H8}, {BLACK, QUEEN_SIDE, E8, A8},
    };
    for (const Home& h : homes) {
        setCastle(h.color, h.side, h.king, h.rook);
        if (squares[h.king] != pieceOf[h.color][KING] || squares[h.rook] != pieceOf[h.color][ROOK])
            castleRights[h.color] &= ~h.side;
    }
}

// Chess960 castling fields: KQkq for the outermost rook on that side of the
// king, or the rook's file letter (Shredder-FEN, and X-FEN where two rooks
// stand on one side). A right needs one king of its colour on the home rank
// and a rook of that colour on the named square; the first letter that grants
// a side its castle decides which rook it is, and later ones for that side are
// ignored. Characters that are none of these are ignored.
void Board::readChess960Castling(const std::string& field) {
    for (const char c : field) {
        const bool upper = c >= 'A' && c <= 'Z';
        const char letter = upper ? static_cast<char>(c - 'A' + 'a') : c;
        if (letter != 'k' && letter != 'q' && (letter < 'a' || letter > 'h')) continue;
        const Color color = upper ? WHITE : BLACK;
        const Bitboard homeRank = color == WHITE ? RANK_1 : RANK_8;
        const Bitboard kings = pieceBitboards[pieceOf[color][KING]];
        if (!(kings & homeRank) || (kings & (kings - 1))) continue;
        const Square king = bitScanForward(kings);
        const Bitboard rooks = pieceBitboards[pieceOf[color][ROOK]] & homeRank;
        const Bitboard kingSideRooks = rooks & upperMasks[king];
        const Bitboard queenSideRooks = rooks & lowerMasks[king];
        Square rook = NO_SQUARE;
        if (letter == 'k') {
            if (kingSideRooks) rook = bitScanReverse(kingSideRooks);
        } else if (letter == 'q') {
            if (queenSideRooks) rook = bitScanForward(queenSideRooks);
        } else {
            const Square named = makeSquare(letter - 'a', rankOf[king]);
            if (rooks & squareBits[named]) rook = named;
        }
        if (rook == NO_SQUARE) continue;
        const int side = rook > king ? KING_SIDE : QUEEN_SIDE;
        if (castleRights[color] & side) continue;
        castleRights[color] |= side;
        setCastle(color, side, king, rook);
    }
}

void Board::readCastling(const std::string& field) {
    for (Color c : {WHITE, BLACK})
        for (CastlePath& castle : castles[c]) castle = CastlePath{};
    if (chess960) {
        readChess960Castling(field);
        return;
    }
    castleRights[WHITE] = rightsFrom(field, "KQ", "K", "Q");
    castleRights[BLACK] = rightsFrom(field, "kq", "k", "q");
    dropImpossibleCastleRights();
}

// X-FEN: KQkq where the letter says which rook it is, the rook's file letter
// where another rook of that colour stands further out on the same side.
std::string Board::castlingText() const {
    std::string text;
    for (Color color : {WHITE, BLACK}) {
        for (const int side : {KING_SIDE, QUEEN_SIDE}) {
            if (!(castleRights[color] & side)) continue;
            const CastlePath& castle = castles[color][side];
            const Bitboard rooks =
                pieceBitboards[pieceOf[color][ROOK]] & (color == WHITE ? RANK_1 : RANK_8);
            const Bitboard further = side == KING_SIDE ? upperMasks[castle.rookFrom] & ~squareBits[castle.rookFrom]
                                                       : lowerMasks[castle.rookFrom];
            const Bitboard beyond = rooks & further;
            char letter = beyond ? static_cast<char>('a' + fileOf[castle.rookFrom]) : (side == KING_SIDE ? 'k' : 'q');
            if (color == WHITE) letter = static_cast<char>(letter - 'a' + 'A');
            text += letter;
        }
    }
    return text.empty() ? "-" : text;
}

void Board::loadFromFen(const std::string& fen) {
    const std::string placement = firstField(fen) + "/";
    std::string rest = substringAfter(fen, " ");
    clear();
    chess960 = chess960Reading;

    // Each segment is read from its last character to its first while the
    // square counts down from h8; placing stops once the board is full.
    int square = SQUARE_COUNT - 1;
    std::size_t segmentStart = 0;
    for (std::size_t slash = placement.find('/'); slash != std::string::npos;
         segmentStart = slash + 1, slash = placement.find('/', segmentStart)) {
        for (std::size_t i = slash; i > segmentStart && square >= 0; --i) {
            const char c = placement[i - 1];
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                const std::size_t p = pieceLetters.substr(0, EMPTY).find(c);
                if (p != std::string_view::npos) putPiece(static_cast<Piece>(p), square);
                --square;
            } else if (c >= '0' && c <= '9') {
                square -= charToInt(c);
            }
        }
    }

    sideToMove = !rest.empty() && rest[0] == 'w' ? WHITE : BLACK;

    rest = substringAfter(rest, " ");
    readCastling(firstField(rest));

    rest = substringAfter(rest, " ");
    enPassant = readEnPassant(firstField(rest));

    rest = substringAfter(rest, " ");
    // Kept within [0, MAX_MOVE_COUNTER]: a negative clock is no count of plies,
    // and the cap keeps the counter from overflowing as moves add to it.
    halfMoveClock = std::clamp(stringToInt(firstField(rest)), 0, MAX_MOVE_COUNTER);

    // Full moves count from 1. A FEN without counters (or with 0) is read as
    // move 1, so that its own position is an earlier position for the
    // repetition test, as it is after "0 1".
    rest = substringAfter(rest, " ");
    moveCounter = std::clamp(stringToInt(rest), 1, MAX_MOVE_COUNTER);

    key = computeKey();
    recordKey();
}

std::string Board::toFen() const {
    std::string text;
    for (int rank = RANK_COUNT - 1; rank >= 0; --rank) {
        int empties = 0;
        for (int file = 0; file < FILE_COUNT; ++file) {
            const Piece p = squares[makeSquare(file, rank)];
            if (p == EMPTY) {
                ++empties;
                continue;
            }
            if (empties) text += intToString(empties);
            empties = 0;
            text += pieceLetters[p];
        }
        if (empties) text += intToString(empties);
        if (rank > 0) text += '/';
    }
    text += sideToMove == WHITE ? " w " : " b ";
    if (chess960) {
        text += castlingText();
    } else {
        if (castleRights[WHITE] == 0 && castleRights[BLACK] == 0) text += '-';
        appendRights(text, castleRights[WHITE], "KQ", "K", "Q");
        appendRights(text, castleRights[BLACK], "kq", "k", "q");
    }
    if (enPassant == NO_SQUARE) {
        text += " -";
    } else {
        text += ' ';
        text += squareNames[sideToMove == BLACK ? enPassant - 8 : enPassant + 8].view();
    }
    text += ' ' + intToString(halfMoveClock) + ' ' + intToString(moveCounter);
    return text;
}
