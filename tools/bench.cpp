// quorvel-bench [DEPTH] [--syzygy PATHS]: searches a fixed list of positions
// to a fixed depth, each from a cleared table, and prints the total node
// count (the search's signature: the same on every machine and build) and the
// speed. Anything but a single depth is refused, so that a mistyped argument
// never yields a count that looks like a signature. --syzygy gives the strong
// search endgame tables (folders separated by ':', as SyzygyPath takes them)
// and prints how many positions they answered; its count is then the
// signature of the search with those tables.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/keys.h"
#include "core/line_attacks.h"
#include "core/random.h"
#include "search/search_agent.h"
#include "search/simple/pv_search.h"
#include "search/strong/search.h"
#include "search/strong/tablebases.h"

namespace {

constexpr int DEFAULT_DEPTH = 3;
// The strong search's signature is taken at a depth of its own, whatever the
// plain search's: its nodes cost more and its tree grows more slowly.
constexpr int STRONG_DEPTH = 12;
// The search's principal variation holds 40 moves.
constexpr int MAX_DEPTH = 40;

const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 5 11",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w - - 2 10",
    "3r1rk1/p1q2ppp/1pn1pn2/2b5/2P5/P1N1BN2/1PQ2PPP/3R1RK1 w - - 4 16",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/2KR3R w - - 0 13",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "7k/3p2pp/4q3/8/4Q3/5Kp1/P6b/8 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
    "8/1p3pp1/7p/5P1P/2k3P1/8/2K2P2/8 w - - 0 1",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "6k1/6p1/P6p/r1N5/5p2/7P/1b3PP1/4R1K1 w - - 0 1",
    "8/3k4/8/8/8/4K3/4P3/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "k7/8/1Q6/8/8/8/8/6K1 w - - 0 1",
};

// A whole number from 1 to MAX_DEPTH, or 0.
int parseDepth(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > MAX_DEPTH) return 0;
    return value;
}

// A stalemate or checkmate among the positions has no move to print.
std::string moveText(const Move& move) {
    return move.isEmpty() ? "(none)" : moveToString(move);
}

} // namespace

int main(int argc, char** argv) {
    std::string tablePath;
    int depth = DEFAULT_DEPTH;
    int depthArguments = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--syzygy" && i + 1 < argc && tablePath.empty() && argv[i + 1][0] != '\0') {
            tablePath = argv[++i];
        } else {
            depth = ++depthArguments == 1 ? parseDepth(argument) : 0;
        }
    }
    if (depth == 0) {
        std::fprintf(stderr,
                     "usage: %s [DEPTH] [--syzygy PATHS]\n  DEPTH: search depth from 1 to %d (default %d)\n"
                     "  PATHS: folders of Syzygy tables for the strong search, separated by ':'\n",
                     argv[0], MAX_DEPTH, DEFAULT_DEPTH);
        return 2;
    }
    seedRandom();
    initKeys();
    initLineAttacks();

    SearchAgent& agent = SearchAgent::getInstance();
    std::uint64_t totalNodes = 0;
    const auto start = std::chrono::steady_clock::now();
    int index = 0;
    for (const char* fen : positions) {
        ++index;
        agent.clearHash();
        agent.setFen(fen);
        agent.searching.store(true);
        SimplePVSearch searcher(agent);
        searcher.uciOutput = false;
        searcher.setLimits(depthLimits(depth));
        Board board = agent.board;
        const std::int32_t score = searcher.rootSearch(board);
        agent.searching.store(false);
        totalNodes += searcher.nodes;
        std::printf("Position %2d: score %7d nodes %12llu bestmove %s\n", index, score,
                    static_cast<unsigned long long>(searcher.nodes),
                    moveText(searcher.getBestMove()).c_str());
    }
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const auto nps = static_cast<unsigned long long>(totalNodes * 1000 / static_cast<std::uint64_t>(millis > 0 ? millis : 1));
    std::printf("Nodes searched: %llu\nNodes/second: %llu\nTime (ms): %lld\n",
                static_cast<unsigned long long>(totalNodes), nps, static_cast<long long>(millis));

    // The strong search's signature, on its own line after the plain one's.
    agent.setSearchKind(STRONG_SEARCH);
    StrongState& state = agent.strongState();
    if (!tablePath.empty()) {
        for (const std::string& line : loadTablebases(tablePath)) std::printf("%s\n", line.c_str());
        if (tablebasePieces() == 0) {
            std::fprintf(stderr, "%s: no tables loaded from %s\n", argv[0], tablePath.c_str());
            return 1;
        }
    }
    std::uint64_t strongNodes = 0;
    std::uint64_t tableHits = 0;
    const auto strongStart = std::chrono::steady_clock::now();
    for (const char* fen : positions) {
        agent.clearHash();
        agent.setFen(fen);
        agent.searching.store(true);
        StrongSearch searcher(agent.searching, state);
        searcher.uciOutput = false;
        SearchLimits limits = depthLimits(STRONG_DEPTH);
        if (!tablePath.empty()) applyRootTables(agent.board, limits);
        searcher.iterate(agent.board, limits);
        agent.searching.store(false);
        strongNodes += searcher.nodes;
        tableHits += searcher.tableHits;
    }
    const auto strongMillis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - strongStart).count();
    std::printf("Strong search nodes: %llu (depth %d, %lld ms)\n", static_cast<unsigned long long>(strongNodes),
                STRONG_DEPTH, static_cast<long long>(strongMillis));
    if (!tablePath.empty()) std::printf("Strong search table hits: %llu\n", static_cast<unsigned long long>(tableHits));
    return 0;
}
