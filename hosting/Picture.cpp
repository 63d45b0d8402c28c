/*
 * Keeps immutable bitmaps in shared constant pixel vectors and copies rectangles out of them as
 * new pictures. Each source remembers its latest cut, so asking again for the same rectangle can
 * reuse the pixels instead of copying them, under a lock shared by all pictures.
 */
#include "Picture.h"

#include <cassert>
#include <mutex>
#include <utility>

namespace lustrin {

struct Picture::LastCut {
    int x, y, w, h;
    // Weak, so the source does not keep a cut's pixels alive: once the last picture holding them
    // is gone, the next cut copies them again.
    std::weak_ptr<const std::vector<std::uint32_t>> pixels;
};

namespace {
// Cuts are rare (a control cuts its strip when it starts); one lock for all of them keeps a
// picture as small as its pixels.
std::mutex g_cut_lock;
}  // namespace

Picture::Picture(int px_width, int px_height, std::vector<std::uint32_t> argb)
    : m_px_width(px_width),
      m_px_height(px_height),
      m_argb(std::make_shared<const std::vector<std::uint32_t>>(std::move(argb))) {
    assert(px_width > 0 && px_height > 0);
    // Counts through m_argb because argb has already been moved from; a 3 x 2 picture needs
    // exactly 6 pixels.
    assert(m_argb->size() == std::size_t(px_width) * std::size_t(px_height));
}

Picture::Picture(int px_width, int px_height, std::uint32_t fill)
    : Picture(px_width, px_height,
              std::vector<std::uint32_t>(std::size_t(px_width) * std::size_t(px_height), fill)) {}

Picture::Picture(int px_width, int px_height, Pixels argb)
    : m_px_width(px_width), m_px_height(px_height), m_argb(std::move(argb)) {}

Picture::~Picture() = default;

std::shared_ptr<const Picture> Picture::cut(int x, int y, int w, int h) const {
    assert(x >= 0 && y >= 0 && w > 0 && h > 0);
    // Subtracting instead of adding x + w keeps a large x from overflowing.
    assert(x <= m_px_width - w && y <= m_px_height - h);
    // Held to the end because this const method reads and replaces m_last_cut, which several
    // threads may share.
    const std::lock_guard hold(g_cut_lock);
    // Made here, where the private constructor can be reached, in one allocation.
    struct Cut : Picture {
        Cut(int w, int h, Pixels argb) : Picture(w, h, std::move(argb)) {}
    };
    if (m_last_cut && m_last_cut->x == x && m_last_cut->y == y && m_last_cut->w == w &&
        m_last_cut->h == h)
        if (Pixels shared = m_last_cut->pixels.lock())
            return std::make_shared<const Cut>(w, h, std::move(shared));
    std::vector<std::uint32_t> cell;
    cell.reserve(std::size_t(w) * std::size_t(h));
    for (int row = y; row < y + h; ++row) {
        // Rows lie end to end: in a picture 10 wide, x = 2 in row 3 starts at offset 32.
        const auto begin = m_argb->begin() + std::ptrdiff_t(std::size_t(row) * m_px_width + x);
        cell.insert(cell.end(), begin, begin + w);
    }
    auto pixels = std::make_shared<const std::vector<std::uint32_t>>(std::move(cell));
    if (!m_last_cut) m_last_cut = std::make_unique<LastCut>();
    *m_last_cut = LastCut{x, y, w, h, pixels};
    return std::make_shared<const Cut>(w, h, std::move(pixels));
}

}  // namespace lustrin
