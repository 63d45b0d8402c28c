/*
 * Answers what the toolkit asks about a scroll bar: how to draw it, where a part lies and which
 * part is under a point. Each answer starts from the same layout, worked out afresh from the style
 * option, so the drawn parts and the parts that react to the pointer cannot drift apart. Controls
 * other than scroll bars, and options of another type, go on to the proxied style. The one piece
 * of shared state is the single style instance.
 */
#include "ScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>

#include "hosting/qt/PaintPrimitives.h"

namespace lustrin::qt {

namespace {

using paint::ScrollBarParts;
using paint::ScrollPart;

// Takes sliderPosition, not sliderValue: during a drag without tracking the position follows the
// pointer while the value stays behind.
ScrollBarParts parts_of(const QStyleOptionSlider& bar) {
    return paint::scroll_bar_parts(bar.rect, bar.orientation == Qt::Horizontal, bar.minimum,
                                   bar.maximum, bar.sliderPosition, bar.upsideDown);
}

// The toolkit's names of the parts: lines are the arrows, pages the track beside the thumb.
constexpr struct {
    // The order counts in the hit test, where the first part that contains the point wins.
    QStyle::SubControl sub;
    ScrollPart part;
} kParts[] = {
    {QStyle::SC_ScrollBarSubLine, ScrollPart::TowardsMin},
    {QStyle::SC_ScrollBarAddLine, ScrollPart::TowardsMax},
    {QStyle::SC_ScrollBarSubPage, ScrollPart::MinPage},
    {QStyle::SC_ScrollBarAddPage, ScrollPart::MaxPage},
    {QStyle::SC_ScrollBarSlider, ScrollPart::Thumb},
};

QRect rect_of(const ScrollBarParts& parts, QStyle::SubControl sub) {
    switch (sub) {
        case QStyle::SC_ScrollBarSubLine:
            return parts.towards_min;
        case QStyle::SC_ScrollBarAddLine:
            return parts.towards_max;
        case QStyle::SC_ScrollBarSubPage:
            return parts.min_page;
        case QStyle::SC_ScrollBarAddPage:
            return parts.max_page;
        case QStyle::SC_ScrollBarSlider:
            return parts.thumb;
        // Missing from kParts, so a hit test never reports it, but QScrollBar asks for this
        // rectangle to turn a thumb drag into a value.
        case QStyle::SC_ScrollBarGroove:
            return parts.track;
        // An empty rectangle contains no point, so a part without a place here cannot be hit.
        default:
            return {};
    }
}

}  // namespace

ScrollBarStyle& ScrollBarStyle::instance() {
    // A style outlives the widgets that use it; the application deletes this one, and a later
    // application (tests make one after another) gets a new one.
    static QPointer<ScrollBarStyle> style;
    // The QPointer turns null when the application deletes the style, which is what lets the next
    // call make a new one.
    if (!style) {
        style = new ScrollBarStyle;
        style->setParent(QCoreApplication::instance());
    }
    return *style;
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    // The cast gives null for a null option as well as for one of another type.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    ScrollPart pressed = ScrollPart::None;
    // Without State_Sunken the active part may be merely the one under the pointer, which must not
    // look pressed. With it, an active SC_ScrollBarAddPage, for example, gives MaxPage.
    if (bar->state & State_Sunken)
        for (const auto& p : kParts)
            if (bar->activeSubControls & p.sub) pressed = p.part;
    // The painter is the caller's: its render hints must come back unchanged for whatever is drawn
    // next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    paint::scroll_bar(*painter, parts_of(*bar), bar->state & State_Enabled, pressed, bar->rect);
    painter->restore();
}

QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl sub, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    return rect_of(parts_of(*bar), sub);
}

QStyle::SubControl ScrollBarStyle::hitTestComplexControl(ComplexControl control,
                                                         const QStyleOptionComplex* option,
                                                         const QPoint& pos,
                                                         const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    const ScrollBarParts parts = parts_of(*bar);
    for (const auto& p : kParts)
        if (rect_of(parts, p.sub).contains(pos)) return p.sub;
    // The point lies in none of the five parts, so a press there acts on nothing.
    return SC_None;
}

int ScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returned) const {
    switch (hint) {
        // A click on the track steps a page towards the pointer; the thumb jumps nowhere.
        case SH_ScrollBar_LeftClickAbsolutePosition:
        case SH_ScrollBar_MiddleClickAbsolutePosition:
            return false;
        // Always shown, never drawn over the content it scrolls.
        case SH_ScrollBar_Transient:
            return false;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returned);
    }
}

}  // namespace lustrin::qt
