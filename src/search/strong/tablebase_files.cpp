#include "search/strong/tablebase_files.h"

#include <array>

namespace {

constexpr std::array<std::uint8_t, 4> WDL_MAGIC = {0x71, 0xe8, 0x23, 0x5d};
constexpr std::array<std::uint8_t, 4> DTZ_MAGIC = {0xd7, 0x66, 0x0c, 0xa5};
// Every table is padded to a multiple of 64 bytes after its last block and
// ends with 16 more.
constexpr std::uint64_t TRAILER_BYTES = 16;
constexpr std::uint64_t DATA_ALIGNMENT = 64;
// The most values one position index can point into: the largest 7-piece
// tables stay far below.
constexpr std::uint64_t MAX_POSITIONS = std::uint64_t{1} << 40;

// Pieces in the order the names write them after the king.
constexpr char NAME_LETTERS[] = {'Q', 'R', 'B', 'N', 'P'};
constexpr std::int32_t NAME_TYPES[] = {4, 3, 2, 1, 0};

// One compressed table inside a file: a side of one pawn file (or of the
// whole table without pawns).
struct Pair {
    bool singleValue = false;
    std::uint32_t blockSizeBits = 0;
    std::uint32_t indexBits = 0;
    std::uint64_t realBlocks = 0;
    std::uint64_t blocks = 0;
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::uint64_t length) : bytes(data), size(length) {}
    bool has(std::uint64_t at, std::uint64_t n) const { return at <= size && n <= size - at; }
    std::uint32_t u8(std::uint64_t at) const { return bytes[at]; }
    std::uint32_t u16(std::uint64_t at) const { return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8); }
    std::uint32_t u32(std::uint64_t at) const { return u16(at) | (u16(at + 2) << 16); }

private:
    const std::uint8_t* bytes;
    std::uint64_t size;
};

std::uint64_t alignUp(std::uint64_t at, std::uint64_t to) { return (at + to - 1) / to * to; }

// The pair's description at `at`; false when the header ends inside it or
// makes no sense. `at` moves past it.
bool readPair(const Reader& in, std::uint64_t& at, Pair& pair, std::uint32_t& flags) {
    if (!in.has(at, 2)) return false;
    flags = in.u8(at);
    if (flags & 0x80) {
        pair.singleValue = true;
        at += 2;
        return true;
    }
    if (!in.has(at, 12)) return false;
    pair.blockSizeBits = in.u8(at + 1);
    pair.indexBits = in.u8(at + 2);
    pair.realBlocks = in.u32(at + 4);
    pair.blocks = pair.realBlocks + in.u8(at + 3);
    const std::uint32_t maxLength = in.u8(at + 8);
    const std::uint32_t minLength = in.u8(at + 9);
    if (maxLength < minLength || pair.blockSizeBits > 32 || pair.indexBits > 40) return false;
    const std::uint64_t lengths = maxLength - minLength + 1;
    if (!in.has(at + 10 + 2 * lengths, 2)) return false;
    const std::uint64_t symbols = in.u16(at + 10 + 2 * lengths);
    at += 12 + 2 * lengths + 3 * symbols + (symbols & 1);
    return in.has(at, 0);
}

} // namespace

std::int32_t TableMaterial::pieces() const {
    std::int32_t n = 0;
    for (const auto& side : counts)
        for (std::int32_t c : side) n += c;
    return n;
}

bool parseTableName(const std::string& name, TableMaterial& material) {
    material = TableMaterial{};
    const std::size_t split = name.find('v');
    if (split == std::string::npos) return false;
    const std::string sides[2] = {name.substr(0, split), name.substr(split + 1)};
    for (int side = 0; side < 2; ++side) {
        const std::string& text = sides[side];
        if (text.empty() || text[0] != 'K') return false;
        material.counts[side][5] = 1;
        std::size_t at = 1;
        for (int kind = 0; kind < 5; ++kind)
            while (at < text.size() && text[at] == NAME_LETTERS[kind]) {
                ++material.counts[side][NAME_TYPES[kind]];
                ++at;
            }
        if (at != text.size()) return false;
    }
    const std::int32_t n = material.pieces();
    return n >= 3 && n <= 7;
}

std::string tableLayoutFault(const std::uint8_t* bytes, std::uint64_t size, const TableMaterial& material,
                             TableKind kind) {
    const Reader in(bytes, size);
    const auto& magic = kind == WDL_TABLE ? WDL_MAGIC : DTZ_MAGIC;
    if (!in.has(0, 5)) return "truncated";
    for (std::size_t i = 0; i < magic.size(); ++i)
        if (bytes[i] != magic[i]) return "not a table: wrong magic number";
    if (size % DATA_ALIGNMENT != TRAILER_BYTES) return "truncated";

    const bool pawns = material.hasPawns();
    const std::uint32_t headerFlags = in.u8(4);
    if (((headerFlags & 2) != 0) != pawns) return "not the table its name says";
    const int files = pawns ? 4 : 1;
    const int sides = kind == WDL_TABLE && (headerFlags & 1) ? 2 : 1;
    const std::uint64_t n = static_cast<std::uint64_t>(material.pieces());

    // 1. The piece orders, then the pairs' descriptions, then (distance
    //    tables) the maps from stored values to distances.
    std::uint64_t at = 5 + (pawns ? 4 * (n + 1 + (material.pawnsOnBothSides() ? 1 : 0)) : n + 1);
    at += at & 1;
    Pair pairs[8];
    std::uint32_t pairFlags[8] = {};
    const int pairCount = files * sides;
    for (int p = 0; p < pairCount; ++p)
        if (!readPair(in, at, pairs[p], pairFlags[p])) return "truncated";
    if (kind == DTZ_TABLE) {
        for (int f = 0; f < files; ++f) {
            if (pairs[f].singleValue || !(pairFlags[f] & 2)) continue;
            const bool wide = pairFlags[f] & 16;
            if (wide) at += at & 1;
            for (int i = 0; i < 4; ++i) {
                if (!in.has(at, wide ? 2 : 1)) return "truncated";
                at += wide ? 2 + 2 * std::uint64_t{in.u16(at)} : 1 + std::uint64_t{in.u8(at)};
            }
        }
        at += at & 1;
    }
    if (!in.has(at, 0)) return "truncated";

    // 2. After the header come every pair's position index, its block sizes
    //    and, aligned, its blocks. Only the indexes' length is not written:
    //    it follows from the positions the block sizes count. So the length
    //    the file's size leaves for them has to be the length those
    //    positions need, and a file cut anywhere fails one of the two.
    std::uint64_t sizeTables = 0;
    for (int p = 0; p < pairCount; ++p) sizeTables += 2 * pairs[p].blocks;
    const auto endOf = [&](std::uint64_t indexBytes) {
        std::uint64_t end = at + indexBytes + sizeTables;
        for (int p = 0; p < pairCount; ++p)
            end = alignUp(end, DATA_ALIGNMENT) + (pairs[p].realBlocks << pairs[p].blockSizeBits);
        return alignUp(end, DATA_ALIGNMENT) + TRAILER_BYTES;
    };
    // The indexes may end inside the padding before the first block, so
    // their length lies in a range of the padding's width below what the
    // rest leaves.
    std::uint64_t unpadded = at + sizeTables + TRAILER_BYTES;
    for (int p = 0; p < pairCount; ++p) unpadded += pairs[p].realBlocks << pairs[p].blockSizeBits;
    if (unpadded > size) return "truncated";
    const std::uint64_t highest = size - unpadded;
    const std::uint64_t slack = DATA_ALIGNMENT * static_cast<std::uint64_t>(pairCount + 1);
    const std::uint64_t lowest = highest > slack ? highest - slack : 0;
    for (std::uint64_t indexBytes = lowest; indexBytes <= highest; ++indexBytes) {
        if (indexBytes % 6 != 0 || endOf(indexBytes) != size) continue;
        std::uint64_t needed = 0;
        std::uint64_t table = at + indexBytes;
        bool sane = true;
        for (int p = 0; p < pairCount && sane; ++p) {
            std::uint64_t positions = 0;
            for (std::uint64_t b = 0; b < pairs[p].realBlocks; ++b) positions += in.u16(table + 2 * b) + 1;
            table += 2 * pairs[p].blocks;
            if (positions > MAX_POSITIONS) sane = false;
            if (!pairs[p].singleValue)
                needed += 6 * ((positions + (std::uint64_t{1} << pairs[p].indexBits) - 1) >> pairs[p].indexBits);
        }
        if (sane && needed == indexBytes) return "";
    }
    return "truncated";
}
