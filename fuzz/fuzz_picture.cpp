// Pictures from untrusted bytes, as a user's image file reaches the runtime: BMP, PNG, JPEG, GIF
// and ICO, the format told by the content. Every input either gives a whole picture within the
// size limit or fails with error 481.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "hosting/HostError.h"
#include "hosting/Picture.h"
#include "hosting/qt/ImageFiles.h"

using namespace lustrin;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureRef picture;
    try {
        picture = qt::decode_picture_bytes({data, size});
    } catch (const HostError& e) {
        if (e.number() != err::InvalidPicture)
            fuzz::finding("decoding failed with error " + std::to_string(e.number()));
        return 0;
    }
    if (!picture) fuzz::finding("decoding gave no picture and no error");
    const std::int64_t w = picture->px_width(), h = picture->px_height();
    if (w <= 0 || h <= 0) fuzz::finding("an empty picture");
    if (w * h * 4 > qt::max_picture_bytes) fuzz::finding("a picture beyond the size limit");
    if (picture->pixels().size() != std::size_t(w * h)) fuzz::finding("pixels do not fill it");
    // Every pixel is readable: the last one too.
    volatile std::uint32_t last = picture->pixel(int(w - 1), int(h - 1));
    (void)last;
    return 0;
}
