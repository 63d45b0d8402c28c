// The host form and what it offers its controls: members by name, the controls collection,
// unloading, the lifecycle of a placed control, sizes in both scales, host calls, events, and the
// property bag that persists a control.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hosting/Dispatch.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/PictureClip.h"
#include "hosting/PropertyBag.h"
#include "hosting/Registry.h"
#include "hosting/UserControl.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::error_of;

// The cast drops any fraction, so 1200.0f and 1200.5f both print as "1200". The logged sizes and
// positions therefore compare as plain whole numbers.
std::string twips(float v) {
    return std::to_string(int(v));
}

// A control that records every call the host makes, with what it could see at the time.
class Recorder : public UserControl {
public:
    // The value 1 serves both the property Max and the event Changed. The two don't collide
    // because invoke takes it as a member's id and raise_event as an event's id.
    enum : DispId { kChanged = 1 };
    // The table is a function-local static, built on the first call and shared by every Recorder.
    // It holds a pointer to member for max, not an object, which is why invoke has to pass *this
    // along.
    static const Dispatch<Recorder>& table() {
        static const Dispatch<Recorder> t =
            Dispatch<Recorder>("_Recorder", "__Recorder")
                .field("Max", 1, &Recorder::max)
                .event("Changed", kChanged, {{"Value", VarType::Long, true}});
        return t;
    }
    const TypeInfo& type_info() const override { return table().type_info(); }
    // This override would hide the other invoke overloads of Object, so the using declaration
    // below brings them back into scope.
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;

    // The call is logged before the throw, so a start that fails still shows that Initialize ran.
    void on_initialize() override {
        calls.push_back("Initialize");
        if (fail_initialize) throw HostError(err::InvalidCall, "cannot start");
    }
    // The Long default makes a stored text such as "250" come back as the number 250. If the
    // conversion throws, neither max nor the log is touched, which is how a failed read can be
    // told from one that was never sent.
    void on_read_properties(PropertyBag& bag) override {
        max = bag.read("Max", Variant(std::int32_t(100))).to_long();
        calls.push_back("ReadProperties Max=" + std::to_string(max));
    }
    // The default here must stay the same as in on_read_properties. A max of 100 is not stored at
    // all, and only an equal default on reading brings 100 back.
    void on_write_properties(PropertyBag& bag) override {
        bag.write("Max", Variant(max), Variant(std::int32_t(100)));
    }
    // The size is read from the control at the moment of the call, so the log proves that the new
    // size was already in place when Resize arrived.
    void on_resize() override {
        calls.push_back("Resize " + twips(width_twips()) + "x" + twips(height_twips()));
    }
    void on_show() override { calls.push_back("Show"); }
    void on_click() override { calls.push_back("Click"); }
    // The incoming code is logged first, then a lower-case letter is raised through the reference:
    // 'q' (113) becomes 'Q' (81). Other codes go back unchanged.
    void on_key_press(std::int16_t& key_ascii) override {
        calls.push_back("KeyPress " + std::to_string(key_ascii));
        if (key_ascii >= 'a' && key_ascii <= 'z') key_ascii = std::int16_t(key_ascii - 32);
    }
    // Only key_code is changed. The caller can thus check that one by-reference argument comes
    // back as 0 while shift keeps its value.
    void on_key_down(std::int16_t& key_code, std::int16_t& shift) override {
        calls.push_back("KeyDown " + std::to_string(key_code) + " " + std::to_string(shift));
        key_code = 0;
    }
    void on_mouse_up(std::int16_t button, std::int16_t shift, float x, float y) override {
        calls.push_back("MouseUp " + std::to_string(button) + " " + std::to_string(shift) + " " +
                        twips(x) + " " + twips(y));
    }

    void on_got_focus() override { calls.push_back("GotFocus"); }
    // Events of the control's own elements and constituent controls.
    void element_event(Element& element, std::string_view event, std::span<Variant>) override {
        calls.push_back("element " + element.display_name() + "." + std::string(event));
    }

    // The value travels in a local Variant and the handlers get a span over that same Variant, so
    // whatever they write is what is returned. With no handler the value comes back as it went in.
    std::int32_t fire_changed(std::int32_t value) {
        Variant arg(value);
        raise_event(kChanged, std::span<Variant>(&arg, 1));
        return arg.to_long();
    }
    void tell_changed(std::string_view key) { property_changed(key); }
    ObjectRef form() const { return parent_form(); }

    std::int32_t max = 100;
    // Set this before the control is placed, since Initialize runs inside add_control.
    bool fail_initialize = false;
    std::vector<std::string> calls;
};

// Property changes, control events and element events go into the one list heard, so a test can
// check their order against each other as well as their text.
class CountingFormObserver : public FormObserver {
public:
    void form_unloaded(HostForm& form) override { ++unloads; }
    void form_geometry_changed(HostForm& form) override { ++geometry; }
    void control_property_changed(HostForm& form, Element& control, std::string_view key) override {
        heard.push_back("changed " + control.name() + "." + std::string(key));
    }
    // The argument is logged before it is doubled: a Changed event raised with 21 is recorded as
    // 21 and returns 42 to the control. It reads args[0] without looking at the size, so it suits
    // only events that carry at least one argument.
    void control_event(HostForm& form, Element& control, const EventInfo& event,
                       std::span<Variant> args) override {
        heard.push_back("event " + control.name() + "." + event.name + "(" +
                        variant_literal(args[0]) + ")");
        args[0] = Variant(std::int32_t(args[0].to_long() * 2));
    }
    void element_event(HostForm&, Element& element, std::string_view event,
                       std::span<Variant>) override {
        heard.push_back("element " + element.display_name() + "." + std::string(event));
    }
    int unloads = 0;
    int geometry = 0;
    std::vector<std::string> heard;
};

TEST(HostForm, AnswersItsMembersByNameAndIsFoundByItsWindowHandle) {
    auto form = std::make_shared<HostForm>("Form1");
    auto other = std::make_shared<HostForm>("Form2");
    CountingFormObserver observer;
    form->add_observer(&observer);

    // Member names match in any case, here "HWND" against "hwnd" further down. The window handle
    // and the device context handle must be different numbers, because only the first may lead
    // from_handle back to the form.
    const std::int32_t hwnd = form->get("HWND").to_long();
    EXPECT_EQ(hwnd, form->hwnd());
    EXPECT_EQ(form->get("hDC").to_long(), form->hdc());
    EXPECT_NE(hwnd, form->hdc());
    EXPECT_NE(hwnd, other->hwnd());
    EXPECT_EQ(HostForm::from_handle(hwnd), form.get());
    EXPECT_EQ(HostForm::from_handle(other->hwnd()), other.get());
    EXPECT_EQ(HostForm::from_handle(form->hdc()), nullptr);
    EXPECT_EQ(HostForm::from_handle(0), nullptr);

    // An Integer, a text and a Double are given on purpose: each is converted on the way in, and
    // Top and Height read back as Single.
    form->let("top", Variant(std::int16_t(120)));
    form->let("Height", Variant("2000"));
    form->let("WIDTH", Variant(3000.0));
    EXPECT_EQ(form->get("Top"), Variant(120.0f));
    EXPECT_EQ(form->get("height"), Variant(2000.0f));
    EXPECT_EQ(form->width(), 3000);
    EXPECT_EQ(form->client().width(), 3000);
    EXPECT_EQ(form->client().height(), 2000);
    // One notice for each of the three assignments, Top, Height and Width. Assigning 120 to Top
    // again must add none, so the form compares the value before it tells anyone.
    EXPECT_EQ(observer.geometry, 3);
    form->let("Top", Variant(std::int16_t(120)));
    EXPECT_EQ(observer.geometry, 3) << "the same value again changed the geometry";

    // A read-only member fails with 383, while a negative width is an ordinary bad value with its
    // own error. Callers can tell the two apart.
    const auto read_only = error_of([&] { form->let("hwnd", Variant(std::int32_t(1))); });
    ASSERT_TRUE(read_only);
    EXPECT_EQ(read_only->number(), 383);
    const auto negative = error_of([&] { form->let("Width", Variant(std::int16_t(-1))); });
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->number(), err::InvalidPropertyValue);

    // The shared pointer still keeps the form alive here, so it is the unloading and not the
    // destructor that takes the handle out of the lookup. The other form's handle must stay valid.
    form->unload();
    EXPECT_EQ(HostForm::from_handle(hwnd), nullptr);
    EXPECT_EQ(HostForm::from_handle(other->hwnd()), other.get());
}

// WindowState is the form's own: 0 normal, 1 minimised, 2 maximised, read and written by name;
// each change is told to the observers once, and any other value is refused and changes nothing.
TEST(HostForm, WindowStateIsNormalMinimisedOrMaximised) {
    auto form = std::make_shared<HostForm>("Form1");
    // Only the window state notice is overridden. It reads the state back from the form, so the
    // list also shows that the new state was already set when the notice came.
    struct StateObserver : FormObserver {
        void form_window_state_changed(HostForm& f) override { heard.push_back(f.window_state()); }
        std::vector<int> heard;
    } observer;
    form->add_observer(&observer);
    EXPECT_EQ(form->get("WindowState"), Variant(std::int16_t(0)));
    form->let("windowstate", Variant(std::int16_t(1)));
    // The form is already at 1, so this Double 1.0 is no change and sends no notice. The text "2"
    // on the next line is one, and the list ends as 1, 2, 0.
    form->let("WindowState", Variant(1.0));
    form->let("WindowState", Variant("2"));
    EXPECT_EQ(form->window_state(), HostForm::Maximized);
    form->set_window_state(HostForm::Normal);
    EXPECT_EQ(observer.heard, (std::vector<int>{1, 2, 0}));
    // An Integer out of 0 to 2 is 380; a number that is no Integer fails converting, with 6.
    const struct {
        double value;
        int error;
    } refused[] = {{3, err::InvalidPropertyValue}, {-1, err::InvalidPropertyValue}, {40000, 6}};
    // 3 and -1 fit an Integer and fail the range check. 40000 is above 32767, so it already fails
    // in the conversion and never gets to that check.
    for (const auto& r : refused) {
        EXPECT_EQ(test::error_number_of([&] { form->let("WindowState", Variant(r.value)); }),
                  r.error)
            << r.value;
        EXPECT_EQ(form->window_state(), HostForm::Normal) << r.value;
    }
    EXPECT_EQ(observer.heard.size(), 3u);
    // The form keeps a plain pointer and the observer, declared later, is destroyed first.
    // Removing it here leaves the form no pointer to a dead object.
    form->remove_observer(&observer);
}

// A place that is no number is 380 on the form as on any element of it, and leaves the place as
// it was. Infinities are refused from C++ as well: a late-bound let turns them into error 6 first.
TEST(HostForm, APlaceThatIsNoNumberIsRefusedOnTheFormAsOnItsElements) {
    auto form = std::make_shared<HostForm>("Form1");
    // The braces give left, top, width, height and tag. The label gets the same left and top that
    // the form is given next, so the loop can expect 30 and 45 of both.
    Element& label = form->add_element(ElementKind::Label, "Label1", {30, 45, 100, 100, ""});
    form->let("Left", Variant(30.0));
    form->let("Top", Variant(45.0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"form.Left = NaN", [&] { form->let("Left", Variant(nan)); }},
        {"form.Top = NaN", [&] { form->let("Top", Variant(nan)); }},
        {"form left infinite", [&] { form->set_left(inf); }},
        {"form top -infinite", [&] { form->set_top(-inf); }},
        {"label.Left = NaN", [&] { label.let("Left", Variant(nan)); }},
        {"label.Top = NaN", [&] { label.let("Top", Variant(nan)); }},
    };
    // All four places are checked after every case, not just the one that was set, so a refusal
    // that disturbs a neighbour is caught too. A NaN that got through would also show, since it
    // compares unequal to 30 and 45.
    for (const auto& c : cases) {
        EXPECT_EQ(test::error_number_of(c.set), err::InvalidPropertyValue) << c.what;
        EXPECT_EQ(form->left(), 30) << c.what;
        EXPECT_EQ(form->top(), 45) << c.what;
        EXPECT_EQ(label.left(), 30) << c.what;
        EXPECT_EQ(label.top(), 45) << c.what;
    }
}

TEST(HostForm, ControlsCollectionCountsItemsInOrderWithTheirTagsAndZOrder) {
    auto form = std::make_shared<HostForm>("Form1");
    form->add_element(ElementKind::Label, "Label1", {0, 0, 100, 100, "first"});
    // A control with an object of its own is put between the intrinsic ones to show that both
    // sorts share one collection and one numbering.
    form->add_control(std::make_shared<PictureClip>(), PictureClip::ProgId, "Clip1",
                      {0, 0, 0, 0, "strip"});
    form->add_element(ElementKind::PictureBox, "Picture1", {0, 0, 100, 100, ""});
    form->add_element(ElementKind::Frame, "Frame1", {0, 0, 100, 100, "last"});

    const ObjectRef controls = form->get("Controls").to_object();
    EXPECT_EQ(controls->get("count"), Variant(std::int32_t(4)));
    std::vector<std::string> names, tags;
    // Items are numbered from 0 in the order they were added, whatever their place in the z-order.
    // The argument needs a named vector because the call takes a span over it.
    for (std::int32_t i = 0; i < 4; ++i) {
        std::vector<Variant> at = {Variant(i)};
        const ObjectRef item = controls->call("Item", at).to_object();
        names.push_back(item->get("Name").to_string());
        tags.push_back(item->get("tag").to_string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Label1", "Clip1", "Picture1", "Frame1"}));
    EXPECT_EQ(tags, (std::vector<std::string>{"first", "strip", "", "last"}));

    // The default member is Item, by index or by name.
    std::vector<Variant> by_name = {Variant("frame1")};
    // The name is given in another case and still finds Frame1. The pointer comparison shows that
    // the collection hands out the form's own element and not a wrapper around it.
    const ObjectRef frame = controls->invoke(DispIdValue, Call::Get, by_name).to_object();
    EXPECT_EQ(frame.get(), form->control("Frame1"));
    // With four items the valid indexes are 0 to 3, so 4 is the first one out of range.
    std::vector<Variant> past_end = {Variant(std::int16_t(4))};
    const auto e = error_of([&] { controls->call("Item", past_end); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), err::SubscriptOutOfRange);

    // The stack lists the frontmost element first. Label1 was added first and is still last,
    // behind the others.
    EXPECT_EQ(form->client().stack(),
              (std::vector<std::string>{"Clip1", "Picture1", "Frame1", "Label1"}));
    std::vector<Variant> bottom = {Variant(std::int16_t(1))};
    std::vector<Variant> clip_at = {Variant(std::int16_t(1))};
    // ZOrder with 1 sends to the back, and without an argument it brings to the front. Clip1 goes
    // behind Picture1 and Frame1 but stays in front of Label1: the label lies in a layer below,
    // which sending to the back does not enter.
    controls->call("Item", clip_at).to_object()->call("ZOrder", bottom);
    frame->call("ZOrder");
    EXPECT_EQ(form->client().stack(),
              (std::vector<std::string>{"Frame1", "Picture1", "Clip1", "Label1"}));
}

// What a form holds is named by ProgID ("Library.Class") or as an intrinsic control; a root or
// Control is refused by name and by kind alike, and leaves the form as it was.
TEST(HostForm, HoldsIntrinsicControlsByKindAndRefusesRootsAndBareControls) {
    const std::pair<std::string_view, bool> names[] = {
        {"Faldren.Progreso", true},
        {"SolapasLustrin.Solapa", true},
        {"Label", false},
        {"CommandButton", false},
        {"", false},
    };
    for (const auto& [name, progid] : names) EXPECT_EQ(is_progid(name), progid) << name;

    // The lookup ignores case, and the name a caller uses need not be the name of the kind:
    // "CommandButton" gives ElementKind::Button.
    EXPECT_EQ(intrinsic_control_kind("label"), ElementKind::Label);
    EXPECT_EQ(intrinsic_control_kind("CommandButton"), ElementKind::Button);
    EXPECT_EQ(intrinsic_control_kind("Frame"), ElementKind::Frame);
    const HostError unknown = test::thrown_error([] { intrinsic_control_kind("Spinner"); });
    EXPECT_EQ(unknown.number(), err::InvalidCall);
    EXPECT_NE(unknown.description().find("'Spinner'"), std::string::npos);
    // These names are refused even though matching kinds exist. The message quotes the name just
    // as the caller wrote it, so "CONTROL" stays in capitals.
    for (const std::string_view name : {"form", "Surface", "CONTROL"}) {
        SCOPED_TRACE(name);
        const HostError e = test::thrown_error([&] { intrinsic_control_kind(name); });
        EXPECT_EQ(e.number(), err::InvalidCall);
        EXPECT_EQ(e.description(), "Invalid procedure call or argument: '" + std::string(name) +
                                       "' is not an intrinsic control");
    }

    auto form = std::make_shared<HostForm>("Form1");
    // Asking by kind must end in the same error and wording as asking by name, with the text taken
    // from element_kind_name.
    for (const ElementKind kind : {ElementKind::Surface, ElementKind::Form, ElementKind::Control}) {
        SCOPED_TRACE(std::string(element_kind_name(kind)));
        const HostError e = test::thrown_error([&] {
            form->add_element(kind, "Uno", {0, 0, 100, 100, ""});
        });
        EXPECT_EQ(e.number(), err::InvalidCall);
        EXPECT_EQ(e.description(), "Invalid procedure call or argument: '" +
                                       std::string(element_kind_name(kind)) +
                                       "' is not an intrinsic control");
    }
    // The refusal has to come before anything is registered. Both lists are still empty, and the
    // name "Uno", used in all three failed attempts, can be given to a real label.
    EXPECT_TRUE(form->controls().empty());
    EXPECT_TRUE(form->client().children().empty());
    Element& placed = form->add_element(ElementKind::Label, "Uno", {});
    EXPECT_EQ(&placed, form->control("Uno"));
}

TEST(HostForm, UnloadTellsEachObserverOnce) {
    auto form = std::make_shared<HostForm>("Form1");
    CountingFormObserver a, b;
    form->add_observer(&a);
    form->add_observer(&b);
    // The method called by name and the C++ function lead to the same unloading. Only the first of
    // the three calls does anything, so each observer counts 1.
    form->call("Unload");
    form->unload();
    form->call("unload");
    EXPECT_TRUE(form->unloaded());
    EXPECT_EQ(a.unloads, 1);
    EXPECT_EQ(b.unloads, 1);
}

TEST(HostForm, AnObserverRemovedOrAddedDuringANoticeIsNotCalledInIt) {
    // A handler may close another window of the form (its observer goes away) or open one (a
    // new observer) while the form tells its observers of a change.
    struct Heard : FormObserver {
        std::vector<std::string>* log;
        std::string name;
        std::function<void()> on_notice;
        // The name is logged before the handler runs, so the log keeps the order of the calls even
        // when the handler changes the list of observers.
        void form_geometry_changed(HostForm&) override {
            log->push_back(name);
            if (on_notice) on_notice();
        }
    };
    auto form = std::make_shared<HostForm>("Form1");
    std::vector<std::string> log;
    auto b = std::make_unique<Heard>();
    b->log = &log;
    b->name = "b";
    Heard a, c, d;
    for (auto [o, name] : {std::pair{&a, "a"}, {&c, "c"}, {&d, "d"}}) {
        o->log = &log;
        o->name = name;
    }
    // More observers than fit the notice's copy on the stack, so that both copies are used.
    std::vector<std::unique_ptr<Heard>> quiet(10);
    // The first pass has 3 observers and the second 13. The same expectations must hold for both,
    // because either copy could go on to call an observer that has since been removed.
    for (int pass = 0; pass < 2; ++pass) {
        log.clear();
        form->add_observer(&a);
        form->add_observer(b.get());
        form->add_observer(&c);
        // These are registered behind a, b and c and only add to the number. Their "q" entries are
        // erased from the log before it is compared.
        if (pass == 1)
            for (auto& q : quiet) {
                q = std::make_unique<Heard>();
                q->log = &log;
                q->name = "q";
                form->add_observer(q.get());
            }
        // a is told first, so b is removed and freed while its turn is still to come, and d joins
        // too late for this notice. Clearing on_notice has to be the last statement: it destroys
        // the function that is running, along with its captured references.
        a.on_notice = [&] {
            form->remove_observer(b.get());
            b.reset();  // freed: calling it now would be a use after free
            form->add_observer(&d);
            a.on_notice = nullptr;
        };
        // Each value must differ from the one before, or no notice is sent. The second pass starts
        // at 200, so 100 is a change again.
        form->set_left(100);
        std::erase(log, "q");
        EXPECT_EQ(log, (std::vector<std::string>{"a", "c"})) << "pass " << pass;
        log.clear();
        form->set_left(200);
        std::erase(log, "q");
        EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d"})) << "pass " << pass;
        for (FormObserver* o : {static_cast<FormObserver*>(&a), static_cast<FormObserver*>(&c),
                                static_cast<FormObserver*>(&d)})
            form->remove_observer(o);
        // In the first pass these pointers are still null, so the loop asks the form to remove
        // observers it doesn't hold.
        for (auto& q : quiet) form->remove_observer(q.get());
        // The handler freed b, so the next pass needs a new one. It is registered only at the top
        // of that pass.
        b = std::make_unique<Heard>();
        b->log = &log;
        b->name = "b";
    }
}

TEST(HostForm, PlacingAControlSendsInitializeReadPropertiesResizeAndShowInThatOrder) {
    struct Case {
        bool with_bag;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, {"Initialize", "Resize 1200x600", "Show"}},
        {true, {"Initialize", "ReadProperties Max=250", "Resize 1200x600", "Show"}},
    };
    for (const auto& c : cases) {
        test::WithFakeServices services;
        auto form = std::make_shared<HostForm>("Form1");
        auto rec = std::make_shared<Recorder>();
        PropertyBag bag;
        // Key and type both differ from what the control reads: "max" as text against "Max" with a
        // Long default. The log entry Max=250 shows that both differences are bridged.
        bag.write("max", Variant("250"));
        // Without a bag a null pointer is passed and ReadProperties is left out altogether; it is
        // not sent with an empty bag.
        Element& ext = form->add_control(rec, "Test.Recorder", "Rec1", {30, 40, 1200, 600, "t"},
                                         c.with_bag ? &bag : nullptr);
        EXPECT_EQ(rec->calls, c.calls) << "with bag " << c.with_bag;
        EXPECT_EQ(ext.object(), rec);
        EXPECT_EQ(ext.left(), 30);
        EXPECT_EQ(rec->surface().width(), 1200);
        EXPECT_EQ(rec->form(), form);
        EXPECT_EQ(rec->site()->extender(), &ext);
        // Names are unique on the form whatever their case, and across both sorts: a label may not
        // take the name of a placed control.
        const auto twice = error_of([&] { form->add_element(ElementKind::Label, "rec1", {}); });
        ASSERT_TRUE(twice);
        EXPECT_EQ(twice->number(), err::InvalidCall);
    }
}

// A control whose Initialize fails: the form keeps nothing of it.
TEST(HostForm, AControlThatFailsToStartIsNotLeftOnTheForm) {
    test::WithFakeServices services;
    auto form = std::make_shared<HostForm>("Form1");
    auto rec = std::make_shared<Recorder>();
    rec->fail_initialize = true;
    const auto failure = error_of([&] {
        form->add_control(rec, "Test.Recorder", "Rec1", {0, 0, 1200, 600, ""});
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), err::InvalidCall);
    // Everything add_control had set up must be undone: the entry in the collection, the child of
    // the client area, and the control's links to its site and host. The test still holds the
    // control, so a link left behind would be visible here.
    EXPECT_TRUE(form->controls().empty());
    EXPECT_TRUE(form->client().children().empty());
    EXPECT_EQ(rec->site(), nullptr);
    EXPECT_EQ(rec->surface().host(), nullptr);
    // The name is free again.
    form->add_control(std::make_shared<Recorder>(), "Test.Recorder", "Rec1", {0, 0, 1200, 600, ""});
    EXPECT_EQ(form->controls().size(), 1u);
}

// A bag whose value does not convert makes ReadProperties fail: the error reaches the caller,
// and the control stays on the form as far as it got, sized and shown.
TEST(HostForm, AControlWhoseBagFailsStaysOnTheFormAndTheErrorIsRaised) {
    test::WithFakeServices services;
    auto form = std::make_shared<HostForm>("Form1");
    auto rec = std::make_shared<Recorder>();
    PropertyBag bag;
    bag.write("Max", Variant("not a number"));
    const auto failure = error_of([&] {
        form->add_control(rec, "Test.Recorder", "Rec1", {0, 0, 1200, 600, ""}, &bag);
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), err::TypeMismatch);
    Element* placed = form->control("rec1");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->object(), rec);
    EXPECT_EQ(rec->site()->extender(), placed);
    // ReadProperties is missing because the read threw before the handler could log it. Resize and
    // Show are sent all the same, and the error is raised only after the control is fully placed.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Initialize", "Resize 1200x600", "Show"}));
    EXPECT_EQ(rec->max, 100) << "the value that did not convert was not stored";
}

TEST(HostForm, AControlResizingItselfSendsOneResizeWithTheNewSize) {
    test::WithFakeServices services;
    auto form = std::make_shared<HostForm>("Form1");
    auto rec = std::make_shared<Recorder>();
    Element& ext = form->add_control(rec, "Test.Recorder", "Rec1", {0, 0, 1200, 600, ""});
    // Placing the control has already sent Initialize, Resize and Show. They are cleared so that
    // only what follows is compared.
    rec->calls.clear();

    // Width and height change in one call and give one Resize, not two. The extender takes on the
    // new size as well, since control and extender must agree.
    rec->set_size_twips(2400, 900);
    EXPECT_EQ(rec->calls, std::vector<std::string>{"Resize 2400x900"});
    EXPECT_EQ(ext.width(), 2400);
    EXPECT_EQ(ext.height(), 900);
    rec->set_size_twips(2400, 900);
    EXPECT_EQ(rec->calls.size(), 1u) << "the same size sent Resize again";

    // The host resizing the extender is a Resize too, one a change.
    rec->calls.clear();
    // The width goes from 2400 to 1500 and sends Resize 1500x900. The move that follows names that
    // same size, so it sends nothing.
    ext.let("Width", Variant(std::int16_t(1500)));
    ext.move(0, 0, 1500, 900);
    EXPECT_EQ(rec->calls, std::vector<std::string>{"Resize 1500x900"});
}

// A site whose extender sits in a container of pixels, as a control inside another one does.
class PixelSite : public ControlSite {
public:
    // Only a reference is kept, so the extender has to outlive the site.
    explicit PixelSite(Element& extender) : m_extender(extender) {}
    ObjectRef parent_form() override { return nullptr; }
    void property_changed(std::string_view) override {}
    // The qualified name is needed: a bare create_object would find this member function and call
    // itself without end.
    ObjectRef create_object(std::string_view progid) override {
        return lustrin::create_object(progid);
    }
    Element* extender() override { return &m_extender; }

private:
    Element& m_extender;
};

TEST(UserControlSize, AnExtenderInAPixelContainerIsConvertedToAndFromTwips) {
    test::WithFakeServices services;
    // Twips per pixel now differ between the axes, 12 down and still 15 across, so a conversion
    // that mixes them up gives wrong numbers.
    services.fake.tpp_y = 12;
    auto box = std::make_shared<Element>(ElementKind::PictureBox, "box");
    box->set_scale_mode(ScaleMode::Pixels);
    Element& ext = box->add_child(std::make_shared<Element>(ElementKind::Control, "Rec1"));
    ext.move(0, 0, 40, 10);
    auto rec = std::make_shared<Recorder>();
    ext.set_object(rec, "Test.Recorder");
    PixelSite site(ext);
    rec->attach(&site);

    // 40 pixels across at 15 give 600 twips, and 10 down at 12 give 120. The result tells whether
    // the size was new, so the second call returns false.
    EXPECT_TRUE(rec->adopt_size(ext));
    EXPECT_FALSE(rec->adopt_size(ext));  // nothing new
    EXPECT_EQ(rec->width_twips(), 600);
    EXPECT_EQ(rec->height_twips(), 120);
    EXPECT_EQ(rec->surface().width(), 600);
    // Adopting a size only takes it over; sending Resize is left to the caller. The text after the
    // check is evaluated only when it fails, so front() is never called on an empty list.
    EXPECT_TRUE(rec->calls.empty()) << "adopting a size sent " << rec->calls.front();

    // The other direction divides: 300 / 15 and 240 / 12 both give 20 pixels. Unlike adopting,
    // setting a size does send Resize.
    rec->set_size_twips(300, 240);
    EXPECT_EQ(ext.width(), 20);
    EXPECT_EQ(ext.height(), 20);
    EXPECT_EQ(rec->calls, std::vector<std::string>{"Resize 300x240"});
    // The site was declared after the control and is destroyed before it, so the control must let
    // go of it first.
    rec->attach(nullptr);
}

TEST(UserControlSize, WithoutASiteTheControlKeepsItsOwnSize) {
    test::WithFakeServices services;
    Recorder rec;
    // With no extender to pass the size to, the control and its surface hold it alone. The
    // repeated call still counts as no change and sends no second Resize.
    rec.set_size_twips(900, 450);
    rec.set_size_twips(900, 450);
    EXPECT_EQ(rec.calls, std::vector<std::string>{"Resize 900x450"});
    EXPECT_EQ(rec.surface().height(), 450);
}

TEST(UserControlDeliver, HostCallsByNameReachTheHandlersAndByReferenceArgumentsComeBack) {
    // An error of 0 means the call must succeed. An empty args_after means the arguments are not
    // compared afterwards, as for MouseUp, whose handler takes them by value.
    struct Case {
        const char* call;
        std::vector<Variant> args;
        std::vector<std::string> calls;
        std::vector<Variant> args_after;
        int error;
    };
    const Case cases[] = {
        {"click", {}, {"Click"}, {}, 0},
        {"KeyPress",
         {Variant(std::int16_t('q'))},
         {"KeyPress 113"},
         {Variant(std::int16_t('Q'))},
         0},
        {"KEYDOWN",
         {Variant(std::int16_t(37)), Variant(std::int16_t(1))},
         {"KeyDown 37 1"},
         {Variant(std::int16_t(0)), Variant(std::int16_t(1))},
         0},
        {"MouseUp",
         {Variant(std::int16_t(1)), Variant(std::int16_t(0)), Variant(150.0f), Variant("30")},
         {"MouseUp 1 0 150 30"},
         {},
         0},
        {"Show", {}, {"Show"}, {}, 0},
        {"Explode", {}, {}, {}, err::InvalidCall},
        {"Click", {Variant(1)}, {}, {}, 450},
        {"MouseUp", {Variant(1)}, {}, {}, 450},
        {"KeyPress", {Variant("x")}, {}, {}, err::TypeMismatch},
    };
    // A fresh control for each case keeps the logs apart. The arguments are copied because deliver
    // writes the by-reference ones back into them. In the failing cases the log must stay empty:
    // the number and types of the arguments are checked before a handler runs.
    for (const auto& c : cases) {
        Recorder rec;
        std::vector<Variant> args = c.args;
        const auto e = error_of([&] { rec.deliver(c.call, args); });
        EXPECT_EQ(e ? e->number() : 0, c.error) << c.call;
        EXPECT_EQ(rec.calls, c.calls) << c.call;
        if (!c.args_after.empty()) {
            EXPECT_EQ(args, c.args_after) << c.call;
        }
    }
}

TEST(HostForm, ControlEventsAndPropertyChangesReachTheFormsObservers) {
    test::WithFakeServices services;
    auto form = std::make_shared<HostForm>("Form1");
    CountingFormObserver observer;
    form->add_observer(&observer);
    auto rec = std::make_shared<Recorder>();
    form->add_control(rec, "Test.Recorder", "Rec1", {0, 0, 100, 100, ""});

    EXPECT_EQ(rec->fire_changed(21), 42);  // the observer doubled the by-reference value
    rec->tell_changed("Max");
    EXPECT_EQ(observer.heard,
              (std::vector<std::string>{"event Rec1.Changed(21)", "changed Rec1.Max"}));

    PropertyBag bag;
    // The value must differ from the default of 100. Otherwise it would not be stored, and the
    // read below would return 100 whether or not save_control had done anything.
    rec->max = 250;
    form->save_control(*form->control("Rec1"), bag);
    EXPECT_EQ(bag.read("Max", Variant(std::int32_t(100))), Variant(std::int32_t(250)));
}

// Whoever holds a control hears that it got the focus, after the control's own handler: the form
// for a placed control, the containing control for a constituent one; a control held by nobody
// only runs its own handler.
TEST(UserControlDeliver, GotFocusIsRaisedByTheExtenderToTheControlsHolder) {
    test::WithFakeServices services;
    auto form = std::make_shared<HostForm>("Form1");
    CountingFormObserver observer;
    form->add_observer(&observer);
    auto outer = std::make_shared<Recorder>();
    form->add_control(outer, "Test.Recorder", "Outer", {0, 0, 1000, 1000, ""});
    auto inner = std::make_shared<Recorder>();
    // The slot is element 2 of the name Inner, which is why its display name in the log below is
    // "Inner(2)".
    Element& slot =
        outer->surface().add_child(std::make_shared<Element>(ElementKind::Control, "Inner", 2));
    host_constituent(slot, inner, "Test.Recorder");
    Recorder alone;
    outer->calls.clear();
    inner->calls.clear();

    // Each notice goes up one level only. Outer's focus reaches the form's observer, while inner's
    // stops at outer, which logs it as an element event, and the form hears nothing of it.
    outer->deliver("GotFocus", {});
    inner->deliver("gotfocus", {});
    alone.deliver("GotFocus", {});
    EXPECT_EQ(outer->calls, (std::vector<std::string>{"GotFocus", "element Inner(2).GotFocus"}));
    EXPECT_EQ(inner->calls, std::vector<std::string>{"GotFocus"});
    EXPECT_EQ(observer.heard, std::vector<std::string>{"element Outer.GotFocus"});
    EXPECT_EQ(alone.calls, std::vector<std::string>{"GotFocus"});
    EXPECT_TRUE(is_extender_event("GOTFOCUS"));
    EXPECT_FALSE(is_extender_event("Click"));
}

TEST(HostForm, AControlThatOutlivesItsFormNoLongerReachesIt) {
    test::WithFakeServices services;
    // Declared outside the block, so the control is still held when the form is destroyed at its
    // end.
    auto rec = std::make_shared<Recorder>();
    {
        auto form = std::make_shared<HostForm>("Form1");
        CountingFormObserver observer;
        form->add_observer(&observer);
        form->add_control(rec, "Test.Recorder", "Rec1", {0, 0, 100, 100, ""});
        form->remove_observer(&observer);
    }
    // Destroying the form has to cut the control's links to site and host, or they would point at
    // freed objects. With no handler left, 5 comes back undoubled. The last line passes simply by
    // running without a host.
    EXPECT_EQ(rec->site(), nullptr);
    EXPECT_EQ(rec->surface().host(), nullptr);
    EXPECT_FALSE(rec->has_event_handlers());
    EXPECT_EQ(rec->fire_changed(5), 5);
    rec->surface().set_caption("still drawable");
}

TEST(PropertyBag, ReadsTheDefaultWhenAbsentAndInTheDefaultsType) {
    PropertyBag bag;
    bag.write("Max", Variant("250"));
    bag.write("Flag", Variant(std::int16_t(-1)));
    bag.write("Size", Variant(2.5));
    struct Case {
        const char* key;
        Variant default_value;
        Variant expected;
    };
    // The type of the default decides the type of the result. The stored Integer -1 reads as True
    // against a Boolean default and as "-1" against a text, and 2.5 becomes 2 against an Integer.
    const Case cases[] = {
        {"Absent", Variant(std::int16_t(7)), Variant(std::int16_t(7))},
        {"Absent", Variant("none"), Variant("none")},
        {"MAX", Variant(std::int16_t(100)), Variant(std::int16_t(250))},
        {"max", Variant(std::int32_t(100)), Variant(std::int32_t(250))},
        {"Max", Variant(), Variant("250")},  // no default: as stored
        {"flag", Variant(False), Variant(True)},
        {"Flag", Variant(""), Variant("-1")},
        {"Size", Variant(std::int16_t(0)), Variant(std::int16_t(2))},  // ties to even
        {"size", Variant("0"), Variant("2.5")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bag.read(c.key, c.default_value), c.expected)
            << c.key << " read as " << var_type_name(c.default_value.type());
    bag.write("Caption", Variant("abc"));
    // The default stands in only for a key that is absent. A stored value that does not convert
    // raises an error and is not quietly replaced by 0.
    const auto e = error_of([&] { bag.read("caption", Variant(std::int32_t(0))); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), err::TypeMismatch);
}

TEST(PropertyBag, AValueEqualToItsDefaultIsNotStoredAndRemovesAnOlderOne) {
    struct Case {
        Variant value;
        Variant default_value;
        bool stored;
    };
    const Case cases[] = {
        {Variant(std::int32_t(100)), Variant(std::int32_t(100)), false},
        {Variant(std::int16_t(100)), Variant(std::int32_t(100)), false},  // equal whatever the type
        {Variant(100.0), Variant(std::int16_t(100)), false},
        {Variant(True), Variant(std::int16_t(-1)), false},
        {Variant(""), Variant(""), false},
        {Variant(std::int32_t(101)), Variant(std::int32_t(100)), true},
        {Variant("100"), Variant(std::int32_t(100)), true},  // a text is not its number
        {Variant("a"), Variant("A"), true},
        {Variant(), Variant(), true},  // no default: always stored
    };
    for (const auto& c : cases) {
        PropertyBag bag;
        // An older value is stored first, so the cases that must not be stored also have to remove
        // it. The second write spells the key differently, which must reach the same entry and not
        // add another: the size is 1 or 0, never 2.
        bag.write("Max", Variant(std::int32_t(5)));
        bag.write("mAX", c.value, c.default_value);
        EXPECT_EQ(bag.contains("MAX"), c.stored)
            << variant_literal(c.value) << " with default " << variant_literal(c.default_value);
        EXPECT_EQ(bag.entries().size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(bag.entries().begin()->first, "mAX");  // the key as last written
            EXPECT_EQ(bag.read("max", Variant()), c.value);
        } else {
            // Nothing is left under the key, so the read falls back to the default. This is what
            // makes leaving out an equal value harmless.
            EXPECT_EQ(bag.read("Max", c.default_value), c.default_value);
        }
    }
}

}  // namespace
}  // namespace lustrin
