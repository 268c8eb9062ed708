#pragma once

// Simultaneous perturbation stochastic approximation over the strong
// search's constants, the method engine authors tune with: each trial moves
// every value a step up or down at random (the "plus" side) and the other
// way (the "minus" side), a game pair between the two says which side was
// better, and every value moves towards the better side by a share of its
// step. The steps shrink as k^-gamma and the gain as (A + k)^-alpha over the
// planned trials, so that late results move the values less; at the last
// trial a value moves learningRate x step x step per point of the pair's
// result.
//
// Trials may run at once on several threads: a result is applied to the
// values of its own moment, as asynchronous SPSA does.

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "search/strong/tunables.h"

struct SpsaSettings {
    std::int64_t trials = 20000;
    double learningRate = 0.002;
    double alpha = 0.602;
    double gamma = 0.101;
    // A as a share of the planned trials: the gain of the first trials is
    // held back while the results are still noisy.
    double stability = 0.1;
};

struct SpsaTrial {
    std::int64_t k = 0; // 1 for the first trial
    std::vector<int> signs;
    std::vector<std::int32_t> plus;
    std::vector<std::int32_t> minus;
};

struct SpsaTally {
    std::int64_t plusWins = 0;
    std::int64_t draws = 0;
    std::int64_t plusLosses = 0;
};

class Spsa {
public:
    Spsa(std::span<const Tunable> list, const SpsaSettings& settings);

    // The next trial, or one with k = 0 once the planned trials are handed out.
    SpsaTrial next(std::mt19937_64& random);
    // The pair's result for the plus side: its points less the minus side's
    // (-2 to 2), with its games.
    void report(const SpsaTrial& trial, double result, const SpsaTally& games);

    const std::vector<double>& values() const { return theta; }
    std::vector<std::int32_t> rounded() const;
    std::int64_t finished() const { return done; }
    const SpsaTally& tally() const { return games; }
    const std::vector<Tunable>& tunables() const { return list; }
    // The step of value i at trial k.
    double stepAt(std::size_t i, std::int64_t k) const;

    // The state as text, one "name value" line a constant after the counts,
    // and back: a run started again from it goes on where it stopped (the
    // trials in flight then are played again). A state whose constants are
    // not this list's is refused with the reason.
    std::string save() const;
    bool load(const std::string& text, std::string& error);

private:
    std::vector<Tunable> list;
    SpsaSettings settings;
    std::vector<double> theta;
    std::int64_t started = 0;
    std::int64_t done = 0;
    SpsaTally games;
};
