#pragma once

// What the stress tests share: the size they run at (scaled down in the suite, full under
// `make stress`, which sets LUSTRIN_STRESS=full), and what the process holds in memory, to check
// that a long run stays within bounds: the bytes the allocator has handed out and not had back
// (the sanitizer's allocator under AddressSanitizer, glibc's otherwise), and the resident set as
// the kernel counts it.

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#define LUSTRIN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUSTRIN_TEST_ASAN 1
#endif
#endif
#ifdef LUSTRIN_TEST_ASAN
// The sanitizer's runtime has it under both compilers; only clang ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <unistd.h>

namespace lustrin::test {

inline bool full_stress() {
    const char* stress = std::getenv("LUSTRIN_STRESS");
    return stress && std::string_view(stress) == "full";
}

inline std::size_t bytes_in_use() {
#ifdef LUSTRIN_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The resident set, from /proc/self/statm (its second field, in pages); 0 where there is none.
inline std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

// Whether memory that the program gives back stays out of reach for a while (AddressSanitizer's
// quarantine), so that the resident set grows however little the program holds.
constexpr bool resident_set_lags() {
#ifdef LUSTRIN_TEST_ASAN
    return true;
#else
    return false;
#endif
}

}  // namespace lustrin::test
