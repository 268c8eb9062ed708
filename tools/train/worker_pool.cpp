/*
 * Hands one task at a time to waiting threads. run() publishes the task pointer, a pending count
 * and a new generation under the lock; each worker runs the task once and counts down, and the
 * last one wakes the caller. Those fields are shared, so calls to run() must not overlap.
 */
#include "worker_pool.h"

WorkerPool::WorkerPool(int threads) {
    // Index 0 is the calling thread, so 4 threads start 3 workers.
    for (int i = 1; i < threads; ++i) workers.emplace_back(&WorkerPool::work, this, i);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> hold(lock);
        closing = true;
    }
    wake.notify_all();
    for (auto& worker : workers) worker.join();
}

void WorkerPool::run(const std::function<void(int)>& task) {
    {
        std::lock_guard<std::mutex> hold(lock);
        current = &task;
        pending = static_cast<int>(workers.size());
        ++generation;
    }
    wake.notify_all();
    task(0);
    std::unique_lock<std::mutex> hold(lock);
    // Workers hold only a pointer to the caller's task, so run() must outwait them all.
    done.wait(hold, [this] { return pending == 0; });
    current = nullptr;
}

void WorkerPool::work(int index) {
    std::uint64_t seen = 0;
    while (true) {
        const std::function<void(int)>* task = nullptr;
        {
            std::unique_lock<std::mutex> hold(lock);
            // Comparing generations lets a worker catch a run announced before it waited, and
            // keeps it from taking the same run twice.
            wake.wait(hold, [&] { return closing || generation != seen; });
            if (closing) return;
            seen = generation;
            task = current;
        }
        (*task)(index);
        std::lock_guard<std::mutex> hold(lock);
        if (--pending == 0) done.notify_one();
    }
}
