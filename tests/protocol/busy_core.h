#pragma once

// A loaded machine in miniature: while a BusyCore lives, one CPU is kept busy
// by a process that spins, and every process the test starts in the meantime
// (an engine) is pinned to that CPU with it. The engine then gets about half
// of the CPU; what it must still keep is the wall time.

#include <sched.h>
#include <sys/types.h>

class BusyCore {
public:
    // Pins the calling thread (and so its later children) and starts the
    // spinning process. Which CPU is taken depends on the test's process id,
    // so that tests running side by side are spread over the machine.
    BusyCore();
    // Ends the spinning process and gives the thread its CPUs back.
    ~BusyCore();
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

    // Lets the calling thread run anywhere again; processes started before
    // stay pinned.
    void releaseThisThread();
    int cpu() const { return cpu_; }

private:
    cpu_set_t saved_{};
    bool pinned_ = false;
    int cpu_ = -1;
    pid_t spinner_ = -1;
};

// For a fixture whose engines must start on the busy CPU: list it as the
// first base, so that it is built before the engines are.
struct WithBusyCore {
    BusyCore busyCore;
};
