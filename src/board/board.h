#pragma once

// One chess position, held twice over: as square sets for the attack and move
// code, and as a square-to-piece array for direct lookups.

#include <cassert>
#include <string>

#include "core/bitboard.h"
#include "core/line_attacks.h"
#include "core/types.h"

struct Move;
struct MoveBackup;
class MoveIterator;

// The key history is a ring: index moveCounter & KEY_HISTORY_MASK. 1024 entries
// hold any real game (600 plies plus a 40-ply search and its capture search)
// without wrapping; a longer one overwrites the oldest keys instead of writing
// past the array, and the repetition test never looks further back than the
// ring holds.
inline constexpr int KEY_HISTORY_SIZE = 1024;
inline constexpr int KEY_HISTORY_MASK = KEY_HISTORY_SIZE - 1;
static_assert((KEY_HISTORY_SIZE & KEY_HISTORY_MASK) == 0);

// The full-move number read from a FEN is kept within [0, MAX_MOVE_COUNTER], so
// that the counter can never overflow however many moves follow.
inline constexpr int MAX_MOVE_COUNTER = 1 << 30;

// Where one castle takes its king and its rook. It is fixed when the position
// is read: a right can only be lost after that, so a castle that is still
// allowed finds its king and rook where they stood. The king ends on the g- or
// c-file and the rook on the f- or d-file, in Chess960 as in standard chess.
struct CastlePath {
    int side = 0; // KING_SIDE or QUEEN_SIDE
    Square kingFrom = NO_SQUARE;
    Square kingTo = NO_SQUARE;
    Square rookFrom = NO_SQUARE;
    Square rookTo = NO_SQUARE;
    // The target of the castling move as the board's moves name it: the
    // king's destination in standard chess (e1g1), the rook's square in
    // Chess960 (e1h1, king takes own rook).
    Square moveTo = NO_SQUARE;
    // The squares the king and the rook pass or land on, but their own two:
    // all must be empty.
    Bitboard mustBeEmpty = 0;
    // The king's square, the squares it crosses and its destination: none may
    // be attacked.
    Bitboard kingPath = 0;
};

class Board {
public:
    Board();
    Board(const Board&) = default;
    Board& operator=(const Board&) = default;
    virtual ~Board() = default;

    void setStartPosition();
    // Chess960 rules for the positions read from now on (loadFromFen and
    // setStartPosition): castling rights in every FEN form, castles named
    // king-takes-own-rook. The position on the board keeps the rules it was
    // read with.
    void setChess960(bool on) { chess960Reading = on; }
    bool isChess960() const { return chess960; }

    // Zobrist key of the current fields, from scratch; not stored.
    Key computeKey() const;
    int getCastleIndex() const { return castleRights[WHITE] * 4 + castleRights[BLACK]; }
    Key getKey() const { return key; }

    Key historyAt(int counter) const { return keyHistory[counter & KEY_HISTORY_MASK]; }
    void recordKey() { keyHistory[moveCounter & KEY_HISTORY_MASK] = key; }

    // FEN text and diagrams.
    void loadFromFen(const std::string& fen);
    std::string toFen() const;
    void printBoard(const std::string& prefix) const;

    // Attacks and attack queries.
    Bitboard occupancy() const { return colorBitboards[WHITE] | colorBitboards[BLACK]; }
    bool isSquareAttacked(Square square, Color defender) const { return isSquareAttacked(square, defender, occupancy(), 0); }
    // The same question asked of the position a move would leave: `occupied`
    // as the occupancy and the pieces on `gone` (a capture) taken off, so that
    // a move can be judged without being made.
    bool isSquareAttacked(Square square, Color defender, Bitboard occupied, Bitboard gone) const;
    bool canCastle(Color color, int side) const;
    // The castle that the move from `from` to `to` of the side to move is,
    // with the squares its king and rook go between; nullptr when it is no
    // castle. Every piece of code that has to know where a castle puts its
    // pieces asks this. A castle whose path is not free is none (only a move
    // that nothing checked can name one): doMove moves its king alone.
    const CastlePath* castleOf(Square from, Square to) const;
    bool isAttacked(Color color, PieceType pieceType) const;

    // Pseudo-legal move generation into a list the caller constructed.
    void generateCaptures(MoveIterator& list, Color color) const;
    void generateNonCaptures(MoveIterator& list, Color color) const;

    // Making and unmaking; the caller owns the backup.
    void doMove(const Move& move, MoveBackup& backup);
    void undoMove(const MoveBackup& backup);
    void doNullMove(MoveBackup& backup);
    // Makes the move if it leaves the mover's king unattacked; otherwise the
    // board is as before and the answer is false.
    bool doLegalMove(const Move& move, MoveBackup& backup);
    void undoNullMove(const MoveBackup& backup);

    // Move text and the timing test. A token that is not a legal move of the
    // position it meets (malformed, no such move, or one that leaves or takes
    // the mover's king through check) ends the list: the moves before it stay
    // played, and it is returned; empty when every move was played.
    std::string applyMoves(const std::string& moves);
    std::string playMoves(const std::string& moves); // as applyMoves, from this position
    // The legal move the coordinate text names, or the empty move.
    Move legalMoveFromText(const std::string& token) const;
    void testMoveGeneration();

    // True when the board's redundant views agree (invariants 1 to 6 and the key).
    bool isConsistent() const;
    // Why the engine cannot play from this position (a side without exactly one
    // king, or the side not to move in check), or nullptr when it can.
    const char* positionFault() const;

    // Field order as in the position record: key first, the history last but
    // for the two counters.
    Key key;
    Bitboard pieceBitboards[PIECE_COUNT];
    int castleRights[COLOR_COUNT];
    Square enPassant;
    Color sideToMove;
    Piece squares[SQUARE_COUNT];
    Bitboard colorBitboards[COLOR_COUNT];
    Key keyHistory[KEY_HISTORY_SIZE];
    int moveCounter;
    int halfMoveClock;
    // Plies since the last capture or pawn move, null moves included: the
    // history entries that can hold a repetition of the current position.
    // halfMoveClock cannot bound them, as a null move takes an entry but
    // leaves the clock alone.
    int pliesSinceIrreversible;
    // The rules the position was read with (setChess960), and each right's
    // castle, [colour][side]; only the castles of rights held are meaningful.
    bool chess960 = false;
    CastlePath castles[COLOR_COUNT][CASTLE_SIDE_COUNT];

private:
    void clear();
    void saveState(MoveBackup& backup) const;
    void restoreState(const MoveBackup& backup);
    void passTurn();
    // Inline: making and unmaking a move calls them several times. The
    // colour is the caller's to give where it knows it, which spares a table
    // read that the bitboard update would wait for.
    void putPiece(Piece piece, Square square) { putPiece(piece, colorOf[piece], square); }
    void putPiece(Piece piece, Color color, Square square) {
        assert(piece != EMPTY && colorOf[piece] == color);
        pieceBitboards[piece] |= squareBits[square];
        colorBitboards[color] |= squareBits[square];
        squares[square] = piece;
    }
    void removePiece(Piece piece, Color color, Square square) {
        assert(piece != EMPTY && squares[square] == piece && colorOf[piece] == color);
        pieceBitboards[piece] &= ~squareBits[square];
        colorBitboards[color] &= ~squareBits[square];
        squares[square] = EMPTY;
    }
    bool chess960Reading = false;

    void readCastling(const std::string& field);
    void readChess960Castling(const std::string& field);
    void setCastle(Color color, int side, Square king, Square rook);
    void dropImpossibleCastleRights();
    std::string castlingText() const;
    // The sides whose castle a rook standing on the square would make.
    int rookRight(Color color, Square square) const {
        return (square == castles[color][KING_SIDE].rookFrom ? KING_SIDE : 0) |
               (square == castles[color][QUEEN_SIDE].rookFrom ? QUEEN_SIDE : 0);
    }
    void doCastle(const CastlePath& castle, const Move& move, MoveBackup& backup);
    void undoCastle(const MoveBackup& backup, int side);
    Square readEnPassant(const std::string& field) const;
};

// Defined here so that it inlines: the search asks it after every move it
// makes. The leapers first, and a slider's lines only when a slider stands on
// them: the answer is the same in any order, and most tests end without a
// line scan.
inline bool Board::isSquareAttacked(Square s, Color defender, Bitboard occupied, Bitboard gone) const {
    const Color attacker = defender ^ 1;
    const Bitboard present = ~gone;
    const Bitboard diagonals = diagonalRays[s] | antiDiagonalRays[s];
    if (knightAttacks[s] & pieceBitboards[pieceOf[attacker][KNIGHT]] & present) return true;
    if (pawnReach[defender][s] & diagonals & pieceBitboards[pieceOf[attacker][PAWN]] & present) return true;
    if (kingAttacks[s] & pieceBitboards[pieceOf[attacker][KING]]) return true;
    const Bitboard queens = pieceBitboards[pieceOf[attacker][QUEEN]];
    const Bitboard bishops = (pieceBitboards[pieceOf[attacker][BISHOP]] | queens) & present;
    if ((diagonals & bishops) && (diagonalAttacks(s, occupied) & bishops)) return true;
    const Bitboard rooks = (pieceBitboards[pieceOf[attacker][ROOK]] | queens) & present;
    return ((fileRays[s] | rankRays[s]) & rooks) && (straightAttacks(s, occupied) & rooks);
}

inline bool Board::isAttacked(Color color, PieceType pieceType) const {
    const Bitboard pieces = pieceBitboards[pieceOf[color][pieceType]];
    // Every position the engine plays from has both kings; a missing one means
    // a king was captured somewhere, which nothing may do.
    assert(pieceType != KING || pieces);
    if (!pieces) return false;
    return isSquareAttacked(bitScanForward(pieces), color);
}

inline const CastlePath* Board::castleOf(Square from, Square to) const {
    const Color side = sideToMove;
    const int rights = castleRights[side];
    if (rights == 0 || squares[from] != pieceOf[side][KING]) return nullptr;
    for (const int wing : {KING_SIDE, QUEEN_SIDE}) {
        const CastlePath& castle = castles[side][wing];
        if ((rights & wing) && from == castle.kingFrom && to == castle.moveTo)
            return castle.mustBeEmpty & occupancy() ? nullptr : &castle;
    }
    return nullptr;
}

void printBitboard(Bitboard bitboard);
