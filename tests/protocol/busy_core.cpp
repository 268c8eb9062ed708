/*
 * Picks one CPU from the calling thread's affinity mask, narrows the thread to it, then forks a
 * child that inherits the narrowed mask and spins there. The saved mask is what releaseThisThread
 * and the destructor restore.
 */
#include "busy_core.h"

#include <csignal>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

BusyCore::BusyCore() {
    if (sched_getaffinity(0, sizeof saved_, &saved_) != 0) throw std::runtime_error("sched_getaffinity failed");
    const int allowed = CPU_COUNT(&saved_);
    // Indexes the allowed CPUs only, since their numbers may have gaps: with CPUs 2, 5 and 7
    // allowed and process id 100, 100 % 3 is 1 and CPU 5 is taken.
    int wanted = static_cast<int>(getpid() % (allowed > 0 ? allowed : 1));
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &saved_)) continue;
        if (wanted-- == 0) {
            cpu_ = cpu;
            break;
        }
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu_, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) throw std::runtime_error("sched_setaffinity failed");
    pinned_ = true;

    spinner_ = fork();
    if (spinner_ < 0) throw std::runtime_error("fork failed");
    if (spinner_ == 0) {
        // Only async-signal-safe work after fork: a loop that the compiler
        // must keep, ended by the parent's SIGKILL.
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
    }
}

BusyCore::~BusyCore() {
    if (spinner_ > 0) {
        kill(spinner_, SIGKILL);
        waitpid(spinner_, nullptr, 0);
    }
    releaseThisThread();
}

void BusyCore::releaseThisThread() {
    if (pinned_) sched_setaffinity(0, sizeof saved_, &saved_);
    pinned_ = false;
}
