// quorvel-evalspeed FILE [PLIES]: the speed of the two evaluations. Reads
// one FEN a line from FILE (text from " ;" on is ignored, as are lines
// starting with '#'), gathers every position within PLIES legal moves of
// each (default 2), then times the plain and the strong evaluation over
// them, five passes each, alternately, and prints evaluations per second
// of the best pass and the ratio of the two. The checksum of the scores
// keeps the compiler from dropping the work.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/line_attacks.h"
#include "core/random.h"
#include "eval/evaluator.h"
#include "eval/strong_evaluator.h"
#include "moves/legal_moves.h"
#include "moves/move.h"

namespace {

constexpr int PASSES = 5;

void gather(Board& board, int plies, std::vector<Board>& out) {
    out.push_back(board);
    if (plies == 0) return;
    MoveIterator list;
    generateLegalMoves(board, list);
    while (list.hasNext()) {
        MoveBackup backup;
        board.doMove(list.next(), backup);
        gather(board, plies - 1, out);
        board.undoMove(backup);
    }
}

template <typename Evaluate>
double bestRate(const std::vector<Board>& boards, Evaluate&& evaluate, long long& checksum) {
    double best = 0;
    for (int pass = 0; pass < PASSES; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (const Board& board : boards) checksum += evaluate(board);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(boards.size()) / std::max(seconds.count(), 1e-9));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int plies = argc == 3 ? std::atoi(argv[2]) : 2;
    if ((argc != 2 && argc != 3) || plies < 0 || plies > 4) {
        std::fprintf(stderr, "usage: %s FILE [PLIES]\n  PLIES: 0 to 4 (default 2)\n", argv[0]);
        return 2;
    }
    seedRandom();
    initKeys();
    initLineAttacks();

    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::vector<Board> boards;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        Board board;
        board.loadFromFen(line.substr(0, line.find(" ;")));
        if (board.positionFault()) continue;
        gather(board, plies, boards);
    }

    const Evaluator plain;
    auto strong = std::make_unique<StrongEvaluator>();
    long long checksum = 0;
    double plainRate = 0;
    double strongRate = 0;
    for (int round = 0; round < 2; ++round) {
        plainRate = std::max(plainRate, bestRate(boards, [&](const Board& b) { return plain.evaluate(b); }, checksum));
        strongRate =
            std::max(strongRate, bestRate(boards, [&](const Board& b) { return strong->evaluate(b); }, checksum));
    }
    std::printf("Positions: %zu\nPlain evaluations/second: %.0f\nStrong evaluations/second: %.0f\n"
                "Strong/plain: %.3f\nChecksum: %lld\n",
                boards.size(), plainRate, strongRate, strongRate / plainRate, checksum);
    return 0;
}
