#pragma once

#include <chrono>

#include "hosting/Services.h"

namespace lustrin::qt {

// The services of a program with a user interface: QMessageBox, QApplication::beep,
// processEvents for yielding, pictures read with QImageReader, the primary screen's metrics.
class QtServices : public Services {
public:
    std::int32_t screen_height_twips() const override;
    float twips_per_pixel_x() const override { return 15.0f; }
    float twips_per_pixel_y() const override { return 15.0f; }
    void message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) override;
    void beep() override;
    // Processes the pending events, unless it did less than YieldInterval ago: a loop that
    // yields at every step (a tab switch walking a thousand controls, a progress bar counting)
    // then repaints and takes input a few thousand times a second, not at every step.
    void yield() override;
    PictureRef load_picture(const std::string& path) override;
    PictureRef decode_picture(std::span<const std::uint8_t> bytes) override;

    static constexpr std::chrono::microseconds YieldInterval{500};

private:
    std::chrono::steady_clock::time_point m_last_yield{};
};

}  // namespace lustrin::qt
