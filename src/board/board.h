#pragma once

// One chess position, held twice over: as square sets for the attack and move
// code, and as a square-to-piece array for direct lookups.

#include <string>

#include "core/bitboard.h"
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

class Board {
public:
    Board();
    Board(const Board&) = default;
    Board& operator=(const Board&) = default;
    virtual ~Board() = default;

    void setStartPosition();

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
    Bitboard bishopAttacks(Square square, Bitboard occupied) const;
    Bitboard rookAttacks(Square square, Bitboard occupied) const;
    Bitboard queenAttacks(Square square) const;
    bool isSquareAttacked(Square square, Color defender) const;
    bool canCastle(Color color, int side) const;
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

    // Move text and the timing test.
    void applyMoves(const std::string& moves);
    void playMoves(const std::string& moves); // as applyMoves, from this position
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

private:
    void clear();
    void saveState(MoveBackup& backup) const;
    void putPiece(Piece piece, Square square);
    void removePiece(Piece piece, Square square);
    void dropImpossibleCastleRights();
    Square readEnPassant(const std::string& field) const;
};

void printBitboard(Bitboard bitboard);
