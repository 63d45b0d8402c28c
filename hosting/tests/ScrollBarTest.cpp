#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosting/qt/ElementPainter.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/PaintPrimitives.h"
#include "hosting/qt/Render.h"
#include "hosting/tests/RenderFixture.h"
#include "testing/Screenshot.h"

namespace lustrin::qt {
namespace {

using paint::scroll_bar_parts;

struct Bar {
    const char* name;
    float left, top, width, height;  // twips
    std::int32_t min, max, value;
    bool enabled = true;
};

// Bars at either end and in the middle of their range, thick and thin, one that runs from a
// Min above its Max, a disabled one, a standing one and two too short for a whole track.
const Bar kBars[] = {
    {"at_min", 150, 150, 2250, 255, 0, 100, 0},
    {"middle", 150, 510, 2250, 255, 0, 100, 50},
    {"at_max", 150, 870, 2250, 300, 0, 255, 255},
    {"backwards", 150, 1275, 2250, 255, 100, 0, 25},
    {"disabled", 150, 1635, 2250, 255, 0, 100, 30, false},
    {"standing", 2550, 150, 255, 1740, 0, 10, 7},
    {"short", 2955, 150, 600, 255, 0, 10, 10},
    {"stub", 2955, 510, 450, 255, 0, 10, 5},
};

std::shared_ptr<HostForm> bars_form() {
    auto form = make_form(3750, 2100);  // 250 x 140 px
    for (const Bar& b : kBars) {
        Element& e = form->add_element(ElementKind::ScrollBar, b.name,
                                       place(b.left, b.top, b.width, b.height));
        e.set_scroll_min(b.min);
        e.set_scroll_max(b.max);
        e.set_value(b.value);
        e.set_enabled(b.enabled);
    }
    return form;
}

// The form as the painter draws it at a device pixel ratio.
QImage paint_at(HostForm& form, qreal ratio) {
    const QSize size = render_form(form).size();
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    ElementPainter painter;
    QPainter p(&image);
    painter.paint_form(p, form, QRect(QPoint(0, 0), size));
    p.end();
    image.setDevicePixelRatio(1);
    return image;
}

// A widget drawn by itself at a device pixel ratio, as the window would show it.
QImage widget_at(QWidget& w, qreal ratio) {
    QImage image((QSizeF(w.size()) * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    w.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

class ScrollBarTest : public RenderTest {};

TEST_F(ScrollBarTest, PartsLieAlongTheBarWithTheThumbAtTheValue) {
    const QRect box(10, 20, 150, 17);
    auto parts = scroll_bar_parts(box, true, 0, 100, 0, false);
    EXPECT_EQ(parts.towards_min, QRect(10, 20, 17, 17));
    EXPECT_EQ(parts.towards_max, QRect(143, 20, 17, 17));
    EXPECT_EQ(parts.track, QRect(27, 20, 116, 17));
    EXPECT_EQ(parts.thumb, QRect(27, 20, 17, 17));
    EXPECT_TRUE(parts.min_page.isEmpty());
    EXPECT_EQ(parts.max_page, QRect(44, 20, 99, 17));
    // At the maximum the thumb ends where the track does; halfway it is halfway.
    EXPECT_EQ(scroll_bar_parts(box, true, 0, 100, 100, false).thumb, QRect(126, 20, 17, 17));
    EXPECT_EQ(scroll_bar_parts(box, true, 0, 100, 50, false).thumb.x(), 27 + 50);
    // Outside the range counts as the nearer end.
    EXPECT_EQ(scroll_bar_parts(box, true, 0, 100, 400, false).thumb.x(), 126);
    EXPECT_EQ(scroll_bar_parts(box, true, 0, 100, -4, false).thumb.x(), 27);
    // Upside down, the minimum's end is the right one: its arrow and page are there.
    parts = scroll_bar_parts(box, true, 0, 100, 25, true);
    EXPECT_EQ(parts.towards_min, QRect(143, 20, 17, 17));
    EXPECT_EQ(parts.towards_max, QRect(10, 20, 17, 17));
    EXPECT_EQ(parts.thumb.right() + 1 + parts.min_page.width(), 143);
    EXPECT_EQ(parts.min_page.left(), parts.thumb.right() + 1);
    EXPECT_EQ(parts.max_page, QRect(27, 20, parts.thumb.left() - 27, 17));
    // Standing: the same along y.
    parts = scroll_bar_parts(QRect(0, 0, 17, 100), false, 0, 10, 10, false);
    EXPECT_EQ(parts.towards_min, QRect(0, 0, 17, 17));
    EXPECT_EQ(parts.thumb, QRect(0, 66, 17, 17));
    // A bar shorter than two squares shares itself between its arrows, with no thumb; a track
    // shorter than the bar is thick takes a shorter thumb.
    parts = scroll_bar_parts(QRect(0, 0, 30, 17), true, 0, 10, 5, false);
    EXPECT_EQ(parts.towards_min, QRect(0, 0, 15, 17));
    EXPECT_EQ(parts.towards_max, QRect(15, 0, 15, 17));
    EXPECT_TRUE(parts.thumb.isEmpty());
    EXPECT_EQ(scroll_bar_parts(QRect(0, 0, 40, 17), true, 0, 10, 0, false).thumb,
              QRect(17, 0, 6, 17));
    // An empty range keeps the thumb at the minimum's end.
    EXPECT_EQ(scroll_bar_parts(box, true, 5, 5, 5, false).thumb.x(), 27);
}

// The thumb is a raised box of the button face on a dithered track, darker than the face: it
// stands out on the bar, and from the form around it.
TEST_F(ScrollBarTest, TheThumbStandsOutFromItsTrack) {
    auto form = bars_form();
    const QImage image = render_form(*form);
    const auto parts = scroll_bar_parts(QRect(10, 34, 150, 17), true, 0, 100, 50, false);
    const QRect thumb = parts.thumb;
    const QColor face = paint::system_color(paint::ButtonFace);
    EXPECT_EQ(image.pixelColor(thumb.center()), face);
    // Light top-left edges, dark bottom-right ones.
    EXPECT_EQ(image.pixelColor(thumb.topLeft() + QPoint(2, 0)),
              paint::system_color(paint::Highlight));
    EXPECT_EQ(image.pixelColor(thumb.bottomRight() - QPoint(2, 0)),
              paint::system_color(paint::DarkShadow));
    // The track on either side of the thumb alternates pixel by pixel, and neither of its two
    // colours is as light as the face on average.
    const QPoint track = parts.max_page.center();
    const QColor a = image.pixelColor(track), b = image.pixelColor(track + QPoint(1, 0));
    EXPECT_NE(a, b);
    EXPECT_EQ(image.pixelColor(track + QPoint(1, 1)), a);
    EXPECT_LT((qGray(a.rgb()) + qGray(b.rgb())) / 2, qGray(face.rgb()) - 12);
}

TEST_F(ScrollBarTest, BarsMatchTheirReferencesAtOneAndTwoDevicePixelsAPixel) {
    const auto folder = test::reference_folder("hosting/tests/ref");
    if (folder.empty()) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set";
    auto form = bars_form();
    test::expect_matches_reference(render_form(*form), folder, "scroll_bars");
    test::expect_matches_reference(paint_at(*form, 2), folder, "scroll_bars_2x");
}

// On screen each bar is a QScrollBar of its own: it shows the very pixels of the screenshot, at
// either ratio, so what a test or a user sees in one is what the other shows.
TEST_F(ScrollBarTest, TheWidgetShowsWhatTheScreenshotDraws) {
    auto form = bars_form();
    FormWindow window(form);
    const QImage painted_1x = render_form(*form);
    const QImage painted_2x = paint_at(*form, 2);
    for (const Bar& b : kBars) {
        SCOPED_TRACE(b.name);
        Element& e = *form->control(b.name);
        QWidget* w = window.element_widget(e);
        ASSERT_NE(w, nullptr);
        const QRect box = DeviceScale::current().device_box(e);
        ASSERT_EQ(w->geometry(), box);
        EXPECT_EQ(widget_at(*w, 1), painted_1x.copy(box));
        EXPECT_EQ(widget_at(*w, 2), painted_2x.copy(QRect(box.topLeft() * 2, box.size() * 2)));
    }
}

// The pointer finds each part where it is drawn: the arrows step, a press on the track beside
// the thumb pages towards the pointer, and the thumb drags to the value under it.
TEST_F(ScrollBarTest, ThePointerFindsThePartsWhereTheyAreDrawn) {
    auto form = make_form(3000, 1500);
    Element& e = add(form->client(), ElementKind::ScrollBar, "bar", 150, 150, 2250, 255);
    e.set_scroll_max(100);
    e.set_small_change(1);
    e.set_large_change(10);
    Element& back = add(form->client(), ElementKind::ScrollBar, "back", 150, 600, 2250, 255);
    back.set_scroll_min(100);
    back.set_scroll_max(0);
    back.set_value(50);
    FormWindow window(form);
    window.show();
    auto* bar = qobject_cast<QScrollBar*>(window.element_widget(e));
    ASSERT_NE(bar, nullptr);
    const auto parts = [&](Element& el, QWidget& w) {
        const auto [lo, hi] = std::minmax({el.scroll_min(), el.scroll_max()});
        return scroll_bar_parts(w.rect(), true, lo, hi, el.value(),
                                el.scroll_min() > el.scroll_max());
    };
    QTest::mouseClick(bar, Qt::LeftButton, {}, parts(e, *bar).towards_max.center());
    EXPECT_EQ(e.value(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, parts(e, *bar).max_page.center());
    EXPECT_EQ(e.value(), 11);
    QTest::mouseClick(bar, Qt::LeftButton, {}, parts(e, *bar).towards_min.center());
    EXPECT_EQ(e.value(), 10);
    const auto drag = [](QScrollBar& w, QPoint from, QPoint to) {
        QTest::mousePress(&w, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), w.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &move);
        QTest::mouseRelease(&w, Qt::LeftButton, {}, to);
    };
    // Dragged from its middle to the end of the track, the thumb reaches the maximum; dragged
    // to anywhere on the track, it is drawn under the pointer.
    auto p = parts(e, *bar);
    drag(*bar, p.thumb.center(),
         QPoint(p.track.right() - p.thumb.width() / 2, p.thumb.center().y()));
    EXPECT_EQ(e.value(), 100);
    for (const int x : {40, 75, 101}) {
        p = parts(e, *bar);
        const QPoint to(x, p.thumb.center().y());
        drag(*bar, p.thumb.center(), to);
        EXPECT_EQ(parts(e, *bar).thumb.center(), to) << x << " gave " << e.value();
    }
    // A bar that runs from a Min above its Max: its left arrow is the minimum's and steps
    // towards it, and the thumb goes left with it.
    auto* backwards = qobject_cast<QScrollBar*>(window.element_widget(back));
    ASSERT_NE(backwards, nullptr);
    const int thumb_before = parts(back, *backwards).thumb.x();
    QTest::mouseClick(backwards, Qt::LeftButton, {}, QPoint(3, backwards->height() / 2));
    EXPECT_EQ(back.value(), 51);
    EXPECT_LT(parts(back, *backwards).thumb.x(), thumb_before);
}

}  // namespace
}  // namespace lustrin::qt
