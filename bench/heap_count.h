#pragma once
// Counts this thread's heap allocations while on, through this binary's own operator new
// (runtime_bench.cpp), so a case can show that a step allocates nothing.
#include <cstddef>

namespace aisle::bench {

void countHeap(bool on);
std::size_t heapAllocations();  // made while counting was on, since the start

}  // namespace aisle::bench
