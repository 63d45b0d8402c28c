/*
 * Empties the log by swapping its lines out, copying none.
 */
#include "Log.h"

#include <utility>

namespace lustrin {

std::vector<std::string> Log::take() {
    std::vector<std::string> out;
    out.swap(m_lines);
    return out;
}

}  // namespace lustrin
