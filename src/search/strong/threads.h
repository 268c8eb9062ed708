#pragma once

// The helper threads of the strong search. They are made once, when the
// thread count is set or first needed, and sleep between searches. During a
// search each runs the same iterative deepening as the main search on its
// own copy of the position, with its own history, killers and evaluation
// caches; the only thing they share with it is the table, which is how their
// work reaches the main search. The main search owns the clock, the output
// and the answer: it starts the helpers, stops them and waits for them
// before it answers.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/board.h"
#include "eval/strong_evaluator.h"
#include "search/strong/history.h"
#include "search/search_agent.h"
#include "search/strong/table.h"

class SearchThreads {
public:
    // Throws std::system_error when a thread cannot be made; the ones made
    // by then are ended.
    explicit SearchThreads(int helperCount);
    // Ends every helper thread; no search may be running.
    ~SearchThreads();
    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;

    int size() const { return static_cast<int>(workers.size()); }
    // The helpers search the position until stopped. The position, the limits
    // and the table must stay unchanged until stopAndWait() returns.
    void start(StrongTable& table, const Board& position, const SearchLimits& limits);
    // Tells the helpers to stop and returns at once: the answer need not
    // wait for a helper that the system has not scheduled yet.
    void stop() { searching.store(false); }
    // Stops them and returns once every helper is idle.
    void stopAndWait();
    // The nodes the helpers have searched since start(), and the positions
    // the endgame tables answered for them.
    std::uint64_t nodes() const;
    std::uint64_t tableHits() const;
    // A new game: the helpers' histories and caches are forgotten.
    void clear();

private:
    struct Worker {
        SearchHistory history;
        StrongEvaluator evaluator;
        // Its own cache line: the helper writes it at every node.
        alignas(64) std::atomic<std::uint64_t> nodes{0};
        std::atomic<std::uint64_t> tableHits{0};
    };
    void run(int id);
    void shutDown();

    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> threads;
    // Cleared means "stop" for the helpers, as the agent's flag is for the
    // main search.
    std::atomic<bool> searching{false};

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::uint64_t job = 0;
    int running = 0;
    bool quitting = false;
    StrongTable* table = nullptr;
    const Board* position = nullptr;
    const SearchLimits* limits = nullptr;
};
