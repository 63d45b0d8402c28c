/*
 * Drives a Progreso through the calls a host can make and checks what the host can then see: the
 * cover's place, the caption, Value, Max and the number of yields. Most value changes are table
 * rows, each a list of steps run on a freshly placed bar, after which the whole state is compared
 * with one expected BarState. The other tests look at resizing, changes made inside a yield, the
 * cutting of the fill, the layout, the embedded bitmaps and the type information. The fake
 * services must be installed before a bar is placed, because placing one already runs its
 * initialisation.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/PictureClip.h"
#include "hosting/Registry.h"
#include "hosting/Resources.h"
#include "hosting/Services.h"
#include "hosting/UserControl.h"
#include "progress_bar/Faldren.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::error_number_of;

// A Progreso created through the registry and placed on a form as a host places it: Initialize,
// Resize and Show have been sent. The form is 3945 twips wide, the control's designed width.
struct PlacedBar {
    // Members initialise in declaration order and each of the next three is reached through the
    // one before it, so this order has to stay.
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Form1");
    Element& extender = form->add_control("Faldren.Progreso", "Progreso1", {0, 0, 3945, 390, ""});
    Object& bar = *extender.object();
    // The reference form of dynamic_cast throws std::bad_cast if the class is not a UserControl,
    // so a wrong registration stops the test here.
    UserControl& control = dynamic_cast<UserControl&>(bar);

    // Throws instead of handing back null, so a renamed layout element fails with its name and
    // callers can use the reference unchecked.
    Element& element(std::string_view display_name) {
        Element* e = control.surface().find_path(display_name);
        if (!e) throw std::runtime_error("no element " + std::string(display_name));
        return *e;
    }
};

// What a host can see of the bar after a run of calls.
struct BarState {
    float cover_left;  // grafico(3), twips
    std::string caption;
    std::int32_t value;
    std::int32_t max;
    // Counts from the moment the services were made, so a yield during placement would show up
    // here too.
    int yields;
    // Compares the float exactly. That works because cover_place makes the moved edge from a
    // 32-bit integer, and the expected edges are whole numbers small enough for a float to hold.
    friend bool operator==(const BarState&, const BarState&) = default;
    // Lets a failed EXPECT_EQ print both states in readable form.
    friend std::ostream& operator<<(std::ostream& out, const BarState& s) {
        return out << "{cover " << s.cover_left << ", caption \"" << s.caption << "\", Value "
                   << s.value << ", Max " << s.max << ", yields " << s.yields << "}";
    }
};

// As placed: the cover over the left cap, the designed caption, nothing set.
constexpr float DesignedCover = 60;
// The caption "0 %" is the layout's own text, unlike the " 0" or " 0%" that a value change writes,
// so a bar that was reset can be told from one that never changed. Max is still 0 and there was no
// yield, because the initial let of 0 equals the stored value and returns at once.
const BarState Untouched{DesignedCover, "0 %", 0, 0, 0};

// The headless services, with a hook that runs inside each yield as a host's handlers would.
struct YieldingServices : test::FakeServices {
    // May be left empty; then a yield is only counted.
    std::function<void()> on_yield;
    // The base runs first, so the hook already sees the current yield in the count: during the
    // first change yields reads 1.
    void yield() override {
        FakeServices::yield();
        if (on_yield) on_yield();
    }
};

// The fixture builds the services, installs them and then places the bar. Destruction runs in
// reverse, so the bar is gone before the services it uses are taken away. Do not reorder these
// members.
class ProgresoTest : public ::testing::Test {
protected:
    YieldingServices services;
    ScopedServices installed{services};
    PlacedBar placed;
    Object& bar = placed.bar;

    // Reads through the late-bound names, as a host does. Both names are read on each call, so a
    // table entry bound to the wrong getter fails in whichever test takes a state.
    BarState state() {
        EXPECT_EQ(bar.get("valor"), bar.get("Value")) << "Value and valor share one field";
        return {placed.element("grafico(3)").left(), placed.element("Caption").caption(),
                bar.get("Value").to_long(), bar.get("Max").to_long(), services.yields};
    }

    // The bar never talks to the user.
    void TearDown() override {
        // Runs after each test of this fixture, the table rows included.
        EXPECT_TRUE(services.message_boxes.empty());
        EXPECT_EQ(services.beeps, 0);
    }
};

// One call a host makes on the placed bar.
using Step = std::function<void(PlacedBar&)>;

// Builds a deferred let. The tables are made before any bar exists, so the value is copied into
// the lambda and the bar arrives as an argument. Only the pointer of the name is kept, so it must
// be a string literal or live as long.
Step let(const char* member, Variant value) {
    return [=](PlacedBar& p) { p.bar.let(member, value); };
}
Step call(const char* method) {
    return [=](PlacedBar& p) { p.bar.call(method); };
}
// The left button released over the control's own surface, 3 px below the 19 px track.
Step release_below_track() {
    // The arguments follow on_mouse_up: button, shift, x, y. The surface is scaled in pixels, so y
    // = 22 lies below the track. The handler then invokes UserControl_Initialize, which sets the
    // value to 0.
    return [](PlacedBar& p) {
        std::vector<Variant> args{std::int16_t(1), std::int16_t(0), 100.0f, 22.0f};
        p.control.deliver("MouseUp", args);
    };
}
// Over the track, a release is an event of Picture1, not of the control's surface.
Step release_over_track() {
    // These coordinates are in twips, the track's own scale: at 15 twips per pixel, 600 and 150
    // are 40 and 10 px, well within the track. The event goes to the track's sink rather than to
    // the control's MouseUp, so no reset may follow.
    return [](PlacedBar& p) {
        Element& track = p.element("Picture1");
        std::vector<Variant> args{std::int16_t(1), std::int16_t(0), 600.0f, 150.0f};
        track.event_sink()->element_event(track, "MouseUp", args);
    };
}
// Changes only the control's width; the cover stays put until the next value change reads it. At
// 5445 twips and 50 of 100 the offset is 4715 / 2 - 100 = 2257.5, which rounds to the even 2258,
// and the cover lands at 2408.
Step resize(float width) {
    return [=](PlacedBar& p) { p.extender.set_width(width); };
}

// One case of the tables. It needs at least one step, because the last is taken with back(), and
// the state is compared after a failing last step as well.
struct Row {
    const char* name;
    std::vector<Step> steps;
    BarState expected;
    int error = 0;  // what the last step fails with
};
// Makes gtest print the case's name instead of the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// Adds the parameter to the shared fixture, so each row gets a new bar and new services and cannot
// be affected by the row before it.
class ProgresoSteps : public ProgresoTest, public ::testing::WithParamInterface<Row> {};

// Runs a row and compares the state. For 10,000,000 of 100,000,000 the offset is 321.5 - 100 =
// 221.5, rounded to 222, so the cover stands at 372 with " 10%". A following 25,000,000 needs
// 2,500,000,000 for the percentage, beyond 2,147,483,647, so it fails and that state must remain.
// With Max 3215 and n = 2,147,483,647 the offset 2,147,483,547 still fits; it is adding 150 for
// the cover's edge that overflows.
TEST_P(ProgresoSteps, LeaveTheBarAsExpected) {
    const Row& row = GetParam();
    // Only the last step may fail. An error thrown by an earlier one escapes and fails the test.
    for (std::size_t i = 0; i + 1 < row.steps.size(); ++i) row.steps[i](placed);
    if (row.error)
        EXPECT_EQ(error_number_of([&] { row.steps.back()(placed); }), row.error);
    else
        row.steps.back()(placed);
    EXPECT_EQ(state(), row.expected);
}

// gtest allows only letters, digits and underscores in these names and wants them unique within a
// suite, which limits how rows can be named.
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// At W = 3945 the offset is 3215 * n / Max - 100 twips and the cover's left edge 150 past it.
INSTANTIATE_TEST_SUITE_P(
    ValueChanges, ProgresoSteps,
    ::testing::Values(
        Row{"FreshControlTakesMax100AndRoundsTheTieToEven",
            {let("valor", 50)},
            {1658, " 50", 50, 100, 1}},
        Row{"SmallValueMovesTheCover", {let("valor", 4)}, {179, " 4", 4, 100, 1}},
        Row{"NegativeOffsetKeepsTheCoverAtRest",
            {let("valor", 3)},
            {DesignedCover, " 3", 3, 100, 1}},
        Row{"OffsetOfMinusHalfRoundsToZeroAndMoves",
            {let("Max", 6430), let("valor", 199)},
            {150, " 199", 199, 6430, 1}},
        Row{"OffsetTieGoesToEven",
            {let("Max", 6430), let("valor", 205)},
            {152, " 205", 205, 6430, 1}},
        Row{"FullValuePutsTheCoverAtWidthLess680",
            {let("valor", 100)},
            {3265, " 100", 100, 100, 1}},
        Row{"ValueLetShowsThePercentageForAnyNonZeroMode",
            {let("MostrarPorcentaje", std::int16_t(1)), let("Value", 50)},
            {1658, " 50%", 50, 100, 1}},
        Row{"PercentageIsFloored",
            {let("Max", 3), let("MostrarPorcentaje", true), let("valor", 2)},
            {2193, " 66%", 2, 3, 1}},
        Row{"NegativePercentageIsFlooredNotTruncated",
            {let("Max", 3), let("MostrarPorcentaje", true), let("valor", -1)},
            {DesignedCover, "-34%", -1, 3, 1}},
        Row{"NegativeMaxIsKept",
            {let("Max", -3), let("MostrarPorcentaje", true), let("valor", 2)},
            {DesignedCover, "-67%", 2, -3, 1}},
        Row{"LargestPercentageProductFits",
            {let("Max", 100000000), let("MostrarPorcentaje", true), let("valor", 21474836)},
            {740, " 21%", 21474836, 100000000, 1}},
        Row{"PlainValueNeedsNoProduct",
            {let("Max", 100000000), let("valor", 25000000)},
            {854, " 25000000", 25000000, 100000000, 1}},
        Row{"SameValueAgainByEitherNameDoesNothing",
            {let("valor", 50), let("Value", 50)},
            {1658, " 50", 50, 100, 1}},
        Row{"DropToZeroPutsTheCoverBackAtRest",
            {let("valor", 100), let("valor", 0)},
            {DesignedCover, " 0", 0, 100, 2}},
        Row{"DropToASmallValuePutsTheCoverBackAtRest",
            {let("MostrarPorcentaje", true), let("valor", 37), let("valor", 3)},
            {DesignedCover, " 3%", 3, 100, 2}},
        Row{"DropToANegativeValuePutsTheCoverBackAtRest",
            {let("valor", 50), let("valor", -20)},
            {DesignedCover, "-20", -20, 100, 2}},
        Row{"RiseAfterARestMovesTheCoverAgain",
            {let("valor", 50), let("valor", 0), let("valor", 4)},
            {179, " 4", 4, 100, 3}},
        Row{"MaxResetToZeroBecomes100AtTheNextChange",
            {let("Max", 50), let("valor", 10), let("Max", 0), let("valor", 40)},
            {1336, " 40", 40, 100, 2}},
        Row{"MaxSetToZeroAloneStaysZero", {let("Max", 50), let("Max", 0)}, Untouched},
        Row{"ModeChangeWaitsForTheNextChange",
            {let("valor", 50), let("MostrarPorcentaje", true)},
            {1658, " 50", 50, 100, 1}},
        Row{"WidthIsReadAtEachChange", {resize(5445), let("valor", 50)}, {2408, " 50", 50, 100, 1}},
        Row{"InitializeAtZeroChangesNothing", {call("UserControl_Initialize")}, Untouched},
        Row{"ReleaseBelowTheTrackResetsTheBarToRest",
            {let("valor", 50), release_below_track()},
            {DesignedCover, " 0", 0, 100, 2}},
        Row{"ReleaseBelowTheTrackResetsThePercentage",
            {let("MostrarPorcentaje", true), let("valor", 100), release_below_track()},
            {DesignedCover, " 0%", 0, 100, 2}},
        Row{"ReleaseBelowTheTrackAtZeroChangesNothing", {release_below_track()}, Untouched},
        Row{"ReleaseOverTheTrackIsIgnored",
            {let("valor", 50), release_over_track()},
            {1658, " 50", 50, 100, 1}}),
    row_name);

// A failing change moves nothing: the cover, the caption and Value stay as they were, and only
// Max may have become 100. The percentage of 25,000,000 would have put the cover at 854.
INSTANTIATE_TEST_SUITE_P(
    Overflows, ProgresoSteps,
    ::testing::Values(Row{"PercentageProductFailsBeforeTheCoverMoves",
                          {let("Max", 100000000), let("MostrarPorcentaje", true),
                           let("valor", 10000000), let("valor", 25000000)},
                          {372, " 10%", 10000000, 100000000, 1},
                          err::Overflow},
                      Row{"ValueLetPassesTheFailureOn",
                          {let("Max", 100000000), let("MostrarPorcentaje", true),
                           let("Value", 25000000)},
                          {DesignedCover, "0 %", 0, 100000000, 0},
                          err::Overflow},
                      Row{"PercentageFailureAfterARestLeavesTheRest",
                          {let("MostrarPorcentaje", true), let("valor", 50), let("valor", 0),
                           let("valor", 30000000)},
                          {DesignedCover, " 0%", 0, 100, 2},
                          err::Overflow},
                      Row{"NegativePercentageProduct",
                          {let("MostrarPorcentaje", true), let("valor", -21474837)},
                          {DesignedCover, "0 %", 0, 100, 0},
                          err::Overflow},
                      Row{"OffsetBeyond32Bits",
                          {let("Max", 1), let("valor", 1000000)},
                          {DesignedCover, "0 %", 0, 1, 0},
                          err::Overflow},
                      Row{"CoverEdgeBeyond32Bits",
                          {let("Max", 3215), let("valor", 2147483647)},
                          {DesignedCover, "0 %", 0, 3215, 0},
                          err::Overflow}),
    row_name);

// The value is set once and the control is then resized repeatedly, so whatever stays constant in
// the loop is something on_resize must not touch.
TEST_F(ProgresoTest, ResizeSpansTheTrackAndStretchesFillAndCoverPastIt) {
    bar.let("valor", 50);
    struct Size {
        float width, height;
    };
    // The first size changes only the height. At 1500 the cover's left edge lies beyond the
    // control's right edge, and it is still expected to stay where it was.
    for (const Size size : {Size{3945, 600}, Size{4000, 390}, Size{1500, 285}, Size{9000, 900}}) {
        const float width = size.width;
        SCOPED_TRACE(width);
        placed.extender.move(0, 0, width, size.height);
        Element& track = placed.element("Picture1");
        Element& fill = placed.element("Image1");
        Element& cover = placed.element("grafico(3)");
        // Compared with a tolerance, since the division by 15 is rounded to single: 4000 / 15 has
        // no exact float.
        EXPECT_FLOAT_EQ(track.width(), width / 15);  // px, the surface's scale
        EXPECT_EQ(fill.width(), width + 300);
        // on_resize takes the cover's width from the fill's, 300 more than the control, and adds
        // another 300. The fill has to be set first.
        EXPECT_EQ(cover.width(), width + 600);
        // The heights come from the layout and do not follow the control: 19 px for the track, and
        // 225 and 240 twips, or 15 and 16 px, for the fill and the cover.
        EXPECT_EQ(track.height(), 19);
        EXPECT_EQ(fill.height(), 225);
        EXPECT_EQ(cover.height(), 240);
        // Still the place computed for a width of 3945; a resize does not recompute it.
        EXPECT_EQ(cover.left(), 1658);
        EXPECT_EQ(placed.element("Caption").caption(), " 50");
    }
    // The one yield belongs to the let of 50, so no resize ran a value change.
    EXPECT_EQ(services.yields, 1);
}

// A handler that sets the value during the yield runs a second change_value inside the first. The
// outer call has stored 50 before yielding and writes nothing afterwards, so 60 stands. Storing
// after the yield would put 50 back under a caption and cover that show 60.
TEST_F(ProgresoTest, YieldsAfterStoringSoThatAChangeInsideTheYieldStands) {
    std::vector<BarState> inside;
    services.on_yield = [&] {
        inside.push_back(state());
        // Only the first yield makes a change. That change yields in turn, which gives the second
        // entry and ends the nesting.
        if (inside.size() == 1) bar.let("valor", 60);
    };
    bar.let("valor", 50);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0], (BarState{1658, " 50", 50, 100, 1}));
    // 3215 * 60 / 100 - 100 = 1829, and 150 more is 1979.
    EXPECT_EQ(state(), (BarState{1979, " 60", 60, 100, 2}));
}

TEST_F(ProgresoTest, FillIsTheStripsMiddleSliceStretchedOverItsBox) {
    const PictureRef strip =
        services.decode_picture(resource(faldren::ResourceId, "skin/fill_strip.png"));
    // The arguments are x, y, width and height, the same cell that cut_fill sets. Columns 15 to 18
    // lie inside the strip's uniform middle piece, columns 13 to 20, so stretching them shows no
    // seam.
    const auto expected = strip->cut(15, 0, 4, 15)->pixels();
    Element& fill = placed.element("Image1");
    // Kept across the second initialisation to compare identity as well as pixels.
    const PictureRef placed_fill = fill.picture();
    ASSERT_TRUE(placed_fill);
    EXPECT_EQ(placed_fill->pixels(), expected);
    EXPECT_EQ(fill.width(), 3945 + 300);
    EXPECT_EQ(fill.height(), 225);

    // Cut again on every initialisation, into a picture of its own.
    bar.call("UserControl_Initialize");
    ASSERT_TRUE(fill.picture());
    // The value is 0 here, so the let inside UserControl_Initialize returns at once. The new
    // picture shows that the cut does not depend on the value changing.
    EXPECT_NE(fill.picture(), placed_fill);
    EXPECT_EQ(fill.picture()->pixels(), expected);
}

// Records the calls that reach a picture strip.
class RecordingClip : public PictureClip {
public:
    // Keeps a reference, so the log must outlive each clip made with it.
    explicit RecordingClip(std::vector<std::string>& log) : m_log(log) {}
    // Writes the call down as text, such as "let 4=15" or "get 14", and then passes it to the real
    // class so that the control still receives a picture to show.
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        const char* how = call == Call::Get ? "get " : call == Call::Set ? "set " : "let ";
        // The value of a let is the last argument, so a let must bring at least one. A get or a
        // set is logged without a value.
        m_log.push_back(how + std::to_string(id) +
                        (call == Call::Let ? "=" + args.back().to_string() : ""));
        return PictureClip::invoke(id, call, args);
    }
    using Object::invoke;

private:
    std::vector<std::string>& m_log;
};

TEST(ProgresoStrip, InitialisationPutsTheCellInOrderThenTakesTheClip) {
    test::FakeServices services;
    ScopedServices installed(services);
    // Declared before the factory, the guard and the bar, all of which depend on it, so it is
    // destroyed after them.
    std::vector<std::string> log;
    // The first lookup registers the built-in classes; replace the strip's after it, and put the
    // real one back whatever happens.
    create_object(PictureClip::ProgId);
    register_builtin_class(PictureClip::ProgId,
                           [&] { return std::make_shared<RecordingClip>(log); });
    // Locals are destroyed in reverse order: the bar first, then this guard, then the log. The
    // registry is therefore rid of the factory that captures the log before the log itself goes.
    struct Restore {
        ~Restore() {
            register_builtin_class(PictureClip::ProgId,
                                   [] { return std::make_shared<PictureClip>(); });
        }
    } restore;

    PlacedBar placed;
    // The calls of cut_fill in order, by DISPID: x, y, height, width, then the get of the clip.
    // The get has to come last because it cuts whatever cell is set at that moment.
    const std::vector<std::string> cut = {"let 4=15", "let 5=0", "let 7=15", "let 6=4", "get 14"};
    std::vector<std::string> expected = {"set 1"};  // the layout's bitmap
    expected.insert(expected.end(), cut.begin(), cut.end());
    EXPECT_EQ(log, expected);

    // From here only the second initialisation is recorded. It cuts the cell again but must not
    // set the strip's bitmap again, so "set 1" is missing.
    log.clear();
    placed.bar.call("UserControl_Initialize");
    EXPECT_EQ(log, cut);
}

TEST_F(ProgresoTest, LayoutStacksTheCoverOverTheLeftCapAndTheFillBeneathBoth) {
    // The list runs from front to back. The caption is not in it because it is a child of the
    // cover and moves along with it.
    EXPECT_EQ(placed.element("Picture1").stack(),
              (std::vector<std::string>{"grafico(3)", "grafico(0)", "Image1"}));
    // The strip is only the source that the fill is cut from, so it must not show.
    EXPECT_FALSE(placed.element("Recorte").visible());
    // Each container's scale decides the unit of its children's places.
    EXPECT_EQ(placed.control.surface().scale_mode(), ScaleMode::Pixels);
    // change_value and on_resize write the places of the cover and the fill in twips, while
    // on_resize converts the track's width to pixels. Changing a scale mode in the layout would
    // misplace the bar without any error.
    EXPECT_EQ(placed.element("Picture1").scale_mode(), ScaleMode::Twips);
    EXPECT_EQ(placed.element("grafico(3)").scale_mode(), ScaleMode::Pixels);
    EXPECT_EQ(placed.element("grafico(3)").picture()->px_width(), 9);
    EXPECT_EQ(placed.element("grafico(0)").picture()->px_height(), 17);
}

// The layout is read once: a second bar shows the very pictures of the first, while its
// elements and the object of its strip are its own.
TEST_F(ProgresoTest, BarsShareTheirSkinsAndOwnTheirElements) {
    Element& other =
        placed.form->add_control("Faldren.Progreso", "Progreso2", {0, 400, 3945, 390, ""});
    Element* other_cover =
        dynamic_cast<UserControl&>(*other.object()).surface().find_path("grafico(3)");
    // An assertion that ends the test, since the pointer is dereferenced further down.
    ASSERT_NE(other_cover, nullptr);
    EXPECT_NE(other_cover, &placed.element("grafico(3)"));
    // Compares the picture references, not the pixels: both covers must hold the same picture.
    EXPECT_EQ(other_cover->picture(), placed.element("grafico(3)").picture());
    auto* strip = dynamic_cast<PictureClip*>(placed.element("Recorte").object().get());
    Element* other_strip =
        dynamic_cast<UserControl&>(*other.object()).surface().find_path("Recorte");
    ASSERT_TRUE(strip && other_strip);
    EXPECT_NE(other_strip->object().get(), strip);
    // Separate strip objects over one bitmap: each bar sets its own clip cell without disturbing
    // the other's.
    EXPECT_EQ(dynamic_cast<PictureClip&>(*other_strip->object()).picture(), strip->picture());
    // A change to one bar leaves the other as designed.
    bar.let("valor", 50);
    EXPECT_EQ(placed.element("grafico(3)").left(), 1658);
    EXPECT_EQ(other_cover->left(), DesignedCover);
}

TEST_F(ProgresoTest, EmbeddedBitmapsHaveTheirSizes) {
    struct Bitmap {
        std::string_view path;
        int px_width, px_height;
    };
    // The sizes match what the skin generator draws. cut_fill relies on the strip's: its cell
    // spans columns 15 to 18 and all 15 rows.
    for (const Bitmap& b :
         {Bitmap{ToolboxBitmap, 16, 15}, Bitmap{"skin/left_cap.png", 9, 17},
          Bitmap{"skin/right_cap.png", 9, 17}, Bitmap{"skin/fill_strip.png", 34, 15}}) {
        SCOPED_TRACE(b.path);
        const PictureRef p = services.decode_picture(resource(faldren::ResourceId, b.path));
        EXPECT_EQ(p->px_width(), b.px_width);
        EXPECT_EQ(p->px_height(), b.px_height);
    }
    // The toolbox picture is also found by its number.
    const auto by_number = resource(faldren::ResourceId, ResourceKind::Bitmap, ToolboxResource);
    const auto by_name = resource(faldren::ResourceId, ToolboxBitmap);
    // Compares addresses, so both lookups must lead to the same embedded bytes and not merely to
    // equal ones.
    EXPECT_EQ(by_number.data(), by_name.data());
    EXPECT_EQ(by_number.size(), by_name.size());
}

TEST_F(ProgresoTest, TypeInfoListsTheMembersInSlotOrderAndNoEvents) {
    const TypeInfo& info = bar.type_info();
    EXPECT_EQ(info.name(), "_Progreso");
    EXPECT_EQ(info.event_interface(), "__Progreso");
    EXPECT_TRUE(info.events().empty());
    // Holds just the parts of a MemberInfo that are compared, with an equality that lets whole
    // lists be checked at once.
    struct Member {
        std::string name;
        MemberKind kind;
        VarType type;
        bool can_let;
        bool operator==(const Member&) const = default;
    };
    std::vector<Member> members;
    for (const MemberInfo& m : info.members())
        members.push_back({m.name, m.kind, m.type, m.can_let});
    // The order is that of the calls in make_table, not of the DISPIDs: Value is the default
    // member yet stands third. Moving an entry there breaks this list.
    EXPECT_EQ(members, (std::vector<Member>{
                           {"MostrarPorcentaje", MemberKind::Field, VarType::Boolean, true},
                           {"Max", MemberKind::Property, VarType::Long, true},
                           {"Value", MemberKind::Property, VarType::Long, true},
                           {"valor", MemberKind::Property, VarType::Long, true},
                           {"UserControl_Initialize", MemberKind::Method, VarType::Empty, false},
                       }));
    // Looked up in lower case, and it must find the default member, not valor, which has a DISPID
    // of its own.
    EXPECT_EQ(info.dispid_of("value"), DispIdValue);
    EXPECT_TRUE(info.find("UserControl_Initialize")->params.empty());
}

TEST_F(ProgresoTest, NamesAreMatchedWithoutRegardToCase) {
    bar.let("VALOR", 7);
    EXPECT_EQ(bar.get("value").to_long(), 7);
    bar.let("mostrarporcentaje", true);
    EXPECT_EQ(bar.get("MOSTRARPORCENTAJE"), Variant(True));
    // A form's code reaches the control through its extender.
    placed.extender.let("Valor", 8);
    // The control held 7 before, so reading 8 shows that both the let and the get went through the
    // extender to the bar.
    EXPECT_EQ(placed.extender.get("Value").to_long(), 8);
}

// A misspelt name and a member the bar does not have fail alike, for a get and for a let, and the
// refused let leaves the state as placed, without a yield.
TEST_F(ProgresoTest, UnknownMemberIsError438) {
    EXPECT_EQ(error_number_of([&] { bar.get("Valour"); }), err::NotSupported);
    EXPECT_EQ(error_number_of([&] { bar.let("Min", 1); }), err::NotSupported);
    EXPECT_EQ(state(), Untouched);
}

}  // namespace
}  // namespace lustrin
