#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "hosting/Element.h"

namespace lustrin::qt {

// The one place where the model's units become device pixels. A value in twips is divided by
// the twips per pixel, a value in pixels is taken as it is, and both go to the nearest pixel.
// Boxes are rounded by their edges (left and left + width), never by their size, so that pieces
// laid side by side in twips meet on the screen without a gap or an overlap.
class DeviceScale {
public:
    DeviceScale(float twips_per_pixel_x, float twips_per_pixel_y)
        : m_tpp_x(twips_per_pixel_x), m_tpp_y(twips_per_pixel_y) {}
    // The scale of the installed services.
    static DeviceScale current();

    float twips_per_pixel_y() const { return m_tpp_y; }

    int px_x(float value, ScaleMode unit) const { return to_px(value, unit, m_tpp_x); }
    int px_y(float value, ScaleMode unit) const { return to_px(value, unit, m_tpp_y); }
    // Device pixels back to a container's unit, for pointer positions.
    float unit_x(float px, ScaleMode unit) const {
        return unit == ScaleMode::Pixels ? px : px * m_tpp_x;
    }
    float unit_y(float px, ScaleMode unit) const {
        return unit == ScaleMode::Pixels ? px : px * m_tpp_y;
    }

    // A child's box, with its container's client area (its top-left corner) at `origin`. A root
    // has no container: its box is its own size at `origin`.
    QRect box(const Element& element, QPoint origin) const;
    // The client area of `container` when its box is `box`: where its children's places count
    // from and what clips them. A picture box with the single-line border keeps it outside, one
    // pixel on every side; every other container's client area is its whole box (a frame's
    // children count from its outer corner, over its caption).
    QRect client(const Element& container, const QRect& box) const;
    // A root's own size: forms and surfaces are sized in twips whatever the scale of their
    // children.
    QSize root_size(const Element& root) const;
    // Where the element lies on the outermost tree (a form's client area), going out of a
    // surface through the extender that holds it. A surface that nothing holds is at the origin.
    // A child's box is not cut to its container's client area: pointer positions count from it.
    QRect device_box(const Element& element) const;
    // The part of the element's device box that can show: cut to the client area of every
    // container it lies in, out to the form. What a repaint of the element needs to cover.
    QRect visible_box(const Element& element) const;

private:
    static int to_px(float value, ScaleMode unit, float twips_per_pixel);

    float m_tpp_x;
    float m_tpp_y;
};

}  // namespace lustrin::qt
