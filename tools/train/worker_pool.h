#pragma once

// Threads that run one task together and wait for each other: the trainer
// hands every batch to all of them, each taking its own slice, and goes on
// when the last one is done. Started once, so that a batch costs no thread
// start.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    // Joins the threads: none is left running past the pool.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return static_cast<int>(workers.size()) + 1; }
    // task(i) for every i below size(), the calling thread taking 0; returns
    // when all have returned.
    void run(const std::function<void(int)>& task);

private:
    void work(int index);

    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    const std::function<void(int)>* current = nullptr;
    std::uint64_t generation = 0;
    int pending = 0;
    bool closing = false;
};
