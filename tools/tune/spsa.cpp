/*
 * Keeps the tuned values as doubles and moves them by the results of paired trials. next() hands
 * out a numbered trial with whole values for both sides, report() uses that trial's number and
 * signs to move the values, and save() and load() carry values and counts between runs. Nothing
 * here locks, so callers on several threads must serialize their calls.
 */
#include "spsa.h"

#include <algorithm>
#include <cmath>
#include <sstream>

Spsa::Spsa(std::span<const Tunable> given, const SpsaSettings& chosen)
    : list(given.begin(), given.end()), settings(chosen) {
    for (const Tunable& t : list) theta.push_back(t.value);
}

double Spsa::stepAt(std::size_t i, std::int64_t k) const {
    // c_k = c / k^gamma with c chosen so that the last trial's step is the list's.
    const double n = static_cast<double>(std::max<std::int64_t>(1, settings.trials));
    // With 20000 trials and gamma 0.101 the first step is about 2.72 times the list's and the last
    // is exactly the list's; k below 1 counts as 1.
    return list[i].step * std::pow(n / static_cast<double>(std::max<std::int64_t>(1, k)), settings.gamma);
}

SpsaTrial Spsa::next(std::mt19937_64& random) {
    SpsaTrial trial;
    if (started >= settings.trials) return trial;
    trial.k = ++started;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int sign = (random() & 1) ? 1 : -1;
        const double c = stepAt(i, trial.k);
        auto at = [&](double v) {
            // The clamp can leave the two sides unevenly around the value: at 99 with a step of 4
            // and a highest of 100 they are 100 and 95.
            return static_cast<std::int32_t>(std::clamp<double>(std::round(v), list[i].lowest, list[i].highest));
        };
        trial.signs.push_back(sign);
        trial.plus.push_back(at(theta[i] + c * sign));
        trial.minus.push_back(at(theta[i] - c * sign));
    }
    return trial;
}

void Spsa::report(const SpsaTrial& trial, double result, const SpsaTally& pair) {
    if (trial.k == 0) return;
    const double n = static_cast<double>(settings.trials);
    const double bigA = settings.stability * n;
    const double k = static_cast<double>(trial.k);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // a = r_end c_end^2 (A + N)^alpha, so that a_N / c_N = r_end c_end.
        const double cEnd = list[i].step;
        const double a = settings.learningRate * cEnd * cEnd * std::pow(bigA + n, settings.alpha);
        const double gain = a / std::pow(bigA + k, settings.alpha);
        // At the last trial a step of 10, a rate of 0.002 and a result of 2 give 0.2 / 10 * 2 =
        // 0.04, up or down by the sign.
        theta[i] += gain / stepAt(i, trial.k) * result * trial.signs[i];
        theta[i] = std::clamp<double>(theta[i], list[i].lowest, list[i].highest);
    }
    // Counts reports, not trial numbers, since trials may come back out of order.
    ++done;
    games.plusWins += pair.plusWins;
    games.draws += pair.draws;
    games.plusLosses += pair.plusLosses;
}

std::vector<std::int32_t> Spsa::rounded() const {
    std::vector<std::int32_t> values;
    for (double v : theta) values.push_back(static_cast<std::int32_t>(std::lround(v)));
    return values;
}

std::string Spsa::save() const {
    std::ostringstream out;
    // Seventeen significant digits bring a double back unchanged.
    out.precision(17);
    out << "trials " << done << "\n";
    out << "games " << games.plusWins << ' ' << games.draws << ' ' << games.plusLosses << "\n";
    for (std::size_t i = 0; i < list.size(); ++i) out << list[i].name << ' ' << theta[i] << "\n";
    return out.str();
}

bool Spsa::load(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string word;
    std::int64_t trials = 0;
    SpsaTally tally;
    if (!(in >> word >> trials) || word != "trials" || trials < 0) {
        error = "the state does not start with its trial count";
        return false;
    }
    if (!(in >> word >> tally.plusWins >> tally.draws >> tally.plusLosses) || word != "games") {
        error = "the state has no game counts";
        return false;
    }
    std::vector<double> read(list.size());
    std::vector<bool> seen(list.size(), false);
    double value = 0;
    while (in >> word >> value) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const Tunable& t) { return word == t.name; });
        if (it == list.end()) {
            error = "the state names " + word + ", which this build does not tune";
            return false;
        }
        const std::size_t i = static_cast<std::size_t>(it - list.begin());
        read[i] = std::clamp<double>(value, it->lowest, it->highest);
        seen[i] = true;
    }
    // Running out of text leaves eof set, which tells the normal end from a value that is no
    // number.
    if (!in.eof()) {
        error = "the state has a line that does not read as a name and a value";
        return false;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!seen[i]) {
            error = std::string("the state lacks ") + list[i].name;
            return false;
        }
    // Assigned only after every check, so a refused state changes nothing. Setting started to the
    // finished count lets trials that were in flight be handed out again.
    theta = read;
    started = done = trials;
    games = tally;
    return true;
}
