/*
 * Runs the tune: reads the openings, resumes from a saved state if one is there, and lets worker
 * threads draw trials, play them and report back while the calling thread prints progress. One
 * mutex guards the optimizer, the state file and the write-failure flag; games are played outside
 * it, so threads hold each other up only around a pair. Once the workers are joined, the final
 * values are read without the lock.
 */
#include "tune_run.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/clock.h"
#include "pair_games.h"

namespace {

// False when the file cannot be opened, which runTune takes as a fresh start.
bool readWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Written beside the old state and renamed over it: a run killed while
// writing leaves the previous state whole.
bool writeState(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    {
        // The inner block closes the file before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// One decimal shows drift that rounding to whole constants would hide, such as 12.0 to 12.4. It
// reads live values, so the lock must be held while workers run.
std::string valueLine(const Spsa& spsa) {
    std::string line;
    const auto& list = spsa.tunables();
    for (std::size_t i = 0; i < list.size(); ++i) {
        char item[96];
        std::snprintf(item, sizeof item, "%s%s=%.1f", i ? " " : "", list[i].name, spsa.values()[i]);
        line += item;
    }
    return line;
}

} // namespace

bool readOpenings(const std::string& path, std::vector<std::string>& fens, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts skipped lines too, so that the number in an error matches the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        Board board;
        board.loadFromFen(line);
        if (const char* fault = board.positionFault()) {
            error = path + " line " + std::to_string(number) + ": " + fault;
            return false;
        }
        // The text is kept and parsed again for each pair; the board here only checks it.
        fens.push_back(line);
    }
    if (fens.empty()) {
        error = path + " holds no position";
        return false;
    }
    return true;
}

std::string tunableLines(const Spsa& spsa) {
    std::string lines;
    const auto& list = spsa.tunables();
    const std::vector<std::int32_t> values = spsa.rounded();
    for (std::size_t i = 0; i < list.size(); ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "    X(%s, %" PRId32 ", %" PRId32 ", %" PRId32 ", %g)\n", list[i].name,
                      values[i], list[i].lowest, list[i].highest, list[i].step);
        lines += line;
    }
    return lines;
}

TuneSummary runTune(const TuneOptions& options, const std::atomic<bool>& stop, std::FILE* progress) {
    TuneSummary summary;
    std::vector<std::string> fens;
    if (!readOpenings(options.openingsFile, fens, summary.error)) {
        summary.ok = false;
        return summary;
    }
    Spsa spsa(strongTunables(), options.spsa);
    std::string saved;
    // A missing state keeps the list's values; one that opens but does not load ends the run
    // before a pair could overwrite it.
    if (!options.stateFile.empty() && readWhole(options.stateFile, saved) && !spsa.load(saved, summary.error)) {
        summary.error = options.stateFile + ": " + summary.error;
        summary.ok = false;
        return summary;
    }
    const std::int64_t resumedAt = spsa.finished();

    std::mutex lock;
    bool writeFailed = false;
    std::atomic<std::uint64_t> nodes{0};
    // Set before any thread starts, so the progress loop cannot see zero early.
    std::atomic<int> running{options.threads};
    auto worker = [&](int index) {
        // Each thread's openings and signs follow from the seed, its number
        // and where the run resumed.
        std::mt19937_64 random(options.seed ^ (0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(index + 1)) ^
                               static_cast<std::uint64_t>(resumedAt));
        PairPlayer player(options.play);
        Board opening;
        while (!stop.load()) {
            SpsaTrial trial;
            {
                std::lock_guard<std::mutex> guard(lock);
                trial = spsa.next(random);
            }
            if (trial.k == 0) break;
            // readOpenings refuses a file without positions, so the modulus is never zero.
            opening.loadFromFen(fens[random() % fens.size()]);
            const PairOutcome outcome = player.playPair(opening, trial.plus, trial.minus, stop);
            nodes += outcome.nodes;
            // A pair cut short is not reported, so its trial stays out of the finished count and a
            // resumed run plays another in its place.
            if (outcome.stopped) break;
            std::lock_guard<std::mutex> guard(lock);
            spsa.report(trial, outcome.result, outcome.games);
            // Written under the lock, since all workers share one temporary file. A failed write
            // does not end the run; the flag stays set and the summary reports it at the end.
            if (!options.stateFile.empty() && !writeState(options.stateFile, spsa.save())) writeFailed = true;
        }
        --running;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < options.threads; ++i) threads.emplace_back(worker, i);

    const std::int64_t start = wallMicros();
    std::int64_t lastReport = start;
    while (running.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The loop wakes about ten times a second to notice the end soon; without a progress
        // stream it only waits.
        if (!progress || wallMicros() - lastReport < options.progressSeconds * 1000000LL) continue;
        lastReport = wallMicros();
        std::lock_guard<std::mutex> guard(lock);
        const double seconds = static_cast<double>(lastReport - start) / 1e6;
        const SpsaTally& t = spsa.tally();
        // Pairs of this run alone: resumed at 500, with 530 finished after 60 seconds, it shows 30
        // pairs a minute.
        const std::int64_t played = spsa.finished() - resumedAt;
        std::fprintf(progress, "trials %" PRId64 "/%" PRId64 " | plus +%" PRId64 " =%" PRId64 " -%" PRId64
                               " | %.1f pairs/min | %.0f knps | %s\n",
                     spsa.finished(), options.spsa.trials, t.plusWins, t.draws, t.plusLosses,
                     static_cast<double>(played) * 60.0 / std::max(1.0, seconds), static_cast<double>(nodes.load()) / 1000.0 / seconds,
                     valueLine(spsa).c_str());
        std::fflush(progress);
    }
    for (std::thread& t : threads) t.join();

    summary.trials = spsa.finished();
    summary.games = spsa.tally();
    summary.values = spsa.values();
    if (writeFailed) {
        summary.ok = false;
        summary.error = "could not write " + options.stateFile;
    }
    if (progress) std::fprintf(progress, "values after %" PRId64 " trials:\n%s", summary.trials, tunableLines(spsa).c_str());
    return summary;
}
