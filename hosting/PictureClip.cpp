#include "PictureClip.h"

#include <string>

#include "Dispatch.h"
#include "HostError.h"
#include "Registry.h"

namespace lustrin {

namespace {

const Dispatch<PictureClip>& table() {
    static const Dispatch<PictureClip> t =
        Dispatch<PictureClip>("IPictureClip")
            .property("Picture", PictureClip::kPicture, &PictureClip::picture, &PictureClip::set_picture)
            .property("ClipX", PictureClip::kClipX, &PictureClip::clip_x, &PictureClip::set_clip_x)
            .property("ClipY", PictureClip::kClipY, &PictureClip::clip_y, &PictureClip::set_clip_y)
            .property("ClipWidth", PictureClip::kClipWidth, &PictureClip::clip_width,
                      &PictureClip::set_clip_width)
            .property("ClipHeight", PictureClip::kClipHeight, &PictureClip::clip_height,
                      &PictureClip::set_clip_height)
            .property_get("Clip", PictureClip::kClip, &PictureClip::clip);
    return t;
}

}  // namespace

// Makes the built-in classes creatable; called before every lookup so that no static
// initialisation order matters.
void ensure_builtin_classes() {
    static const bool done = [] {
        register_builtin_class(PictureClip::ProgId, [] { return std::make_shared<PictureClip>(); });
        return true;
    }();
    (void)done;
}

const TypeInfo& PictureClip::static_type_info() { return table().type_info(); }

Variant PictureClip::invoke(DispId id, Call call, std::span<Variant> args) {
    return table().invoke(*this, id, call, args);
}

PictureRef PictureClip::clip() const {
    if (!m_picture)
        throw HostError(err::InvalidPropertyValue, "Invalid property value: the picture strip has no picture");
    const std::string cell = "(" + std::to_string(m_x) + ", " + std::to_string(m_y) + ", " +
                             std::to_string(m_width) + " x " + std::to_string(m_height) + ")";
    if (m_width <= 0 || m_height <= 0)
        throw HostError(err::InvalidPropertyValue, "Invalid property value: the cell " + cell + " is empty");
    const int w = m_picture->px_width(), h = m_picture->px_height();
    if (m_x < 0 || m_y < 0 || m_x + m_width > w || m_y + m_height > h)
        throw HostError(err::InvalidPropertyValue, "Invalid property value: the cell " + cell +
                                                       " reaches outside the " + std::to_string(w) +
                                                       " x " + std::to_string(h) + " picture");
    return m_picture->cut(m_x, m_y, m_width, m_height);
}

}  // namespace lustrin
