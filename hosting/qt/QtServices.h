#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "hosting/Services.h"

namespace lustrin::qt {

// The services of a program with a user interface: QMessageBox, QApplication::beep,
// processEvents for yielding, pictures read with QImageReader, the primary screen's metrics.
class QtServices : public Services {
public:
    std::int32_t screen_height_twips() const override;
    float twips_per_pixel_x() const override { return 15.0f; }
    float twips_per_pixel_y() const override { return 15.0f; }
    // Shows at most MaxShownCharacters characters in MaxShownLines lines of `text` (laying out a
    // text of millions of characters takes a box seconds, or for ever); a longer text is cut
    // there, with a note that says so, and goes whole to the message log.
    void message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) override;
    void beep() override;
    // Processes the pending events, unless it did less than YieldInterval ago: a loop that
    // yields at every step (a tab switch walking a thousand controls, a progress bar counting)
    // then repaints and takes input a few thousand times a second, not at every step.
    void yield() override;
    PictureRef load_picture(const std::string& path) override;
    PictureRef decode_picture(std::span<const std::uint8_t> bytes) override;

    static constexpr std::chrono::microseconds YieldInterval{500};

    static constexpr int MaxShownCharacters = 4000;
    static constexpr int MaxShownLines = 40;
    // What a message box shows of `text` (UTF-8 in and out): the text itself, or its first
    // characters and lines with a note of how many characters the whole holds.
    static std::string shown_text(std::string_view text);

    // Where the whole text of a message that a box shows cut goes; without one, Qt's log
    // (qWarning), so that the program's message handler keeps it.
    using MessageLog = std::function<void(std::string_view title, std::string_view text)>;
    void set_message_log(MessageLog log) { m_message_log = std::move(log); }

private:
    std::chrono::steady_clock::time_point m_last_yield{};
    MessageLog m_message_log;
};

}  // namespace lustrin::qt
