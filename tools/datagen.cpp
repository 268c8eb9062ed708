// quorvel-datagen --output DIR [--threads N] [--nodes 5000] [--hard-nodes N]
//                 [--random-plies 8] [--positions M] [--seed S] [--hash MB]
//
// Self-play of the strong search for the learned evaluation's training data:
// one game a thread, each from the start position and 8 or 9 (--random-plies
// or one more) random legal plies, a search of a soft node limit a move. The
// quiet positions of each finished game go to DIR/data-T.bin for thread T.
// Started again on the same directory it goes on where it stopped. Ctrl-C or
// SIGTERM drops the games in flight and ends the run with the files whole.

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/keys.h"
#include "core/line_attacks.h"
#include "core/random.h"
#include "datagen/datagen_run.h"
#include "stop_signal.h"
#include "tool_arguments.h"

namespace {

int usage(const std::string& error) {
    std::fprintf(stderr,
                 "error: %s\n"
                 "usage: quorvel-datagen --output DIR [--threads N] [--nodes N] [--hard-nodes N]\n"
                 "                       [--random-plies N] [--positions M] [--seed S] [--hash MB]\n"
                 "  --threads       games played at once, one a thread (default: all processors)\n"
                 "  --nodes         soft node limit of a move's search (default 5000)\n"
                 "  --hard-nodes    node limit that ends a search mid-iteration (default 10 x --nodes)\n"
                 "  --random-plies  random opening plies, or one more (default 8)\n"
                 "  --positions     stop once DIR holds this many records (default: until Ctrl-C)\n"
                 "  --seed          seed of the openings (default: from the clock)\n"
                 "  --hash          megabytes of each thread's table (default 16)\n",
                 error.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    ToolArguments args;
    std::string error;
    if (!args.parse(argc, argv, {"output", "threads", "nodes", "hard-nodes", "random-plies", "positions", "seed", "hash"},
                    {}, {}, error))
        return usage(error);
    if (!args.has("output")) return usage("--output is needed");

    DatagenOptions options;
    options.outputDir = args.text("output", "");
    const unsigned processors = std::thread::hardware_concurrency();
    std::uint64_t threads = 0, nodes = 0, hardNodes = 0, plies = 0, hash = 0;
    if (!args.number("threads", 1, 1024, processors ? processors : 1, threads, error) ||
        !args.number("nodes", 1, 100000000, 5000, nodes, error) ||
        !args.number("hard-nodes", 1, 1000000000, nodes * 10, hardNodes, error) ||
        !args.number("random-plies", 0, 40, 8, plies, error) ||
        !args.number("positions", 0, UINT64_MAX, 0, options.positions, error) ||
        !args.number("seed", 0, UINT64_MAX, 0, options.seed, error) ||
        !args.number("hash", 1, 4096, 16, hash, error))
        return usage(error);
    options.threads = static_cast<int>(threads);
    options.seedGiven = args.has("seed");
    options.play.softNodes = nodes;
    options.play.hardNodes = hardNodes;
    options.play.randomPlies = static_cast<int>(plies);
    options.play.hashMegabytes = static_cast<std::int64_t>(hash);

    seedRandom();
    initKeys();
    initLineAttacks();
    const std::atomic<bool>& stopRequested = stopOnSignals();

    std::fprintf(stderr, "quorvel-datagen: %d threads, %llu nodes a move (hard %llu), %llu+ random plies, into %s\n",
                 options.threads, static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(hardNodes),
                 static_cast<unsigned long long>(plies), options.outputDir.c_str());
    const DatagenSummary summary = runDatagen(options, stopRequested, stderr);
    if (!summary.ok) {
        std::fprintf(stderr, "error: %s\n", summary.error.c_str());
        return 1;
    }
    std::fprintf(stderr, "done: %llu positions written in %llu games (%llu dropped), %llu in %s\n",
                 static_cast<unsigned long long>(summary.written), static_cast<unsigned long long>(summary.games),
                 static_cast<unsigned long long>(summary.dropped),
                 static_cast<unsigned long long>(summary.existing + summary.written), options.outputDir.c_str());
    return 0;
}
