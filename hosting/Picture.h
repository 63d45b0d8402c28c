#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lustrin {

// A bitmap held by value and shared by reference (PictureRef). Pixels are 0xAARRGGBB, rows top
// to bottom. A picture never changes once made: cutting a cell or loading a file makes a new one.
class Picture {
public:
    Picture(int px_width, int px_height, std::vector<std::uint32_t> argb);
    Picture(int px_width, int px_height, std::uint32_t fill);
    ~Picture();

    int px_width() const { return m_px_width; }
    int px_height() const { return m_px_height; }
    std::uint32_t pixel(int x, int y) const { return (*m_argb)[std::size_t(y) * m_px_width + x]; }
    const std::vector<std::uint32_t>& pixels() const { return *m_argb; }

    // The pixels of the rectangle (x, y, w, h), which must lie inside the picture. Each cut is a
    // picture of its own; cutting the same cell again while an earlier cut of it lives shares
    // that cut's pixels, which neither can change.
    std::shared_ptr<const Picture> cut(int x, int y, int w, int h) const;

private:
    using Pixels = std::shared_ptr<const std::vector<std::uint32_t>>;
    Picture(int px_width, int px_height, Pixels argb);

    struct LastCut;
    int m_px_width;
    int m_px_height;
    Pixels m_argb;
    mutable std::unique_ptr<LastCut> m_last_cut;  // made by the first cut
};

}  // namespace lustrin
