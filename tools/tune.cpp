// quorvel-tune --openings FILE --state FILE [--threads N] [--trials 20000]
//              [--nodes 6000] [--hard-nodes N] [--hash 8] [--lr 0.002] [--seed S]
//
// Tunes the strong search's constants (src/search/strong/tunables.h) by
// SPSA: game pairs between two perturbations of the values, a soft node
// limit a move, one pair a thread at a time, from the openings of FILE. The
// state file is written after every pair; started again with it, a run goes
// on where it stopped. Ctrl-C or SIGTERM gives up the pairs in flight. At
// the end it prints the values as the list's lines. Needs a build with
// -DQUORVEL_TUNE=ON, where the constants are variables.

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/keys.h"
#include "core/line_attacks.h"
#include "core/random.h"
#include "stop_signal.h"
#include "tool_arguments.h"
#include "tune/tune_run.h"

namespace {

int usage(const std::string& error) {
    std::fprintf(stderr,
                 "error: %s\n"
                 "usage: quorvel-tune --openings FILE --state FILE [--threads N] [--trials N] [--nodes N]\n"
                 "                    [--hard-nodes N] [--hash MB] [--lr R] [--seed S]\n"
                 "  --openings    EPD or FEN positions the pairs start from, one a line\n"
                 "  --state       the tune's state: read when it exists, written after every pair\n"
                 "  --threads     pairs played at once (default: all processors)\n"
                 "  --trials      game pairs the tune plans for (default 20000)\n"
                 "  --nodes       soft node limit of a move's search (default 6000)\n"
                 "  --hard-nodes  node limit that ends a search mid-iteration (default 10 x --nodes)\n"
                 "  --hash        megabytes of each side's table (default 8)\n"
                 "  --lr          the last trial's move per point, in steps squared (default 0.002)\n"
                 "  --seed        seed of the openings and signs (default 1)\n",
                 error.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    ToolArguments args;
    std::string error;
    if (!args.parse(argc, argv,
                    {"openings", "state", "threads", "trials", "nodes", "hard-nodes", "hash", "lr", "seed"}, {}, {},
                    error))
        return usage(error);
    if (!args.has("openings")) return usage("--openings is needed");
    if (!args.has("state")) return usage("--state is needed");
    if (!TUNING_BUILD) {
        std::fprintf(stderr, "error: this build's constants are fixed; build quorvel-tune with -DQUORVEL_TUNE=ON\n");
        return 2;
    }

    TuneOptions options;
    options.openingsFile = args.text("openings", "");
    options.stateFile = args.text("state", "");
    const unsigned processors = std::thread::hardware_concurrency();
    std::uint64_t threads = 0, trials = 0, nodes = 0, hardNodes = 0, hash = 0;
    if (!args.number("threads", 1, 1024, processors ? processors : 1, threads, error) ||
        !args.number("trials", 1, 100000000, 20000, trials, error) ||
        !args.number("nodes", 1, 100000000, 6000, nodes, error) ||
        !args.number("hard-nodes", 1, 1000000000, nodes * 10, hardNodes, error) ||
        !args.number("hash", 1, 4096, 8, hash, error) || !args.number("seed", 0, UINT64_MAX, 1, options.seed, error) ||
        !args.real("lr", 1e-6, 1.0, 0.002, options.spsa.learningRate, error))
        return usage(error);
    options.threads = static_cast<int>(threads);
    options.spsa.trials = static_cast<std::int64_t>(trials);
    options.play.softNodes = nodes;
    options.play.hardNodes = hardNodes;
    options.play.hashMegabytes = static_cast<std::int64_t>(hash);
    // Decided games need not be played out: a tune wants many of them.
    options.play.winScore = 1000;
    options.play.drawFromPly = 80;
    options.play.maxPlies = 300;

    seedRandom();
    initKeys();
    initLineAttacks();
    const std::atomic<bool>& stopRequested = stopOnSignals();

    std::fprintf(stderr, "quorvel-tune: %d threads, %llu nodes a move, %lld trials planned, state %s\n",
                 options.threads, static_cast<unsigned long long>(nodes), static_cast<long long>(trials),
                 options.stateFile.c_str());
    const TuneSummary summary = runTune(options, stopRequested, stderr);
    if (!summary.ok) {
        std::fprintf(stderr, "error: %s\n", summary.error.c_str());
        return 1;
    }
    return 0;
}
