#pragma once

// The checks a Syzygy table file passes before the prober may map it: the
// prober trusts every offset a file's header gives, so a truncated or
// damaged file would have it read past the end of the mapping in the middle
// of a search. A file is taken only when its name is a material the prober
// knows, its magic number is that of its kind, and its size is exactly the
// one its own header and block-size tables add up to.

#include <cstdint>
#include <string>

// The pieces a table's name gives: counts by side and piece type (the types
// of core/types.h, PAWN to KING).
struct TableMaterial {
    std::int32_t counts[2][6] = {};
    std::int32_t pieces() const;
    // Both sides have pawns: the header holds two orders per file.
    bool pawnsOnBothSides() const { return counts[0][0] > 0 && counts[1][0] > 0; }
    bool hasPawns() const { return counts[0][0] > 0 || counts[1][0] > 0; }
};

// "KQvKR" and the like: each side a king first, then queens, rooks, bishops,
// knights and pawns in that order, the stronger side (by the prober's order)
// first as the file names have it. False for anything else.
bool parseTableName(const std::string& name, TableMaterial& material);

enum TableKind : std::int32_t { WDL_TABLE = 0, DTZ_TABLE = 1 };

// Empty when the `size` bytes are a whole table of that kind and material;
// else why not, in a few words ("truncated", "not a table: wrong magic
// number"). It reads the header and the block sizes, not the blocks, so
// that a mapped file is read only where the checks look.
std::string tableLayoutFault(const std::uint8_t* bytes, std::uint64_t size, const TableMaterial& material,
                             TableKind kind);
