/*
 * Runs self-play on several threads and appends each finished game's records to that thread's own
 * file. runDatagen first cuts torn records off the files and derives one seed a thread from the
 * record counts, then starts the threads and polls until they have all left. The threads meet only
 * in Shared: they add to its counters and obey its halt flag, which a stop from the caller or an
 * error in one thread raises. Trimming has to come before counting and before a file is opened for
 * appending, so that new records start on a record boundary.
 */
#include "datagen_run.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Unsigned arithmetic wraps at 64 bits, which the mixing relies on.
std::uint64_t mix(std::uint64_t x) {
    // splitmix64's finaliser: nearby inputs give unrelated seeds.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// "data-" and ".bin" make nine characters, so a name needs at least one more between them:
// data-0.bin counts, data-.bin does not.
bool isDataFile(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() > 9 && name.rfind("data-", 0) == 0 && path.extension() == ".bin";
}

// The file's whole records; a torn record at its end (a write cut off) is cut away.
bool trimToWholeRecords(const std::string& path, std::uint64_t& records, std::string& error) {
    std::error_code code;
    records = 0;
    // A missing file is a thread's first run: zero records and no error, since opening it for
    // appending creates it.
    if (!fs::exists(path, code)) return true;
    const std::uintmax_t bytes = fs::file_size(path, code);
    if (code) {
        error = path + ": " + code.message();
        return false;
    }
    // Ten whole records and part of an eleventh give records = 10, and the file is cut back to 10
    // * RECORD_BYTES.
    records = bytes / RECORD_BYTES;
    if (bytes % RECORD_BYTES != 0) fs::resize_file(path, records * RECORD_BYTES, code);
    if (code) error = path + ": " + code.message();
    return !code;
}

// Fractions of a second are cut off: 3725.9 gives 1h02m05s.
std::string duration(double seconds) {
    const auto total = static_cast<long long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lldh%02lldm%02llds", total / 3600, total / 60 % 60, total % 60);
    return text;
}

// Written by the playing threads while the starting thread reads it for progress lines. The
// counters are atomic one by one, not as a group, so a line printed in mid-run may mix values from
// just before and just after a game is entered.
struct Shared {
    // Begins at the records already in the directory, while written begins at 0; the target is
    // compared with total.
    std::atomic<std::uint64_t> total{0};
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> games{0};
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<std::uint64_t> whiteWins{0};
    std::atomic<std::uint64_t> draws{0};
    std::atomic<std::uint64_t> blackWins{0};
    std::atomic<std::uint64_t> nodes{0};
    std::atomic<int> running{0};
    // What the games obey: the caller's stop, or a thread's error, which
    // ends the others' games too.
    std::atomic<bool> halt{false};
    std::mutex errorLock;
    std::string error;

    // Keeps the first error only, since later ones may come from other threads meeting the same
    // trouble, and raises halt so that every thread leaves its loop.
    void fail(const std::string& text) {
        std::lock_guard<std::mutex> hold(errorLock);
        if (error.empty()) error = text;
        halt = true;
    }
};

// The body of one thread. Every way out lowers running exactly once, as runDatagen waits for it to
// reach 0.
void playThread(const DatagenOptions& options, int thread, std::uint64_t seed, Shared& shared) {
    const std::atomic<bool>& stop = shared.halt;
    const std::string path = datagenFile(options.outputDir, thread);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        shared.fail(path + ": cannot open for appending");
        --shared.running;
        return;
    }
    SelfPlayer player(options.play, seed);
    std::vector<TrainingRecord> records;
    while (!stop.load(std::memory_order_relaxed)) {
        // Looked at between games only: a game under way when another thread reaches the target is
        // still finished and written, so the directory can end up with more records than asked
        // for.
        if (options.positions != 0 && shared.total.load() >= options.positions) break;
        records.clear();
        const GameOutcome outcome = player.playGame(records, stop);
        shared.nodes += outcome.nodes;
        if (outcome.end == GameEnd::DROPPED) {
            // A game given up because of the halt is not counted, so dropped tells how many
            // openings were rejected.
            if (!stop.load(std::memory_order_relaxed)) ++shared.dropped;
            continue;
        }
        // The whole game at once, then flushed: a kill loses at most the games in flight.
        if (writeRecords(file, records.data(), records.size()) != records.size() || std::fflush(file) != 0) {
            shared.fail(path + ": write failed");
            break;
        }
        // Raised only after the flush succeeded, so the counters cover no game whose write failed.
        shared.written += records.size();
        shared.total += records.size();
        ++shared.games;
        ++(outcome.whiteResult > 0 ? shared.whiteWins : outcome.whiteResult < 0 ? shared.blackWins : shared.draws);
    }
    // Closed before running is lowered, so the file is finished with by the time the waiting loop
    // ends.
    std::fclose(file);
    --shared.running;
}

void printProgress(std::FILE* out, const DatagenOptions& options, const Shared& shared, double seconds) {
    const std::uint64_t written = shared.written.load();
    const std::uint64_t total = shared.total.load();
    // Taken from this run's records alone; those found at the start would inflate the speed.
    const double rate = seconds > 0 ? static_cast<double>(written) / seconds : 0;
    const std::uint64_t games = shared.games.load();
    const auto share = [games](std::uint64_t n) { return games ? 100.0 * static_cast<double>(n) / static_cast<double>(games) : 0.0; };
    std::string eta;
    if (options.positions != 0) {
        // The target is compared first because the unsigned subtraction would wrap once total has
        // passed it. With 1000000 wanted, 400000 there and 500 a second, 1200 seconds remain:
        // 0h20m00s.
        eta = total >= options.positions ? " | eta 0h00m00s"
              : rate > 0 ? " | eta " + duration(static_cast<double>(options.positions - total) / rate)
                         : " | eta ?";
    }
    std::fprintf(out,
                 "positions %llu (+%llu) | %.0f pos/s | games %llu (+1 %.0f%% =%.0f%% -1 %.0f%%), %llu dropped | "
                 "%.0f knps | %s%s\n",
                 static_cast<unsigned long long>(total), static_cast<unsigned long long>(written), rate,
                 static_cast<unsigned long long>(games), share(shared.whiteWins.load()), share(shared.draws.load()),
                 share(shared.blackWins.load()), static_cast<unsigned long long>(shared.dropped.load()),
                 seconds > 0 ? static_cast<double>(shared.nodes.load()) / seconds / 1000 : 0.0,
                 duration(seconds).c_str(), eta.c_str());
    std::fflush(out);
}

} // namespace

std::string datagenFile(const std::string& dir, int thread) {
    return (fs::path(dir) / ("data-" + std::to_string(thread) + ".bin")).string();
}

// Goes by file name, not by thread number, so files left by an earlier run with more threads count
// too. A directory that cannot be opened gives an empty loop and 0.
std::uint64_t countDirectoryRecords(const std::string& dir) {
    std::error_code code;
    std::uint64_t records = 0;
    for (const auto& entry : fs::directory_iterator(dir, code))
        if (entry.is_regular_file(code) && isDataFile(entry.path())) records += entry.file_size(code) / RECORD_BYTES;
    return records;
}

DatagenSummary runDatagen(const DatagenOptions& options, const std::atomic<bool>& stop, std::FILE* progress) {
    DatagenSummary summary;
    std::error_code code;
    fs::create_directories(options.outputDir, code);
    if (code || !fs::is_directory(options.outputDir)) {
        summary.ok = false;
        summary.error = options.outputDir + ": cannot create the directory";
        return summary;
    }
    Shared shared;
    std::vector<std::uint64_t> seeds;
    const std::uint64_t base =
        options.seedGiven ? options.seed
                          : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // All files are trimmed and all seeds made before any thread starts, so a failure here can
    // return with nothing to join.
    for (int t = 0; t < options.threads; ++t) {
        std::uint64_t records = 0;
        if (!trimToWholeRecords(datagenFile(options.outputDir, t), records, summary.error)) {
            summary.ok = false;
            return summary;
        }
        // The file's size is in the seed: a resumed thread plays other games.
        seeds.push_back(mix(mix(base ^ mix(static_cast<std::uint64_t>(t))) ^ records));
    }
    summary.existing = countDirectoryRecords(options.outputDir);
    shared.total = summary.existing;

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::vector<std::thread> threads;
    // Set before the first thread exists: a thread that fails at once already lowers it, and a
    // later store would overwrite that and leave the loop below waiting for ever.
    shared.running = options.threads;
    // A stop that came during the preparation makes the threads leave without playing a game.
    shared.halt = stop.load();
    for (int t = 0; t < options.threads; ++t)
        threads.emplace_back(playThread, std::cref(options), t, seeds[static_cast<std::size_t>(t)], std::ref(shared));
    double nextReport = options.progressSeconds;
    while (shared.running.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The caller's flag is only read, here every 50 ms, and passed on through halt, so the
        // threads have a single flag to watch.
        if (stop.load()) shared.halt = true;
        if (progress && options.progressSeconds > 0 && elapsed() >= nextReport) {
            printProgress(progress, options, shared, elapsed());
            // Steps by the interval rather than from the present time, so that small delays do not
            // add up: 10, 20, 30 seconds.
            nextReport += options.progressSeconds;
        }
    }
    // After the joins no thread can write to shared, so error is read below without its lock.
    for (auto& t : threads) t.join();
    summary.seconds = elapsed();
    if (progress) printProgress(progress, options, shared, summary.seconds);

    summary.ok = shared.error.empty();
    summary.error = shared.error;
    summary.written = shared.written;
    summary.games = shared.games;
    summary.dropped = shared.dropped;
    summary.whiteWins = shared.whiteWins;
    summary.draws = shared.draws;
    summary.blackWins = shared.blackWins;
    summary.nodes = shared.nodes;
    return summary;
}
