#pragma once

// A run of the data generator: one self-play thread a file, DIR/data-T.bin
// for thread T, each file appended to game by game. A file holds only the
// records of finished games, so a run that stops, however it stops, is
// resumed by starting it again on the same directory: the records there
// count towards the target and every thread goes on appending.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "self_play.h"

struct DatagenOptions {
    std::string outputDir;
    int threads = 1;
    // The records the directory should hold in all; 0: until stopped.
    std::uint64_t positions = 0;
    // Given: the run's games follow from it and the files' sizes, so that a
    // test can repeat a run and a resumed run plays new games. Not given: the
    // clock seeds them as well.
    std::uint64_t seed = 0;
    bool seedGiven = false;
    SelfPlaySettings play;
    int progressSeconds = 10;
};

struct DatagenSummary {
    bool ok = true;
    std::string error;
    std::uint64_t existing = 0; // records in the directory when the run started
    std::uint64_t written = 0;
    std::uint64_t games = 0;
    std::uint64_t dropped = 0;
    std::uint64_t whiteWins = 0;
    std::uint64_t draws = 0;
    std::uint64_t blackWins = 0;
    std::uint64_t nodes = 0;
    double seconds = 0;
};

// The path of thread `thread`'s file in `dir`.
std::string datagenFile(const std::string& dir, int thread);

// The whole records of every data-*.bin file in `dir` (0 for none).
std::uint64_t countDirectoryRecords(const std::string& dir);

// Plays games on `options.threads` threads until the directory holds the
// target or `stop` is set; a game in flight at a stop is dropped. Progress
// lines go to `progress` (null: none) every progressSeconds.
DatagenSummary runDatagen(const DatagenOptions& options, const std::atomic<bool>& stop, std::FILE* progress);
