// quorvel-train --data FILE|DIR... --output DIR [--epochs 30] [--batch 16384]
//               [--lr 0.001] [--wdl 0.3] [--schedule step|cosine]
//               [--weight-decay 0.01] [--threads N] [--validation 0.01]
//               [--seed S] [--resume CHECKPOINT] [--hidden 256]
//               [--king-buckets 1] [--output-buckets 8] [--init NET|built-in]
//
// Trains the learned evaluation on the data generator's records, on the
// processor's cores: all records in memory, a share held out for the
// validation loss, the rest shuffled every epoch. After each epoch it prints
// the losses and the speed, and writes to DIR a checkpoint
// (checkpoint-E.bin, which --resume goes on from) and the integer net the
// engine reads (net-E.qvnn), and a line to DIR/log.txt.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "core/keys.h"
#include "core/line_attacks.h"
#include "core/random.h"
#include "eval/nnue/network.h"
#include "train/record_set.h"
#include "train/trainer.h"
#include "tool_arguments.h"

namespace {

// Faults in the arguments end here, as does an output directory that cannot be made. It returns 2,
// so that main can pass the value straight on and a caller can tell a wrong command line from the
// 1 that main returns when data, a net or a checkpoint fails.
int usage(const std::string& error) {
    std::fprintf(stderr,
                 "error: %s\n"
                 "usage: quorvel-train --data FILE|DIR... --output DIR [--epochs N] [--batch N] [--lr X]\n"
                 "                     [--wdl X] [--schedule step|cosine] [--weight-decay X] [--threads N]\n"
                 "                     [--validation X] [--seed S] [--resume CHECKPOINT] [--hidden N]\n"
                 "                     [--king-buckets N] [--output-buckets N] [--init NET|built-in]\n"
                 "  --epochs        passes over the data (default 30)\n"
                 "  --batch         positions a step (default 16384)\n"
                 "  --lr            AdamW's learning rate (default 0.001)\n"
                 "  --wdl           the game result's share of the target (default 0.3)\n"
                 "  --schedule      step: the rate x 0.1 for the last third; cosine (default step)\n"
                 "  --weight-decay  AdamW's decoupled decay (default 0.01)\n"
                 "  --threads       threads (default: all processors)\n"
                 "  --validation    share of the data held out (default 0.01)\n"
                 "  --seed          seed of the weights, the shuffles and the held-out set (default 1)\n"
                 "  --resume        a checkpoint of this run to go on from\n"
                 "  --hidden        hidden units a side: 256, 512, 768 or 1024 (default 256)\n"
                 "  --king-buckets  inputs by the own king's square: 1, 2, 4, 8, 16 or 32 buckets,\n"
                 "                  the board mirrored from 2 on so that the king is on files e-h\n"
                 "                  (default 1)\n"
                 "  --output-buckets outputs by the number of pieces, 1 to 32 (default 8)\n"
                 "  --init          a net file, or the built-in net, to start from instead of random\n"
                 "                  weights: as many output buckets, at most as many hidden units,\n"
                 "                  one king bucket or this run's\n",
                 error.c_str());
    return 2;
}

// The steady clock is needed because the system clock may be set back during an epoch that runs
// for hours, which would spoil the speed printed from it.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    ToolArguments args;
    std::string error;
    if (!args.parse(argc, argv,
                    {"output", "epochs", "batch", "lr", "wdl", "schedule", "weight-decay", "threads", "validation",
                     "seed", "resume", "hidden", "king-buckets", "output-buckets", "init"},
                    {"data"}, {}, error))
        return usage(error);
    if (!args.has("data") || !args.has("output")) return usage("--data and --output are needed");

    TrainSettings settings;
    // The standard lets this be 0 when the number of processors is unknown; the default for
    // --threads is then 1, as its lower bound demands.
    const unsigned processors = std::thread::hardware_concurrency();
    std::uint64_t epochs = 0, batch = 0, threads = 0;
    double validation = 0;
    // Each call gives the option's name, its bounds, its default and where the value goes. The
    // chain stops at the first call that fails, so `error` describes that option and later ones
    // are not looked at.
    if (!args.number("epochs", 1, 10000, 30, epochs, error) || !args.number("batch", 1, 1u << 24, 16384, batch, error) ||
        !args.number("threads", 1, 1024, processors ? processors : 1, threads, error) ||
        !args.number("seed", 0, UINT64_MAX, 1, settings.seed, error) ||
        !args.real("lr", 1e-9, 10, 0.001, settings.learningRate, error) ||
        !args.real("wdl", 0, 1, 0.3, settings.wdl, error) ||
        !args.real("weight-decay", 0, 1, 0.01, settings.weightDecay, error) ||
        !args.real("validation", 0, 0.5, 0.01, validation, error))
        return usage(error);
    const std::string schedule = args.text("schedule", "step");
    if (schedule != "step" && schedule != "cosine") return usage("--schedule is step or cosine");
    settings.schedule = schedule == "cosine" ? LrSchedule::COSINE : LrSchedule::STEP;
    settings.epochs = static_cast<int>(epochs);
    settings.batch = batch;
    // The bounds here limit each number by itself. Whether they make a usable shape together is
    // for networkShapeFault to say, once the shape is filled in.
    std::uint64_t hidden = 0, kingBuckets = 0, outputBuckets = 0;
    if (!args.number("hidden", NETWORK_HIDDEN_STEP, NETWORK_MAX_HIDDEN, 256, hidden, error) ||
        !args.number("king-buckets", 1, NETWORK_MAX_KING_BUCKETS, 1, kingBuckets, error) ||
        !args.number("output-buckets", 1, NETWORK_MAX_OUTPUT_BUCKETS, 8, outputBuckets, error))
        return usage(error);
    settings.shape.hidden = static_cast<int>(hidden);
    settings.shape.outputBuckets = static_cast<int>(outputBuckets);
    // The king buckets get into the shape through this call, not by an assignment as the other two
    // sizes do. It therefore has to come before networkShapeFault judges the shape and before the
    // trainer is built from the settings.
    if (!standardKingBuckets(static_cast<int>(kingBuckets), settings.shape))
        return usage("--king-buckets is 1, 2, 4, 8, 16 or 32");
    if (const std::string fault = networkShapeFault(settings.shape); !fault.empty()) return usage(fault);

    seedRandom();
    initKeys();
    initLineAttacks();

    const std::string output = args.text("output", "");
    std::error_code code;
    // The returned value is no use here, being false for a directory that already exists as well.
    // With `code` passed the call does not throw, and the test after it decides whether there is a
    // directory to write to.
    std::filesystem::create_directories(output, code);
    if (!std::filesystem::is_directory(output)) return usage(output + ": cannot create the directory");

    const auto loadStart = std::chrono::steady_clock::now();
    LoadedRecords loaded;
    if (!loadRecords(args.all("data"), loaded, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    // The draw depends on the seed and the share given on this command line and happens before a
    // checkpoint is read. A resumed run given another --seed or --validation would thus hold out
    // other positions, some of which the net may have been trained on already, and its validation
    // loss could not be compared with the earlier ones.
    std::vector<TrainingRecord> heldOut = holdOut(loaded.records, validation, settings.seed);
    // A second name for what the hold-out leaves, not a copy, since the records may fill much of
    // the memory. The test for an empty set comes after the hold-out, so it concerns the records
    // that are really trained on.
    std::vector<TrainingRecord>& records = loaded.records;
    if (records.empty()) {
        std::fprintf(stderr, "error: no records to train on\n");
        return 1;
    }
    std::fprintf(stderr, "%zu positions from %zu files (%zu rejected), %zu held out, in %.1f s\n", records.size(),
                 loaded.files, loaded.rejected, heldOut.size(), secondsSince(loadStart));

    Trainer trainer(settings, static_cast<int>(threads));
    // With --resume the weights come from the checkpoint, so --init is passed over without an
    // error.
    if (args.has("init") && !args.has("resume")) {
        const std::string init = args.text("init", "");
        std::string fault;
        // Both ways leave the chosen net as the process's current network, from which the weights
        // are then copied. The built-in way reports no error itself, so a null current network is
        // the sign that there is none.
        if (init == "built-in") {
            useBuiltInNetwork();
            if (!currentNetwork()) fault = "this build has no built-in net";
        } else if (!useNetworkFile(init, fault)) {
            fault = init + ": " + fault;
        }
        // The current network is dereferenced only while `fault` is empty, that is after the null
        // test above or after the file was read. A net that loads but has the wrong shape sets
        // `fault` here.
        if (fault.empty() && !startFromNetwork(trainer.network, *currentNetwork(), fault)) fault = init + ": " + fault;
        if (!fault.empty()) {
            std::fprintf(stderr, "error: --init %s\n", fault.c_str());
            return 1;
        }
    }
    if (args.has("resume") && !trainer.loadCheckpoint(args.text("resume", ""), error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    // The start position is evaluated after every epoch; as the position stays the same, a jump in
    // its score shows a run going astray.
    Board start;
    start.setStartPosition();
    // The loss printed here is that of the weights before this run trains them, a base to compare
    // the first epoch with. Without held-out records there is nothing to measure, and NAN is
    // printed instead of a 0 that would look like a perfect fit.
    std::fprintf(stderr, "%llu threads; hidden %d, %d king buckets%s, %d output buckets; from epoch %d, validation loss %.6f\n",
                 static_cast<unsigned long long>(threads), settings.shape.hidden, settings.shape.kingBuckets,
                 settings.shape.mirrored ? " mirrored" : "", settings.shape.outputBuckets, trainer.epochsDone,
                 heldOut.empty() ? NAN : trainer.loss(heldOut));

    const std::string logPath = (std::filesystem::path(output) / "log.txt").string();
    // --epochs is the total, not the number to add: going on from a checkpoint of epoch 10 with
    // --epochs 30 runs epochs 11 to 30, and with --epochs 10 runs none and ends with 0.
    for (int epoch = trainer.epochsDone + 1; epoch <= settings.epochs; ++epoch) {
        const auto epochStart = std::chrono::steady_clock::now();
        const double trainLoss = trainer.trainEpoch(records);
        // Taken before the validation loss is computed, so that the positions per second count the
        // training alone.
        const double seconds = secondsSince(epochStart);
        const double validationLoss = heldOut.empty() ? NAN : trainer.loss(heldOut);
        // Puts the epoch into the name, as in checkpoint-7.bin and net-7.qvnn for epoch 7, so that
        // an epoch does not overwrite the files of the one before.
        const auto inOutput = [&](const std::string& stem, const char* extension) {
            return (std::filesystem::path(output) / (stem + "-" + std::to_string(epoch) + extension)).string();
        };
        const std::string checkpoint = inOutput("checkpoint", ".bin");
        const std::string net = inOutput("net", ".qvnn");
        // If the checkpoint cannot be written the net is not tried. Either failure ends the run
        // before the epoch's line is printed or logged, so a line in the log means that both files
        // were written.
        if (!trainer.saveCheckpoint(checkpoint, trainLoss, validationLoss) || !exportNetwork(trainer.network, net)) {
            std::fprintf(stderr, "error: cannot write %s or %s\n", checkpoint.c_str(), net.c_str());
            return 1;
        }
        char line[256];
        std::snprintf(line, sizeof line,
                      "epoch %d/%d lr %.6f train loss %.6f validation loss %.6f %.0f pos/s start position %+.0f cp\n",
                      epoch, settings.epochs, trainer.learningRate(epoch), trainLoss, validationLoss,
                      static_cast<double>(records.size()) / seconds, trainer.network.evaluate(start));
        std::fputs(line, stderr);
        // Opened for appending, so that a resumed run continues the same log, and closed after
        // each line, so that the lines so far survive a run that is broken off. A log that cannot
        // be opened does not stop the training: the line has already gone to stderr.
        if (std::FILE* log = std::fopen(logPath.c_str(), "a")) {
            std::fputs(line, log);
            std::fclose(log);
        }
    }
    return 0;
}
