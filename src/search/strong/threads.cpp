/*
 * Helpers sleep on `wake` until start() publishes a search under the mutex and raises the job
 * number; each then searches with the lock released and counts itself out of `running`. The last
 * one out signals `idle`, which stopAndWait() and the next start() wait for.
 */
#include "search/strong/threads.h"

#include "search/strong/search.h"

SearchThreads::SearchThreads(int helperCount) {
    for (int i = 0; i < helperCount; ++i) {
        workers.push_back(std::make_unique<Worker>());
        workers.back()->history.clear();
    }
    try {
        // Every worker exists before the first thread starts, because run() indexes the vector
        // without the lock.
        for (int i = 0; i < helperCount; ++i) threads.emplace_back([this, i] { run(i); });
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a thread that was
        // not joined would end the program.
        shutDown();
        throw;
    }
}

SearchThreads::~SearchThreads() { shutDown(); }

void SearchThreads::shutDown() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
    threads.clear();
}

void SearchThreads::start(StrongTable& shared, const Board& searched, const SearchLimits& searchLimits) {
    {
        // A search run again on the same helpers waits for their last one.
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return running == 0; });
        table = &shared;
        position = &searched;
        limits = &searchLimits;
        for (auto& w : workers) {
            w->nodes.store(0, std::memory_order_relaxed);
            w->tableHits.store(0, std::memory_order_relaxed);
        }
        searching.store(true);
        // Counted here and not by the helpers as they wake, so stopAndWait() also waits for a
        // helper that has not woken yet.
        running = size();
        ++job;
    }
    wake.notify_all();
}

void SearchThreads::stopAndWait() {
    searching.store(false);
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return running == 0; });
}

std::uint64_t SearchThreads::nodes() const {
    std::uint64_t sum = 0;
    for (const auto& w : workers) sum += w->nodes.load(std::memory_order_relaxed);
    return sum;
}

std::uint64_t SearchThreads::tableHits() const {
    std::uint64_t sum = 0;
    for (const auto& w : workers) sum += w->tableHits.load(std::memory_order_relaxed);
    return sum;
}

// Takes no lock, so it may run only while the helpers are idle.
void SearchThreads::clear() {
    for (auto& w : workers) {
        w->history.clear();
        w->evaluator.clear();
    }
}

void SearchThreads::run(int id) {
    Worker& worker = *workers[static_cast<std::size_t>(id)];
    std::uint64_t done = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        // Comparing job numbers lets a helper that was not yet waiting at the notify still see the
        // new search, and keeps a spurious wake from repeating the old one.
        wake.wait(lock, [this, done] { return quitting || job != done; });
        if (quitting) return;
        done = job;
        StrongTable& shared = *table;
        const Board& searched = *position;
        const SearchLimits& searchLimits = *limits;
        lock.unlock();
        {
            StrongSearch helper(searching, shared, worker.history, worker.evaluator);
            // Half the helpers start an iteration deeper, so that the threads
            // are not all at the same depth of the same tree.
            helper.becomeHelper(1 + (id + 1) % 2, worker.nodes, worker.tableHits);
            helper.iterate(searched, searchLimits);
        }
        lock.lock();
        if (--running == 0) idle.notify_all();
    }
}
