// quorvel-perft: counts legal move paths to check move generation and
// make/unmake against published counts, and doubles as a speed gauge.
//
//   quorvel-perft DEPTH [FEN...]             per-root-move counts and the total
//   quorvel-perft --speed DEPTH [FEN...]     the total and the nodes per second only
//   quorvel-perft --epd FILE [--max-depth N] checks "FEN ;D1 n ;D2 n ..." lines
//
// The moves come from the legal-move generator, and the last ply is counted
// without making its moves. Given first, --search-rule counts the search's
// way instead: pseudo-legal moves, each judged legal or not as the search
// judges it, every one made, so that the counts prove that path too. Given
// first (with or without --search-rule), --chess960 reads the positions with
// Chess960's castling: rights in every FEN form, castles king-takes-own-rook
// in the per-move counts.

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
#include "moves/legal_moves.h"
#include "moves/move.h"
#include "moves/move_legality.h"
#include "moves/staged_moves.h"
#include "search/pv_line.h"

namespace {

using Nodes = std::uint64_t;

// Legal moves throughout, and the last ply counted without a move list.
Nodes legalPerft(Board& board, int depth) {
    if (depth <= 0) return 1;
    if (depth == 1) return countLegalMoves(board);
    MoveIterator list;
    generateLegalMoves(board, list);
    Nodes nodes = 0;
    while (list.hasNext()) {
        MoveBackup backup;
        board.doMove(list.next(), backup);
        nodes += legalPerft(board, depth - 1);
        board.undoMove(backup);
    }
    return nodes;
}

Nodes searchRulePerft(Board& board, int depth) {
    if (depth <= 0) return 1;
    StagedMoves list(board);
    MoveLegality legality(board);
    Nodes nodes = 0;
    while (list.hasNext()) {
        const Move& move = list.next();
        if (!legality.allows(move)) continue;
        MoveBackup backup;
        board.doMove(move, backup);
        nodes += searchRulePerft(board, depth - 1);
        board.undoMove(backup);
    }
    return nodes;
}

Nodes (*perft)(Board&, int) = legalPerft;
bool chess960 = false;

Board boardFromFen(const std::string& fen) {
    Board board;
    board.setChess960(chess960);
    board.loadFromFen(fen);
    return board;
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
                 "usage: quorvel-perft [--search-rule] [--chess960] DEPTH [FEN...]\n"
                 "       quorvel-perft [--search-rule] [--chess960] --speed DEPTH [FEN...]\n"
                 "       quorvel-perft [--search-rule] [--chess960] --epd FILE [--max-depth N]\n");
    return 2;
}

int runDivide(int depth, const std::string& fen, bool divide) {
    Board board = boardFromFen(fen);
    const auto start = std::chrono::steady_clock::now();
    Nodes total = 0;
    if (depth == 0) {
        total = 1;
    } else {
        MoveIterator list;
        generateLegalMoves(board, list);
        while (list.hasNext()) {
            const Move move = list.next();
            MoveBackup backup;
            board.doMove(move, backup);
            const Nodes nodes = perft(board, depth - 1);
            total += nodes;
            if (divide) print(moveToString(move) + ": " + std::to_string(nodes));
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
        Board board = boardFromFen(fen);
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

    std::vector<std::string> args(argv + 1, argv + argc);
    while (!args.empty() && (args[0] == "--search-rule" || args[0] == "--chess960")) {
        if (args[0] == "--search-rule") perft = searchRulePerft;
        else chess960 = true;
        args.erase(args.begin());
    }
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
