/*
 * Turns SIGINT and SIGTERM into one process-wide flag: the handler only stores true, and nothing
 * here resets it.
 */
#include "stop_signal.h"

#include <csignal>

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

extern "C" void requestStop(int) { stopRequested.store(true); }

} // namespace

const std::atomic<bool>& stopOnSignals() {
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    return stopRequested;
}
