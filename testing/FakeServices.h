#pragma once

// Services for tests of the contract: the screen of the headless host (15 twips a pixel, 11520
// twips high), message boxes, beeps and yields recorded instead of shown, and pictures read with
// the realisation's own image loader. Install one for a test with ScopedServices.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/Services.h"
#include "hosting/qt/ImageFiles.h"

namespace lustrin::test {

struct RecordedMessageBox {
    std::string text;
    MsgBoxIcon icon;
    std::string title;
};

class FakeServices : public Services {
public:
    std::int32_t screen_height_twips() const override { return screen_height; }
    float twips_per_pixel_x() const override { return tpp_x; }
    float twips_per_pixel_y() const override { return tpp_y; }

    void message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) override {
        message_boxes.push_back({std::string(text), icon, std::string(title)});
    }
    void beep() override { ++beeps; }
    void yield() override { ++yields; }

    PictureRef load_picture(const std::string& path) override {
        return qt::load_picture_file(path);
    }
    PictureRef decode_picture(std::span<const std::uint8_t> bytes) override {
        return qt::decode_picture_bytes(bytes);
    }

    // Settable, so that a test can stand for another screen.
    std::int32_t screen_height = 11520;
    float tpp_x = 15.0f;
    float tpp_y = 15.0f;

    std::vector<RecordedMessageBox> message_boxes;
    int beeps = 0;
    int yields = 0;
};

// FakeServices installed for the life of the object: a base for fixtures or a local in a test.
class WithFakeServices {
public:
    FakeServices fake;

private:
    ScopedServices m_scope{fake};
};

}  // namespace lustrin::test
