/*
 * Swaps and hands out one process-wide pointer, without locking.
 */
#include "Services.h"

#include <cassert>

namespace lustrin {

namespace {
Services* g_services = nullptr;
}

Services& services() {
    assert(g_services && "no Services installed in this process");
    return *g_services;
}

Services* installed_services() {
    return g_services;
}

Services* install_services(Services* s) {
    // Saved before the overwrite, so nested ScopedServices can unwind in reverse order.
    Services* previous = g_services;
    g_services = s;
    return previous;
}

}  // namespace lustrin
