#pragma once

#include <cstdint>

// Processor time used by the whole process (all threads, user plus system) in
// milliseconds, truncated to 32 bits. Only the timing test uses it: it times
// the work of this process, not the wall. Callers only ever take differences
// of two readings as unsigned 32-bit values, so the wrap is harmless.
std::int32_t currentTimeMillis();

// Milliseconds of processor time since an earlier reading, as an unsigned
// 32-bit difference (well defined across the wrap).
inline std::uint32_t millisSince(std::int32_t start) {
    return static_cast<std::uint32_t>(currentTimeMillis()) - static_cast<std::uint32_t>(start);
}

// Elapsed real time in microseconds from a fixed point (the monotonic clock).
// Search limits and the search's time figures use it: an interface's clock
// charges wall time, whatever else runs on the machine, and a monotonic clock
// does not jump when the system time is set. A call costs tens of
// nanoseconds (no system call), so the search may read it often.
std::int64_t wallMicros();

// Whole milliseconds of real time since an earlier wallMicros() reading.
inline std::int64_t wallMillisSince(std::int64_t startMicros) { return (wallMicros() - startMicros) / 1000; }
