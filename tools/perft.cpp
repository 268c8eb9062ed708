// quorvel-perft: counts legal move paths to check move generation and
// make/unmake against published counts, and doubles as a speed gauge.
//
//   quorvel-perft DEPTH [FEN...]             per-root-move counts and the total
//   quorvel-perft --speed DEPTH [FEN...]     the total and the nodes per second only
//   quorvel-perft --epd FILE [--max-depth N] checks "FEN ;D1 n ;D2 n ..." lines

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "core/bitboard.h"
#include "core/keys.h"
#include "core/random.h"
#include "moves/move.h"
#include "search/simple_pv_search.h"

namespace {

using Nodes = std::uint64_t;

// The mover's pieces that stand alone between its king and an enemy slider
// on the slider's line. Only meaningful when the king is not in check: then
// no slider sees the king, and one that does once a piece is lifted sees it
// through that piece's square.
Bitboard pinnedPieces(const Board& board, Color side) {
    const Bitboard kings = board.pieceBitboards[pieceOf[side][KING]];
    if (!kings) return 0;
    const Square king = bitScanForward(kings);
    const Color enemy = side ^ 1;
    const Bitboard queens = board.pieceBitboards[pieceOf[enemy][QUEEN]];
    const Bitboard diagonalSliders = board.pieceBitboards[pieceOf[enemy][BISHOP]] | queens;
    const Bitboard straightSliders = board.pieceBitboards[pieceOf[enemy][ROOK]] | queens;
    const Bitboard occupied = board.occupancy();
    const Bitboard own = board.colorBitboards[side];
    Bitboard pinned = 0;
    for (Bitboard b = diagonalAttacks(king, occupied) & own; b; b &= b - 1) {
        const Bitboard piece = squareBits[bitScanForward(b)];
        if (diagonalAttacks(king, occupied ^ piece) & diagonalSliders) pinned |= piece;
    }
    for (Bitboard b = straightAttacks(king, occupied) & own; b; b &= b - 1) {
        const Bitboard piece = squareBits[bitScanForward(b)];
        if (straightAttacks(king, occupied ^ piece) & straightSliders) pinned |= piece;
    }
    return pinned;
}

// Legality is settled as the search settles it, by making the pseudo-legal
// move and rejecting it when the mover's king stands attacked, except on the
// last ply, where most moves are counted unmade: out of check, a move that is
// neither the king's, nor by a pinned piece, nor en passant (which lifts two
// pieces off a line) cannot expose the king.
Nodes perft(Board& board, int depth) {
    if (depth <= 0) return 1;
    MoveIterator list;
    const Color mover = board.sideToMove;
    board.generateCaptures(list, mover);
    board.generateNonCaptures(list, mover);
    Nodes nodes = 0;
    if (depth == 1) {
        const bool inCheck = board.isAttacked(mover, KING);
        const Bitboard mustMake =
            inCheck ? ~Bitboard{0} : pinnedPieces(board, mover) | board.pieceBitboards[pieceOf[mover][KING]];
        const Piece pawn = pieceOf[mover][PAWN];
        while (list.hasNext()) {
            const Move& move = list.next();
            const bool enPassant = board.squares[move.from] == pawn && fileOf[move.from] != fileOf[move.to] &&
                                   board.squares[move.to] == EMPTY;
            if (!(mustMake & squareBits[move.from]) && !enPassant) {
                ++nodes;
                continue;
            }
            MoveBackup backup;
            if (!board.doLegalMove(move, backup)) continue;
            ++nodes;
            board.undoMove(backup);
        }
        return nodes;
    }
    while (list.hasNext()) {
        MoveBackup backup;
        if (!board.doLegalMove(list.next(), backup)) continue;
        nodes += perft(board, depth - 1);
        board.undoMove(backup);
    }
    return nodes;
}

void print(const std::string& line) { std::printf("%s\n", line.c_str()); }

// A whole, non-negative decimal number, or -1.
long long parseCount(const std::string& text) {
    if (text.empty() || text.size() > 18) return -1;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

int usage() {
    std::fprintf(stderr,
                 "usage: quorvel-perft DEPTH [FEN...]\n"
                 "       quorvel-perft --speed DEPTH [FEN...]\n"
                 "       quorvel-perft --epd FILE [--max-depth N]\n");
    return 2;
}

int runDivide(int depth, const std::string& fen, bool divide) {
    Board board;
    board.loadFromFen(fen);
    const auto start = std::chrono::steady_clock::now();
    Nodes total = 0;
    if (depth == 0) {
        total = 1;
    } else {
        MoveIterator list;
        const Color mover = board.sideToMove;
        board.generateCaptures(list, mover);
        board.generateNonCaptures(list, mover);
        while (list.hasNext()) {
            const Move move = list.next();
            MoveBackup backup;
            if (!board.doLegalMove(move, backup)) continue;
            const Nodes nodes = perft(board, depth - 1);
            total += nodes;
            if (divide) print(SimplePVSearch::moveToString(move) + ": " + std::to_string(nodes));
            board.undoMove(backup);
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    if (divide) print("");
    print("Nodes searched: " + std::to_string(total));
    print("Time (ms): " + std::to_string(micros / 1000));
    const Nodes perSecond = micros > 0 ? total * 1000000 / static_cast<Nodes>(micros) : total;
    print("Nodes/second: " + std::to_string(perSecond));
    return 0;
}

struct Expectation {
    int depth;
    Nodes count;
};

// Splits "FEN ;D1 20 ;D2 400" into the FEN and its expectations; false when a
// field is not of the form "D<depth> <count>".
bool parseEpdLine(const std::string& line, std::string& fen, std::vector<Expectation>& expected) {
    const auto semicolon = line.find(';');
    fen = trim(line.substr(0, semicolon));
    expected.clear();
    if (fen.empty() || semicolon == std::string::npos) return false;
    std::size_t start = semicolon + 1;
    while (true) {
        const auto end = line.find(';', start);
        const std::string field = trim(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        const auto blank = field.find(' ');
        if (field.size() < 2 || field[0] != 'D' || blank == std::string::npos) return false;
        const long long depth = parseCount(field.substr(1, blank - 1));
        const long long count = parseCount(trim(field.substr(blank + 1)));
        if (depth < 1 || depth > 20 || count < 0) return false;
        expected.push_back({static_cast<int>(depth), static_cast<Nodes>(count)});
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

int runEpd(const std::string& path, int maxDepth) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "quorvel-perft: cannot read %s\n", path.c_str());
        return 2;
    }
    int passed = 0;
    int failed = 0;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;

        std::string fen;
        std::vector<Expectation> expected;
        if (!parseEpdLine(text, fen, expected)) {
            print("FAIL line " + std::to_string(lineNumber) + ": malformed: " + text);
            ++failed;
            continue;
        }
        Board board;
        board.loadFromFen(fen);
        int deepest = 0;
        std::string failure;
        for (const Expectation& e : expected) {
            if (maxDepth >= 0 && e.depth > maxDepth) continue;
            const Nodes found = perft(board, e.depth);
            if (found != e.count) {
                failure = "depth " + std::to_string(e.depth) + " expected " + std::to_string(e.count) + " found " +
                          std::to_string(found);
                break;
            }
            if (e.depth > deepest) deepest = e.depth;
        }
        if (!failure.empty()) {
            print("FAIL " + fen + " : " + failure);
            ++failed;
        } else if (deepest == 0) {
            print("skip " + fen + " : no depth within the limit");
        } else {
            print("ok   " + fen + " : to depth " + std::to_string(deepest));
            ++passed;
        }
        std::fflush(stdout);
    }
    print(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return failed > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    seedRandom();
    initKeys();
    initLineAttacks();

    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();

    if (args[0] == "--epd") {
        if (args.size() != 2 && args.size() != 4) return usage();
        int maxDepth = -1;
        if (args.size() == 4) {
            const long long n = parseCount(args[3]);
            if (args[2] != "--max-depth" || n < 0 || n > 20) return usage();
            maxDepth = static_cast<int>(n);
        }
        return runEpd(args[1], maxDepth);
    }

    const bool divide = args[0] != "--speed";
    const std::size_t first = divide ? 0 : 1;
    if (args.size() <= first) return usage();
    const long long depth = parseCount(args[first]);
    if (depth < 0 || depth > 20) return usage();
    std::string fen;
    for (std::size_t i = first + 1; i < args.size(); ++i) fen += (i > first + 1 ? " " : "") + args[i];
    if (trim(fen).empty()) fen = std::string(START_FEN);
    return runDivide(static_cast<int>(depth), trim(fen), divide);
}
