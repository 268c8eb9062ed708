#include "core/clock.h"

#include <ctime>

std::int32_t currentTimeMillis() {
    // A 64-bit nanosecond source, so that 32-bit builds do not wrap after
    // the 72 minutes that clock() lasts there.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    const std::int64_t micros = static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(micros / 1000));
}

std::int64_t wallMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
