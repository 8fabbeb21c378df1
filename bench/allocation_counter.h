// Counts global operator new calls, so a benchmark can report allocations per item in its measured
// loop. Include it in exactly one file of a benchmark binary: it replaces the global operator new.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__GNUC__) && !defined(__clang__)
// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace zemra::bench {

inline std::atomic<int64_t> allocations{0};

} // namespace zemra::bench

void *operator new(std::size_t size) {
    zemra::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
