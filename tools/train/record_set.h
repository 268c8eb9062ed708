#pragma once

// The trainer's data: every record of the files and directories given, in
// memory (32 bytes a position), and a share of them held out to measure the
// net on games it was not trained on.

#include <cstdint>
#include <string>
#include <vector>

#include "training_record.h"

struct LoadedRecords {
    std::vector<TrainingRecord> records;
    std::size_t files = 0;
    // Records that name no piece on an occupied square, or no king of a
    // side: not positions, so not trained on.
    std::size_t rejected = 0;
};

// A directory stands for its *.bin files, in name order so that a run is
// repeatable. False, with the reason in `error`, for a path that cannot be read.
bool loadRecords(const std::vector<std::string>& paths, LoadedRecords& loaded, std::string& error);

// Moves a random `share` of the records (the same for the same records and
// seed) to the returned set, whole games at a time, and shuffles the rest.
// Positions of one game are alike: a held-out position whose game is trained
// on would show a net that learns its games by heart as a better one.
std::vector<TrainingRecord> holdOut(std::vector<TrainingRecord>& records, double share, std::uint64_t seed);
