#pragma once

#include <Qt>

#include <cstdint>

namespace lustrin::qt {

// Qt's keys as the runtime's key codes (the window system's virtual keys); 0 for the others.
std::int16_t key_code(int qt_key);
// The runtime's shift state: 1 Shift, 2 Ctrl, 4 Alt.
std::int16_t shift_state(Qt::KeyboardModifiers modifiers);

}  // namespace lustrin::qt
