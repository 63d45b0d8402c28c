#pragma once

#include <cstdint>

#include "Object.h"
#include "Picture.h"

namespace lustrin {

// A picture strip: one source bitmap and one current cell, in pixels of the bitmap. Each of the
// cell's edges is put on its own and keeps its value until put again; Clip cuts the cell into a
// new picture, which later cuts or a new source leave untouched. Created by "PicClip.PictureClip".
class PictureClip : public Object {
public:
    static constexpr const char* ProgId = "PicClip.PictureClip";
    enum : DispId {
        kPicture = 1,
        kClipX = 4,
        kClipY = 5,
        kClipWidth = 6,
        kClipHeight = 7,
        kClip = 14
    };

    static const TypeInfo& static_type_info();
    const TypeInfo& type_info() const override { return static_type_info(); }
    Variant invoke(DispId id, Call call, std::span<Variant> args) override;
    using Object::invoke;

    const PictureRef& picture() const { return m_picture; }
    void set_picture(PictureRef p) { m_picture = std::move(p); }
    std::int16_t clip_x() const { return m_x; }
    std::int16_t clip_y() const { return m_y; }
    std::int16_t clip_width() const { return m_width; }
    std::int16_t clip_height() const { return m_height; }
    void set_clip_x(std::int16_t v) { m_x = v; }
    void set_clip_y(std::int16_t v) { m_y = v; }
    void set_clip_width(std::int16_t v) { m_width = v; }
    void set_clip_height(std::int16_t v) { m_height = v; }

    // The current cell as a new picture. No picture, an empty cell or one that reaches outside
    // the bitmap: error 380 saying which.
    PictureRef clip() const;

private:
    PictureRef m_picture;
    std::int16_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

}  // namespace lustrin
