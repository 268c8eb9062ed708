#pragma once

// The chess vocabulary every subsystem speaks: squares, colours, pieces,
// castling values and the counts that size the arrays they index.

#include <cstdint>
#include <string_view>

using Bitboard = std::uint64_t;
using Key = std::uint64_t;

// a1 = 0, b1 = 1, ..., h8 = 63; index = rank * 8 + file.
using Square = std::int32_t;
inline constexpr int SQUARE_COUNT = 64;
inline constexpr Square NO_SQUARE = 64;

using Color = std::int32_t;
inline constexpr Color WHITE = 0;
inline constexpr Color BLACK = 1;
inline constexpr Color NO_COLOR = 2;
inline constexpr int COLOR_COUNT = 2;

// Ordered like the letters "PNBRQKpnbrqk"; a piece's type is its value mod 6.
using Piece = std::int32_t;
inline constexpr Piece WHITE_PAWN = 0;
inline constexpr Piece WHITE_KNIGHT = 1;
inline constexpr Piece WHITE_BISHOP = 2;
inline constexpr Piece WHITE_ROOK = 3;
inline constexpr Piece WHITE_QUEEN = 4;
inline constexpr Piece WHITE_KING = 5;
inline constexpr Piece BLACK_PAWN = 6;
inline constexpr Piece BLACK_KNIGHT = 7;
inline constexpr Piece BLACK_BISHOP = 8;
inline constexpr Piece BLACK_ROOK = 9;
inline constexpr Piece BLACK_QUEEN = 10;
inline constexpr Piece BLACK_KING = 11;
inline constexpr Piece EMPTY = 12;
inline constexpr int PIECE_COUNT = 13; // the twelve pieces and EMPTY

using PieceType = std::int32_t;
inline constexpr PieceType PAWN = 0;
inline constexpr PieceType KNIGHT = 1;
inline constexpr PieceType BISHOP = 2;
inline constexpr PieceType ROOK = 3;
inline constexpr PieceType QUEEN = 4;
inline constexpr PieceType KING = 5;
inline constexpr PieceType NO_PIECE_TYPE = 6;
inline constexpr int PIECE_TYPE_COUNT = 7;

// Castling rights of one colour are a two-bit set of these sides.
inline constexpr int KING_SIDE = 1;
inline constexpr int QUEEN_SIDE = 2;
inline constexpr int CASTLE_SIDE_COUNT = 3; // indexed by KING_SIDE / QUEEN_SIDE
inline constexpr int CASTLE_INDEX_COUNT = 16;

inline constexpr int FILE_COUNT = 8;
inline constexpr int RANK_COUNT = 8;

// The named squares that castling and the rook-right updates refer to.
inline constexpr Square A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
inline constexpr Square A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

inline constexpr std::string_view START_FEN =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

constexpr Square makeSquare(int file, int rank) { return rank * 8 + file; }
constexpr bool isSquare(Square s) { return s >= 0 && s < SQUARE_COUNT; }
