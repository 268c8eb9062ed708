#pragma once

// A tuning run: game pairs of the strong search on several threads, each
// between the two sides of one SPSA trial, from openings read from a file.
// The state goes to a file after every pair, so that a run stopped however
// it stops is resumed by starting it again with the same state file.

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "datagen/self_play.h"
#include "spsa.h"

struct TuneOptions {
    std::string openingsFile;
    std::string stateFile;
    int threads = 1;
    std::uint64_t seed = 0;
    SelfPlaySettings play;
    SpsaSettings spsa;
    int progressSeconds = 10;
};

struct TuneSummary {
    bool ok = true;
    std::string error;
    std::int64_t trials = 0; // finished in all, the resumed ones included
    SpsaTally games;
    std::vector<double> values;
};

// The positions of an EPD or FEN file, one a line (blank lines and lines
// starting with '#' skipped); false with the reason for a line the engine
// cannot play from or a file without any.
bool readOpenings(const std::string& path, std::vector<std::string>& fens, std::string& error);

// The values as the list's lines, for tunables.h.
std::string tunableLines(const Spsa& spsa);

TuneSummary runTune(const TuneOptions& options, const std::atomic<bool>& stop, std::FILE* progress);
