#pragma once
// This thread's CPU time: what a benchmark and its floor each cost, untouched by other work on a
// loaded machine.
#include <time.h>

namespace aisle::bench {

inline double cpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

}  // namespace aisle::bench
