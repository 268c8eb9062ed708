/*
 * Gathers training records from files into one array and splits whole games off it for validation.
 * Loading first turns the paths into a flat list of files, reserves room from their sizes, then
 * appends file by file, counting the records that fail the position test. The split finds games by
 * comparing neighbouring records, so it needs the array in the order it was loaded and has to come
 * before any other shuffle.
 */
#include "record_set.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A piece's code modulo 6 is its kind and divided by 6 its colour; the empty test comes first so
// that only real pieces are decoded that way.
bool isPosition(const TrainingRecord& record) {
    Piece pieces[32];
    Square squares[32];
    const int count = unpackPieces(record, pieces, squares);
    if (count != std::popcount(record.occupancy) || record.sideToMove > BLACK) return false;
    int kings[COLOR_COUNT] = {0, 0};
    for (int i = 0; i < count; ++i) {
        if (pieces[i] == EMPTY) return false;
        if (pieces[i] % 6 == KING) ++kings[pieces[i] / 6];
    }
    return kings[WHITE] == 1 && kings[BLACK] == 1;
}

bool loadFile(const std::string& path, LoadedRecords& loaded, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    std::vector<TrainingRecord> block(1 << 16);
    for (std::size_t n; (n = readRecords(file, block.data(), block.size())) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            if (isPosition(block[i])) loaded.records.push_back(block[i]);
            else ++loaded.rejected;
        }
    }
    // A read of 0 records ends the loop at the end of the file and on an error alike; the stream's
    // error flag tells them apart and must be read before the close. What was read before an error
    // stays in `loaded`.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = path + ": read failed";
    ++loaded.files;
    return !failed;
}

} // namespace

bool loadRecords(const std::vector<std::string>& paths, LoadedRecords& loaded, std::string& error) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code code;
        // A missing path is no directory either, so it goes on as a file and fails in loadFile
        // with its name in `error`.
        if (!fs::is_directory(path, code)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> inside;
        for (const auto& entry : fs::directory_iterator(path, code))
            if (entry.is_regular_file(code) && entry.path().extension() == ".bin") inside.push_back(entry.path().string());
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    // Room for all at once: growing by doubling would need twice the data's memory.
    std::uintmax_t bytes = 0;
    for (const std::string& file : files) {
        std::error_code code;
        const std::uintmax_t size = fs::file_size(file, code);
        if (!code) bytes += size;
    }
    // An upper bound: rejected records take up none of it.
    loaded.records.reserve(loaded.records.size() + static_cast<std::size_t>(bytes / RECORD_BYTES));
    for (const std::string& file : files)
        if (!loadFile(file, loaded, error)) return false;
    return true;
}

std::vector<TrainingRecord> holdOut(std::vector<TrainingRecord>& records, double share, std::uint64_t seed) {
    // The generator writes a game's records together, in the order they were
    // played, so a game starts where the ply does not rise.
    const auto ply = [](const TrainingRecord& record) { return 2 * record.fullMove + record.sideToMove; };
    std::vector<std::size_t> starts;
    // Only the order of plies counts, so gaps within a game do no harm: plies 20, 21, 24, 3, 5
    // start games at indices 0 and 3.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (i == 0 || ply(records[i]) <= ply(records[i - 1])) starts.push_back(i);
    const std::size_t games = starts.size();
    // The end mark lets the last game be measured as starts[game + 1] - starts[game] like the
    // others.
    starts.push_back(records.size());

    // Games in a random order until the share is reached.
    std::mt19937_64 random(seed);
    std::vector<std::size_t> order(games);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), random);
    // Games go out whole, so the share can be overshot by part of the last one: of 1000 records in
    // games of 60, a share of 0.1 wants 100 and takes 120.
    const auto wanted = static_cast<std::size_t>(static_cast<double>(records.size()) * std::clamp(share, 0.0, 1.0));
    std::vector<bool> out(games, false);
    std::size_t taken = 0;
    for (std::size_t k = 0; k < games && taken < wanted; ++k) {
        out[order[k]] = true;
        taken += starts[order[k] + 1] - starts[order[k]];
    }

    std::vector<TrainingRecord> heldOut;
    heldOut.reserve(taken);
    // Compacts in place: `kept` never passes `i`, so a write lands only on a record already read.
    std::size_t kept = 0;
    for (std::size_t game = 0; game < games; ++game)
        for (std::size_t i = starts[game]; i < starts[game + 1]; ++i) {
            if (out[game]) heldOut.push_back(records[i]);
            else records[kept++] = records[i];
        }
    records.resize(kept);
    std::shuffle(records.begin(), records.end(), random);
    return heldOut;
}
