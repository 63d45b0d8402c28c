#include "Picture.h"

#include <cassert>
#include <utility>

namespace lustrin {

Picture::Picture(int px_width, int px_height, std::vector<std::uint32_t> argb)
    : m_px_width(px_width), m_px_height(px_height), m_argb(std::move(argb)) {
    assert(px_width > 0 && px_height > 0);
    assert(m_argb.size() == std::size_t(px_width) * std::size_t(px_height));
}

Picture::Picture(int px_width, int px_height, std::uint32_t fill)
    : m_px_width(px_width), m_px_height(px_height) {
    assert(px_width > 0 && px_height > 0);
    m_argb.assign(std::size_t(px_width) * std::size_t(px_height), fill);
}

std::shared_ptr<const Picture> Picture::cut(int x, int y, int w, int h) const {
    assert(x >= 0 && y >= 0 && w > 0 && h > 0);
    assert(x <= m_px_width - w && y <= m_px_height - h);
    std::vector<std::uint32_t> cell;
    cell.reserve(std::size_t(w) * std::size_t(h));
    for (int row = y; row < y + h; ++row) {
        const auto begin = m_argb.begin() + std::ptrdiff_t(std::size_t(row) * m_px_width + x);
        cell.insert(cell.end(), begin, begin + w);
    }
    return std::make_shared<const Picture>(w, h, std::move(cell));
}

}  // namespace lustrin
