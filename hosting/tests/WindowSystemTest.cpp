#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "hosting/HostForm.h"
#include "hosting/Region.h"
#include "hosting/WindowSystem.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using namespace win32;
using test::error_number_of;

// The spans of one row, as (x0, x1) pairs.
std::vector<std::pair<int, int>> row(const Region& r, int y) {
    for (const Region::Row& each : r.rows())
        if (each.y == y) {
            std::vector<std::pair<int, int>> out;
            for (const Region::Span& s : each.spans) out.push_back({s.x0, s.x1});
            return out;
        }
    return {};
}
using Spans = std::vector<std::pair<int, int>>;

TEST(Region, RectangleKeepsItsLeftAndTopEdgesAndLeavesOutTheOthers) {
    const Region r = Region::rectangle(2, 1, 5, 3);
    EXPECT_TRUE(r.contains(2, 1));
    EXPECT_TRUE(r.contains(4, 2));
    EXPECT_FALSE(r.contains(5, 2));
    EXPECT_FALSE(r.contains(4, 3));
    EXPECT_EQ(r.rows().size(), 2u);
    EXPECT_EQ(Region::rectangle(5, 3, 2, 1), r) << "corners in either order";
    EXPECT_TRUE(Region::rectangle(0, 0, 0, 10).empty());
}

// A 15 x 15 ellipse cuts each top corner of a 401 x 50 rounded rectangle: pixels whose centres
// lie outside the corner's ellipse go. Left and right cuts mirror each other; the bottom rows
// mirror the top ones; rows 8 to 41 are whole.
TEST(Region, RoundedRectangleCutsTheCornersByTheirEllipses) {
    const Region r = Region::rounded_rectangle(0, 0, 401, 50, 15, 15);
    const int first_kept[] = {5, 3, 2, 1, 1, 0, 0, 0};
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(row(r, y), (Spans{{first_kept[y], 401 - first_kept[y]}})) << "row " << y;
        EXPECT_EQ(row(r, 49 - y), row(r, y)) << "row " << 49 - y;
    }
    for (int y = 8; y < 42; ++y) EXPECT_EQ(row(r, y), (Spans{{0, 401}})) << "row " << y;
    EXPECT_EQ(r.rows().size(), 50u);
    // No corner cut larger than the box itself.
    EXPECT_EQ(Region::rounded_rectangle(0, 0, 4, 4, 100, 100),
              Region::rounded_rectangle(0, 0, 4, 4, 4, 4));
    EXPECT_EQ(Region::rounded_rectangle(0, 0, 4, 4, 0, 0), Region::rectangle(0, 0, 4, 4));
}

// Any 32-bit corners: the pixels beyond the window system's range are left out, so a region
// never costs more than its 65536 rows.
TEST(Region, ShapesReachingPastTheCoordinateRangeAreCutToIt) {
    const Region all = Region::rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(all.rows().size(), 65536u);
    EXPECT_TRUE(all.contains(-32768, 32767));
    EXPECT_FALSE(all.contains(32768, 0));
    EXPECT_EQ(row(all, 0), (Spans{{-32768, 32768}}));
    // An ellipse as wide as the box: in rows 0 to 6 its curve starts far right of the range.
    const Region round = Region::rounded_rectangle(0, 0, INT32_MAX, INT32_MAX, INT32_MIN, 15);
    EXPECT_EQ(round.rows().size(), 32768u - 7);
    EXPECT_EQ(row(round, 6), Spans{});
    EXPECT_EQ(row(round, 7), (Spans{{0, 32768}}));
}

TEST(Region, UnionJoinsRowsAndTouchingSpans) {
    const Region u = unite(Region::rectangle(0, 0, 3, 2), Region::rectangle(3, 1, 6, 3));
    EXPECT_EQ(row(u, 0), (Spans{{0, 3}}));
    EXPECT_EQ(row(u, 1), (Spans{{0, 6}}));
    EXPECT_EQ(row(u, 2), (Spans{{3, 6}}));
    const Region apart = unite(Region::rectangle(0, 0, 2, 1), Region::rectangle(4, 0, 5, 1));
    EXPECT_EQ(row(apart, 0), (Spans{{0, 2}, {4, 5}}));
}

// Observes what the stand-ins ask of a form's window.
struct WindowEvents : FormObserver {
    int caption_presses = 0, captures_released = 0, region_changes = 0;
    void form_caption_pressed(HostForm&) override { ++caption_presses; }
    void capture_released(HostForm&) override { ++captures_released; }
    void form_region_changed(HostForm&) override { ++region_changes; }
};

class WindowSystem : public ::testing::Test {
protected:
    WindowSystem() { form->add_observer(&events); }
    ~WindowSystem() override { form->remove_observer(&events); }
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Ventana");
    WindowEvents events;
    const std::size_t regions_before = live_regions();
};

TEST_F(WindowSystem, CombineAndSetWindowRgnGiveTheWindowTheUnion) {
    const std::int32_t a = CreateRectRgn(0, 25, 6000, 4500);
    const std::int32_t b = CreateRoundRectRgn(0, 0, 401, 50, 15, 15);
    const std::int32_t c = CreateRectRgnIndirect(RECT{0, 0, 0, 0});
    EXPECT_TRUE(region_of(c).empty());
    EXPECT_EQ(CombineRgn(c, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(SetWindowRgn(form->hwnd(), c, 1), 1);
    EXPECT_EQ(DeleteObject(b), 1);
    EXPECT_EQ(DeleteObject(a), 1);
    EXPECT_EQ(live_regions(), regions_before) << "the window owns the union now";
    ASSERT_TRUE(form->window_region());
    const Region& shape = *form->window_region();
    EXPECT_EQ(row(shape, 0), (Spans{{5, 396}}));
    EXPECT_EQ(row(shape, 24), (Spans{{0, 401}}));
    EXPECT_EQ(row(shape, 25), (Spans{{0, 6000}}));
    EXPECT_EQ(row(shape, 4499), (Spans{{0, 6000}}));
    EXPECT_EQ(events.region_changes, 1);
    // Region 0 shows the whole window again.
    SetWindowRgn(form->hwnd(), 0, 1);
    EXPECT_FALSE(form->window_region());

    const std::int32_t r = CreateRectRgn(0, 0, 2, 2), s = CreateRectRgn(0, 0, 2, 2);
    EXPECT_EQ(CombineRgn(r, r, s, RGN_OR), SIMPLEREGION);
    EXPECT_EQ(CombineRgn(r, CreateRectRgnIndirect(RECT{0, 0, 0, 0}), s, RGN_COPY), NULLREGION);
}

// A handle that names no window, or a region the program no longer owns, is error 5 and
// changes nothing.
TEST_F(WindowSystem, BadHandlesAreErrorsThatChangeNothing) {
    const std::int32_t r = CreateRectRgn(0, 0, 10, 10);
    const std::int32_t nowhere = form->hwnd() + 1000;
    EXPECT_EQ(error_number_of([&] { SetWindowRgn(nowhere, r, 1); }), 5);
    EXPECT_EQ(region_of(r), Region::rectangle(0, 0, 10, 10)) << "still the program's";
    EXPECT_EQ(error_number_of([&] { SendMessageA(nowhere, WM_NCLBUTTONDOWN, HTCAPTION, 0); }), 5);
    EXPECT_EQ(error_number_of([&] { CombineRgn(r, r, r, 1); }), 5) << "RGN_AND is not offered";
    SetWindowRgn(form->hwnd(), r, 1);
    EXPECT_EQ(error_number_of([&] { DeleteObject(r); }), 5) << "the window's region";
    const std::int32_t d = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(d);
    EXPECT_EQ(error_number_of([&] { DeleteObject(d); }), 5) << "freed twice";
    EXPECT_EQ(error_number_of([&] { SetWindowRgn(form->hwnd(), d, 1); }), 5) << "freed";
    EXPECT_EQ(error_number_of([&] { CombineRgn(d, r, r, RGN_OR); }), 5);
    EXPECT_EQ(*form->window_region(), Region::rectangle(0, 0, 10, 10));
    EXPECT_EQ(events.region_changes, 1);
    EXPECT_EQ(events.caption_presses, 0);
    form->unload();
    EXPECT_EQ(error_number_of([&] { SetWindowRgn(form->hwnd(), 0, 1); }), 5)
        << "an unloaded form has no window";
    EXPECT_EQ(live_regions(), regions_before);
}

TEST_F(WindowSystem, CaptionPressStartsTheMoveAndReleaseCaptureReachesEveryForm) {
    auto other = std::make_shared<HostForm>("Otra");
    WindowEvents other_events;
    other->add_observer(&other_events);
    EXPECT_EQ(ReleaseCapture(), 1);
    EXPECT_EQ(events.captures_released, 1);
    EXPECT_EQ(other_events.captures_released, 1);
    EXPECT_EQ(SendMessageA(form->hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0), 0);
    EXPECT_EQ(events.caption_presses, 1);
    SendMessageA(form->hwnd(), WM_NCLBUTTONDOWN, 1, 0);  // a press elsewhere than the caption
    SendMessageA(form->hwnd(), 160, HTCAPTION, 0);       // not a press
    EXPECT_EQ(events.caption_presses, 1);
    EXPECT_EQ(other_events.caption_presses, 0);
    other->remove_observer(&other_events);
}

}  // namespace
}  // namespace lustrin
