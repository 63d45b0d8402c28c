/*
 * Answers late-bound calls on a picture strip through one static dispatch table, and cuts the
 * current cell when Clip is read. The edges are put one at a time and stored unchecked, so a cell
 * may be invalid between two puts; clip() checks it as a whole against the picture held at that
 * moment.
 */
#include "PictureClip.h"

#include <string>

#include "Dispatch.h"
#include "HostError.h"
#include "Registry.h"

namespace lustrin {

namespace {

Dispatch<PictureClip> make_table() {
    using P = PictureClip;
    // Clip is registered for reading only; the other properties pair a getter with a setter.
    return Dispatch<PictureClip>("IPictureClip")
        .property<&P::picture, &P::set_picture>("Picture", P::kPicture)
        .property<&P::clip_x, &P::set_clip_x>("ClipX", P::kClipX)
        .property<&P::clip_y, &P::set_clip_y>("ClipY", P::kClipY)
        .property<&P::clip_width, &P::set_clip_width>("ClipWidth", P::kClipWidth)
        .property<&P::clip_height, &P::set_clip_height>("ClipHeight", P::kClipHeight)
        .property_get<&P::clip>("Clip", P::kClip);
}

// Built apart from the guard, so that what every call runs stays small enough to be inlined.
const Dispatch<PictureClip>& table() {
    // Built at the first call and shared by all strips; the language makes this initialisation
    // safe across threads.
    static const Dispatch<PictureClip> t = make_table();
    return t;
}

}  // namespace

// Makes the built-in classes creatable; called before every lookup so that no static
// initialisation order matters.
void ensure_builtin_classes() {
    // The lambda runs at the first call only, so repeated lookups do not register the class again.
    // If it throws, the next call tries again.
    static const bool done = [] {
        register_builtin_class(PictureClip::ProgId, [] { return std::make_shared<PictureClip>(); });
        return true;
    }();
    (void)done;
}

const TypeInfo& PictureClip::static_type_info() {
    return table().type_info();
}

Variant PictureClip::invoke(DispId id, Call call, std::span<Variant> args) {
    return table().invoke(*this, id, call, args);
}

PictureRef PictureClip::clip() const {
    if (!m_picture)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: the picture strip has no picture");
    const std::string cell = "(" + std::to_string(m_x) + ", " + std::to_string(m_y) + ", " +
                             std::to_string(m_width) + " x " + std::to_string(m_height) + ")";
    // A new strip fails here until both width and height are put, since they start at 0.
    if (m_width <= 0 || m_height <= 0)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: the cell " + cell + " is empty");
    const int w = m_picture->px_width(), h = m_picture->px_height();
    // The 16-bit edges are added as int, so 32767 + 32767 does not wrap. In a picture 259 wide, x
    // = 240 allows a width of 19 (259) but not 20 (260). Passing these checks meets the
    // preconditions that Picture::cut asserts.
    if (m_x < 0 || m_y < 0 || m_x + m_width > w || m_y + m_height > h)
        throw HostError(err::InvalidPropertyValue, "Invalid property value: the cell " + cell +
                                                       " reaches outside the " + std::to_string(w) +
                                                       " x " + std::to_string(h) + " picture");
    return m_picture->cut(m_x, m_y, m_width, m_height);
}

}  // namespace lustrin
