#pragma once

#include <cstdint>

namespace lustrin::bench {

// Bytes that the process holds from malloc (and so from operator new), as the allocator rounds
// them (malloc_usable_size), counted by this program's own malloc. Qt allocates through malloc
// as well, so a QWidget and an element tree are counted the same way.
bool counting_allocations();  // false in a sanitizer build, whose allocator is its own
std::int64_t live_bytes();

}  // namespace lustrin::bench
