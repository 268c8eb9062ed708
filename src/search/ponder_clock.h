#pragma once

#include <atomic>
#include <cstdint>

// When the time plan of a "go ponder" search starts. Until "ponderhit" the
// search thinks on the opponent's time: no time or node limit holds and the
// answer waits. "ponderhit" starts the plan from that moment, with the clock
// the "go ponder" line gave; "stop" ends the wait as well.
//
// One atomic, written by the command thread and read by the search thread: a
// search that sees the wait over reads the moment in the same load, so it
// never measures from a moment not yet written.
class PonderClock {
public:
    // A new "go ponder", before its search thread starts.
    void begin() { startMicros.store(WAITING, std::memory_order_release); }
    // "ponderhit" or "stop" at wall time `now`; no effect unless waiting.
    void end(std::int64_t now) {
        std::int64_t expected = WAITING;
        if (startMicros.compare_exchange_strong(expected, now, std::memory_order_acq_rel)) startMicros.notify_all();
    }
    bool waiting() const { return startMicros.load(std::memory_order_acquire) == WAITING; }
    // The moment the plan started; meaningful once waiting() is false.
    std::int64_t started() const { return startMicros.load(std::memory_order_acquire); }
    // Blocks the search thread until "ponderhit" or "stop".
    void awaitEnd() const { startMicros.wait(WAITING, std::memory_order_acquire); }

private:
    static constexpr std::int64_t WAITING = INT64_MIN;
    std::atomic<std::int64_t> startMicros{0};
};
