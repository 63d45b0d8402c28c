// A designer layout from untrusted text, built into a control's surface as a control's library
// builds it. Any text either builds a tree or fails with error 380 (or the error of a picture
// or class it names); nothing else escapes, and a built tree can be walked and found by name.

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/Layout.h"
#include "hosting/Resources.h"

using namespace lustrin;

namespace {

// Embedded pictures that the seeds name: small PNGs under the progress bar's skin names and
// "skin.png", and "broken.png" (not an image).
std::vector<std::uint8_t> png_bytes() {
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(0xFF3060C0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_host();
    static const std::vector<std::uint8_t> png = png_bytes();
    static const std::uint8_t broken[] = {0x89, 'P', 'N', 'G', 0, 1, 2};
    static const ResourceRegistration resources(
        "fuzz", {{"skin.png", std::span<const std::uint8_t>(png)},
                 {"skin/fill_strip.png", std::span<const std::uint8_t>(png)},
                 {"skin/left_cap.png", std::span<const std::uint8_t>(png)},
                 {"skin/right_cap.png", std::span<const std::uint8_t>(png)},
                 {"broken.png", std::span<const std::uint8_t>(broken)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto root = std::make_shared<Element>(ElementKind::Surface, "Surface");
    try {
        build_layout(*root, text, "fuzz");
    } catch (const HostError& e) {
        // The reader's own errors, and those of a constituent's property lets (383: a property
        // that the control only reads).
        static const int expected[] = {
            err::InvalidPropertyValue, err::InvalidPicture, err::FileNotFound,
            err::CantCreateObject,     err::InvalidCall,    err::Overflow,
            err::TypeMismatch,         err::NotSupported,   383};
        bool known = false;
        for (const int n : expected) known = known || n == e.number();
        if (!known)
            fuzz::finding("a layout failed with error " + std::to_string(e.number()) + ": " +
                          e.description());
        return 0;
    }
    for (Element* e : root->descendants()) {
        if (e->root().kind() != ElementKind::Surface) fuzz::finding("an element outside its tree");
        if (!root->find_path(e->display_name())) fuzz::finding("an element not found by name");
        (void)e->stack();
    }
    return 0;
}
