/*
 * Answers the host's service calls for a run without a user: messages, beeps and yields become
 * lines of the log, while pictures are decoded for real by the Qt image functions. The screen
 * metrics are stored values that are checked when they are set, so that the readers can return
 * them as they are.
 */
#include "RecordingServices.h"

#include <QCoreApplication>

#include <cmath>
#include <string>

#include "hosting/HostError.h"
#include "hosting/qt/ImageFiles.h"

namespace lustrin {

void RecordingServices::set_screen_height_twips(std::int32_t height) {
    if (height <= 0)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: the screen height is positive");
    m_screen_height = height;
}

void RecordingServices::set_twips_per_pixel(float x, float y) {
    // NaN fails these comparisons too; infinity would make every place 0 pixels.
    if (!(x > 0) || !(y > 0) || std::isinf(x) || std::isinf(y))
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: twips per pixel are positive numbers");
    m_twips_per_pixel_x = x;
    m_twips_per_pixel_y = y;
}

void RecordingServices::message_box(std::string_view text, MsgBoxIcon icon,
                                    std::string_view title) {
    // Every icon but Critical is logged as none.
    const char* icon_name = icon == MsgBoxIcon::Critical ? "critical" : "none";
    m_log.add(std::string("msgbox ") + icon_name + " " + variant_literal(Variant(title)) + " " +
              variant_literal(Variant(text)));
}

void RecordingServices::beep() {
    m_log.add("beep");
}

void RecordingServices::yield() {
    m_log.add("yield");
    // Timers and other pending Qt events run inside this call, so what they log comes after the
    // yield line.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

PictureRef RecordingServices::load_picture(const std::string& path) {
    return qt::load_picture_file(path);
}

PictureRef RecordingServices::decode_picture(std::span<const std::uint8_t> bytes) {
    return qt::decode_picture_bytes(bytes);
}

}  // namespace lustrin
