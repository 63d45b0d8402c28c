#pragma once

#include <cstdint>

#include "Log.h"
#include "hosting/Services.h"

namespace lustrin {

// The services of a headless run: screen metrics that a script sets, and a log in place of
// everything a user would see or hear. Message boxes show nothing and return at once; pictures
// are read from files as a program with a user interface reads them.
class RecordingServices : public Services {
public:
    explicit RecordingServices(Log& log) : m_log(log) {}

    std::int32_t screen_height_twips() const override { return m_screen_height; }
    float twips_per_pixel_x() const override { return m_twips_per_pixel_x; }
    float twips_per_pixel_y() const override { return m_twips_per_pixel_y; }
    // Each must be positive (error 380 otherwise).
    void set_screen_height_twips(std::int32_t height);
    void set_twips_per_pixel(float x, float y);

    // Records `msgbox ICON "CAPTION" "TEXT"`, the caption as the caller gave it (empty when the
    // caller left it to the application's name).
    void message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) override;
    void beep() override;
    // Records `yield`, then lets Qt process what is pending, if there is an application.
    void yield() override;
    PictureRef load_picture(const std::string& path) override;
    PictureRef decode_picture(std::span<const std::uint8_t> bytes) override;

private:
    Log& m_log;
    std::int32_t m_screen_height = 11520;
    float m_twips_per_pixel_x = 15.0f;
    float m_twips_per_pixel_y = 15.0f;
};

}  // namespace lustrin
