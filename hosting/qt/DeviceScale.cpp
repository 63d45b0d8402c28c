#include "DeviceScale.h"

#include <algorithm>
#include <cmath>

#include "hosting/Services.h"

namespace lustrin::qt {

DeviceScale DeviceScale::current() {
    const Services& s = services();
    return DeviceScale(s.twips_per_pixel_x(), s.twips_per_pixel_y());
}

int DeviceScale::to_px(float value, ScaleMode unit, float twips_per_pixel) {
    // Halves go away from zero; edges of neighbours are rounded alike, so they still meet.
    const double px = unit == ScaleMode::Pixels ? double(value) : double(value) / twips_per_pixel;
    // Far beyond any screen, and well inside int, so that no edge or size computed from it can
    // overflow (a form set 1E+38 twips wide is just very wide).
    constexpr double limit = double(1 << 24);
    if (std::isnan(px)) return 0;
    const double v = std::clamp(px, -limit, limit);
    // std::lround without its call into the library (every box of every paint comes here): the
    // fraction left after the whole part is exact at these magnitudes.
    int whole = int(v);
    const double fraction = v - whole;
    if (fraction >= 0.5) ++whole;
    if (fraction <= -0.5) --whole;
    return whole;
}

QRect DeviceScale::box(const Element& element, QPoint origin) const {
    const Element* container = element.parent();
    if (!container) return QRect(origin, root_size(element));
    const ScaleMode unit = container->scale_mode();
    const int left = px_x(element.left(), unit);
    const int top = px_y(element.top(), unit);
    const int right = px_x(element.left() + element.width(), unit);
    const int bottom = px_y(element.top() + element.height(), unit);
    return QRect(origin.x() + left, origin.y() + top, right - left, bottom - top);
}

QRect DeviceScale::client(const Element& container, const QRect& box) const {
    if (container.kind() != ElementKind::PictureBox || container.border_style() != 1) return box;
    // A box too small for its border has an empty client area at its inner corner; a rectangle
    // of negative size would be turned round by QRect's intersection instead of clipping all.
    return QRect(box.x() + 1, box.y() + 1, std::max(0, box.width() - 2),
                 std::max(0, box.height() - 2));
}

QSize DeviceScale::root_size(const Element& root) const {
    return QSize(px_x(root.width(), ScaleMode::Twips), px_y(root.height(), ScaleMode::Twips));
}

QRect DeviceScale::device_box(const Element& element) const {
    if (const Element* container = element.parent())
        return box(element, client(*container, device_box(*container)).topLeft());
    // A surface fills the extender that holds it.
    if (const Element* extender = element.host()) return device_box(*extender);
    return QRect(QPoint(0, 0), root_size(element));
}

QRect DeviceScale::visible_box(const Element& element) const {
    // Each container cuts to its client area; a surface is cut to the extender that holds it
    // (an extender's client area is its whole box).
    QRect visible = device_box(element);
    for (const Element* e = &element; !visible.isEmpty();) {
        const Element* outer = e->parent() ? e->parent() : e->host();
        if (!outer) break;
        visible &= client(*outer, device_box(*outer));
        e = outer;
    }
    return visible;
}

}  // namespace lustrin::qt
