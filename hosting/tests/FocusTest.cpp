// The keyboard's focus on a host form: places in the tab order, the stops that Tab visits, what
// the elements and controls hear as the focus moves, the keys that the host takes for itself
// (Tab, Ctrl+Tab, Enter, Escape, Space, access keys) and the keys that reach the focus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosting/Dispatch.h"
#include "hosting/FocusOrder.h"
#include "hosting/FormFile.h"
#include "hosting/FormKeyboard.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Layout.h"
#include "hosting/UserControl.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::error_number_of;

// Every line of it goes to one log, so that the order of what the form and its controls hear
// shows.
using Log = std::vector<std::string>;

// A control that logs the focus and keys it hears and the events of its elements; with
// `pages` it shows that many pages and steps through them as a tab container does.
class Probe : public UserControl {
public:
    // The log is held by reference, so it must outlive the probe. Probes on the same log
    // interleave their lines, and the tests compare that order.
    Probe(Log& log, std::string name, int pages = 0)
        : pages(pages), m_log(log), m_name(std::move(name)) {}
    // One table serves all probes, built on first use with no members added to it. Both type_info
    // and invoke go through it.
    static const Dispatch<Probe>& table() {
        static const Dispatch<Probe> t = Dispatch<Probe>("_Probe", "__Probe");
        return t;
    }
    const TypeInfo& type_info() const override { return table().type_info(); }
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;

    void on_got_focus() override { m_log.push_back(m_name + " GotFocus"); }
    void on_lost_focus() override { m_log.push_back(m_name + " LostFocus"); }
    // Code and shift arrive by reference, so a handler could change them. The probe only logs them
    // and leaves both as they came.
    void on_key_down(std::int16_t& code, std::int16_t& shift) override {
        m_log.push_back(m_name + " KeyDown " + std::to_string(code) + " " + std::to_string(shift));
    }
    void on_key_press(std::int16_t& ascii) override {
        m_log.push_back(m_name + " KeyPress " + std::to_string(ascii));
    }
    void on_key_up(std::int16_t& code, std::int16_t&) override {
        m_log.push_back(m_name + " KeyUp " + std::to_string(code));
    }
    // The name comes from display_name, which puts an index in parentheses, so element 2 of the
    // array "Tab" in "tabs" gives "tabs hears Tab(2).GotFocus".
    void element_event(Element& element, std::string_view event, std::span<Variant>) override {
        m_log.push_back(m_name + " hears " + element.display_name() + "." + std::string(event));
    }
    // False means there is no page to step, and the caller may look for another control. A probe
    // without pages logs nothing here, so CtrlTabStepsThePagesOfTheControlAroundTheFocus can host
    // one inside a paged probe and see the outer one step.
    bool step_page(int delta) override {
        if (pages == 0) return false;
        // Pages count from 1, so the sum works on page - 1 and adds 1 back. The second "+ pages"
        // is there because % keeps the sign of a negative number: from page 1 of 3 with delta -1,
        // -1 % 3 is -1, plus 3 is 2, giving page 3.
        page = ((page - 1 + delta) % pages + pages) % pages + 1;
        m_log.push_back(m_name + " page " + std::to_string(page));
        return true;
    }

    // The element goes on the probe's own surface, not on the form, so its path reads
    // "tabs.Tab(1)" and its events come to element_event above. The tree keeps the element; the
    // caller gets a reference.
    Element& add(ElementKind kind, const std::string& name, int index = -1) {
        return surface().add_child(std::make_shared<Element>(kind, name, index));
    }

    // Zero means that the probe is no page container, and step_page then refuses.
    int pages;
    int page = 1;

private:
    Log& m_log;
    std::string m_name;
};

// Writes what the form's observers hear to the same log as the probes, so one list shows the order
// across form and controls. With upper_case set it also changes typed keys, as a form's KeyPress
// handler may.
class FormLog : public FormObserver {
public:
    explicit FormLog(Log& log) : m_log(log) {}
    void element_event(HostForm&, Element& element, std::string_view event,
                       std::span<Variant> args) override {
        m_log.push_back("form hears " + element.display_name() + "." + std::string(event));
        // Events other than KeyPress may come without arguments, and args[0] is read only after
        // the check that there is one.
        if (event == "KeyPress" && upper_case && !args.empty()) {
            const std::int16_t a = args[0].to_integer();
            // Writing to args[0] is how the handler hands back another character. Lower and upper
            // case letters lie 32 apart, so 98 ('b') becomes 66 ('B'); characters outside a to z
            // pass unchanged.
            if (a >= 'a' && a <= 'z') args[0] = Variant(std::int16_t(a - 32));
        }
    }
    // Either end may be null, when nothing had the focus or nothing gets it, and is then written
    // as "-".
    void focus_changed(HostForm&, Element* from, Element* to) override {
        m_log.push_back("focus " + (from ? focus_path(*from) : "-") + " > " +
                        (to ? focus_path(*to) : "-"));
    }
    bool upper_case = false;

private:
    Log& m_log;
};

// A form with a log on it. Tests build the tree with add and place, call take to drop what came
// before, act, and compare the next take with the whole expected list.
class Focus : public ::testing::Test {
protected:
    Focus() { form->add_observer(&observer); }
    // The form holds the observer by address, so it is taken off here, before the members are
    // destroyed.
    ~Focus() override { form->remove_observer(&observer); }

    // A null container puts the element on the form itself. All elements get the same rectangle,
    // so a test that depends on position moves them afterwards.
    Element& add(ElementKind kind, const std::string& name, Element* in = nullptr) {
        return form->add_element(kind, name, {0, 0, 600, 300, "", in});
    }
    // Returns the probe, not the element that carries it. Settings of the carrying element, such
    // as its tab stop, are reached through form->control(name); settings of what is inside go
    // through the probe's surface().
    std::shared_ptr<Probe> place(const std::string& name, int pages = 0, Element* in = nullptr) {
        auto probe = std::make_shared<Probe>(log, name, pages);
        form->add_control(probe, "Test.Probe", name, {0, 0, 1200, 600, "", in});
        return probe;
    }
    std::vector<std::string> stops() {
        std::vector<std::string> out;
        for (Element* e : focus_stops(form->client())) out.push_back(focus_path(*e));
        return out;
    }
    std::string focused() const { return form->focus() ? focus_path(*form->focus()) : "-"; }
    // Hands over the lines so far and leaves the log empty, so that the next comparison starts
    // from here.
    Log take() { return std::exchange(log, {}); }

    test::WithFakeServices services;
    // Declared before observer and form, since both the observer and the probes on the form keep a
    // reference to it. Members are destroyed in reverse order, so the log goes after them.
    Log log;
    FormLog observer{log};
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Form1");
};

TEST(TabIndex, NewChildrenComeLastAndAMoveRenumbersTheSiblings) {
    Element root(ElementKind::Form, "f");
    // Plain pointers, since the tree owns the children. After remove_child, kids[2] must not be
    // used again.
    std::vector<Element*> kids;
    for (const char* name : {"a", "b", "c", "d"})
        kids.push_back(&root.add_child(std::make_shared<Element>(ElementKind::TextBox, name)));
    // The digits stand in the order of creation, not in tab order: "1230" says that a is at 1, b
    // at 2, c at 3 and d at 0.
    const auto places = [&] {
        std::string s;
        for (Element* k : kids) s += std::to_string(k->tab_index());
        return s;
    };
    EXPECT_EQ(places(), "0123");
    // d goes from 3 to 0, and the three before it each move up by one.
    kids[3]->set_tab_index(0);
    EXPECT_EQ(places(), "1230");
    kids[0]->set_tab_index(300);  // past the end: the last place
    EXPECT_EQ(places(), "3120");
    // The property takes the same path as the setter: c goes from 2 to 1 and b gives way to 2. A
    // negative place, unlike one past the end, is an error and not brought into range.
    kids[2]->let("TabIndex", Variant(std::int16_t(1)));
    EXPECT_EQ(places(), "3210");
    EXPECT_EQ(error_number_of([&] { kids[1]->set_tab_index(-1); }), err::InvalidPropertyValue);
    // A child that leaves closes up the places after its own.
    root.remove_child(*kids[2]);
    EXPECT_EQ(kids[0]->tab_index(), 2);
    EXPECT_EQ(kids[1]->tab_index(), 1);
    EXPECT_EQ(kids[3]->tab_index(), 0);
    EXPECT_EQ(root.add_child(std::make_shared<Element>(ElementKind::Label, "e")).tab_index(), 3);
}

TEST(TabIndex, TabStopIsTrueForTheKindsThatTakeTheFocus) {
    // A Control counts as a stop here although it hosts nothing yet; whether Tab really visits it
    // depends also on what it holds, as the Focus tests show.
    const std::pair<ElementKind, bool> kinds[] = {
        {ElementKind::TextBox, true},    {ElementKind::ComboBox, true},
        {ElementKind::ScrollBar, true},  {ElementKind::Button, true},
        {ElementKind::PictureBox, true}, {ElementKind::Control, true},
        {ElementKind::Image, false},     {ElementKind::Label, false},
        {ElementKind::Frame, false},     {ElementKind::Shape, false},
    };
    for (const auto& [kind, stop] : kinds) {
        Element e(kind, "x");
        EXPECT_EQ(e.tab_stop(), stop) << element_kind_name(kind);
        EXPECT_EQ(e.get("TabStop"), Variant(stop)) << element_kind_name(kind);
    }
}

TEST(TabIndex, ALayoutGivesPlacesStopsAndTheKeysSettings) {
    test::WithFakeServices services;
    Element root(ElementKind::Surface, "UserControl");
    // Two children name a place and two do not. Close takes 0 and Ok takes 2, and the others fill
    // the gaps in the order written: No gets 1 and Key gets 3.
    build_layout(root, R"({
        "surface": { "can_get_focus": false },
        "children": [
          { "kind": "Button", "name": "Ok", "default": true, "tab_index": 2 },
          { "kind": "Button", "name": "No", "cancel": true, "tab_stop": false },
          { "kind": "Image", "name": "Close", "tab_stop": true, "tab_index": 0 },
          { "kind": "TextBox", "name": "Key", "password_char": "●·" } ] })",
                 "test");
    EXPECT_FALSE(root.can_get_focus());
    EXPECT_EQ(root.find("Close")->tab_index(), 0);
    EXPECT_EQ(root.find("No")->tab_index(), 1);
    EXPECT_EQ(root.find("Ok")->tab_index(), 2);
    EXPECT_EQ(root.find("Key")->tab_index(), 3);
    EXPECT_TRUE(root.find("Close")->tab_stop());
    EXPECT_FALSE(root.find("No")->tab_stop());
    EXPECT_TRUE(root.find("Ok")->is_default());
    EXPECT_TRUE(root.find("No")->is_cancel());
    // Two characters were given and the first is kept. It is a whole character, not a byte: "●"
    // takes three bytes in UTF-8.
    EXPECT_EQ(root.find("Key")->password_char(), "●");
    EXPECT_EQ(root.find("Key")->get("PasswordChar"), Variant("●"));
}

TEST(TabIndex, OneButtonOfATreeIsItsDefaultAndOneItsCancel) {
    Element root(ElementKind::Form, "f");
    // One button sits on the root and the other in a frame, so the test shows that the rule spans
    // the tree and not just one container.
    Element& frame = root.add_child(std::make_shared<Element>(ElementKind::Frame, "fra"));
    Element& a = root.add_child(std::make_shared<Element>(ElementKind::Button, "a"));
    Element& b = frame.add_child(std::make_shared<Element>(ElementKind::Button, "b"));
    a.let("Default", Variant(true));
    a.let("Cancel", Variant(true));
    // Making b the default takes that from a but leaves a as the cancel button, because the two
    // marks are kept apart.
    b.let("Default", Variant(true));
    EXPECT_FALSE(a.is_default());
    EXPECT_TRUE(b.is_default());
    EXPECT_TRUE(a.is_cancel());
    b.set_cancel(true);
    EXPECT_FALSE(a.is_cancel());
}

TEST(TabIndex, FormFilesPlaceAsWrittenAndSaveWhatDiffersFromANewControl) {
    test::WithFakeServices services;
    // The places run against the order of the file: a is written first and stands last.
    const auto doc = form_file::parse(R"({
        "form": { "name": "F" },
        "controls": [
          { "kind": "TextBox", "name": "a", "left": 0, "top": 0, "width": 10, "height": 10,
            "settings": { "TabIndex": 2 } },
          { "kind": "TextBox", "name": "b", "left": 0, "top": 0, "width": 10, "height": 10,
            "settings": { "TabIndex": 0, "PasswordChar": "*" } },
          { "kind": "Button", "name": "c", "left": 0, "top": 0, "width": 10, "height": 10,
            "settings": { "TabIndex": 1, "Default": true } } ] })",
                                      "f.json");
    auto form = form_file::build(doc);
    EXPECT_EQ(form->control("a")->tab_index(), 2);
    EXPECT_EQ(form->control("b")->tab_index(), 0);
    EXPECT_EQ(form->control("c")->tab_index(), 1);
    EXPECT_TRUE(form->control("c")->is_default());
    EXPECT_EQ(form->control("b")->password_char(), "*");

    // Set by code, not by the file: saved all the same, and loaded back as they were.
    Element& d = form->add_element(ElementKind::Button, "d", {0, 0, 10, 10, ""});
    // d was last at 3. Moving it to 0 shifts the others to b 1, c 2 and a 3, and these are the
    // places that the saved text must bring back.
    d.set_tab_index(0);
    d.set_cancel(true);
    d.set_tab_stop(false);
    const std::string text = form_file::text(form_file::capture(*form));
    EXPECT_NE(text.find("\"Cancel\": true"), std::string::npos) << text;
    EXPECT_NE(text.find("\"TabStop\": false"), std::string::npos) << text;
    // The whole round trip, from the live form to text and back to a second form. Places are
    // compared with those of the first form, so a control lost or reordered on the way shows.
    auto again = form_file::build(form_file::parse(text, "again.json"));
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(again->control(name)->tab_index(), form->control(name)->tab_index()) << name;
    EXPECT_TRUE(again->control("d")->is_cancel());
    EXPECT_FALSE(again->control("d")->tab_stop());
    // A form in placing order writes no places.
    auto plain = std::make_shared<HostForm>("P");
    // x and y stand at 0 and 1, the places that a load gives them anyway, so there is nothing to
    // write.
    plain->add_element(ElementKind::TextBox, "x", {0, 0, 10, 10, ""});
    plain->add_element(ElementKind::TextBox, "y", {0, 0, 10, 10, ""});
    EXPECT_EQ(form_file::text(form_file::capture(*plain)).find("TabIndex"), std::string::npos);
}

// Containers are visited where they stand in their container's order, with what they hold right
// after them; what is hidden, disabled, no stop or inside a control that is none is passed by.
TEST_F(Focus, TabVisitsTheStopsInTabOrderIntoContainersAndControls) {
    Element& name = add(ElementKind::TextBox, "txtName");
    Element& frame = add(ElementKind::Frame, "fraPage");
    add(ElementKind::Label, "lblCity", &frame);
    add(ElementKind::TextBox, "txtCity", &frame);
    add(ElementKind::Button, "cmdOff", &frame).set_enabled(false);
    Element& box = add(ElementKind::PictureBox, "picBox");
    // No stop on a picture box drops the box alone: cboIn inside it is still visited. Compare
    // "skipped" below, a control, whose inner text box goes with it.
    box.set_tab_stop(false);
    add(ElementKind::ComboBox, "cboIn", &box);
    add(ElementKind::TextBox, "txtHidden").set_visible(false);
    auto tabs = place("tabs");
    for (int i = 1; i <= 2; ++i) {
        Element& slot = tabs->add(ElementKind::Control, "Tab", i);
        // Each Tab element carries a control of its own. As tabs holds stops, Tab visits these and
        // not tabs itself, while the empty "header" is a stop in its own right.
        host_constituent(slot, std::make_shared<Probe>(log, "tab" + std::to_string(i)), "T.Probe");
    }
    tabs->add(ElementKind::PictureBox, "Panel").set_tab_stop(false);
    auto frame_control = place("marco");
    frame_control->surface().set_can_get_focus(false);
    frame_control->add(ElementKind::Image, "Close").set_tab_stop(true);
    frame_control->add(ElementKind::Image, "Toggle").set_tab_stop(true);
    // Places count within one container, so this puts Toggle before Close inside marco and leaves
    // the form's own order alone.
    frame_control->surface().find("Toggle")->set_tab_index(0);
    auto bar = place("bar");
    // With nothing inside and a surface that refuses the focus, bar has no stop to offer and is
    // missing from the list.
    bar->surface().set_can_get_focus(false);
    auto header = place("header");
    auto skipped = place("skipped");
    skipped->add(ElementKind::TextBox, "inner");
    form->control("skipped")->set_tab_stop(false);
    // txtName goes from 0 to 3, so fraPage, picBox and txtHidden move down to 0, 1 and 2. That is
    // why txtCity and cboIn come before txtName.
    name.set_tab_index(3);

    EXPECT_EQ(stops(),
              (std::vector<std::string>{"txtCity", "cboIn", "txtName", "tabs.Tab(1)", "tabs.Tab(2)",
                                        "marco.Toggle", "marco.Close", "header"}));
    take();
    std::vector<std::string> visited;
    // There are eight stops and nothing has the focus at first, so the first move lands on the
    // first stop and the ninth comes round to it again.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(form->move_focus(true));
        visited.push_back(focused());
    }
    EXPECT_EQ(visited.back(), "txtCity");  // round to the first
    EXPECT_EQ(visited[5], "marco.Toggle");
    // Going back from the first stop wraps as well, to the last.
    ASSERT_TRUE(form->move_focus(false));
    EXPECT_EQ(focused(), "header");
    // Design mode has no stops.
    form->set_user_mode(false);
    EXPECT_FALSE(form->move_focus(true));
    EXPECT_FALSE(form->set_focus(name));
}

// What the focus leaves hears LostFocus, then what it enters GotFocus, innermost first: a
// control whose element keeps the focus hears nothing.
TEST_F(Focus, LeavingAndEnteringAreHeardInnermostFirst) {
    Element& name = add(ElementKind::TextBox, "txtName");
    auto tabs = place("tabs");
    std::vector<std::shared_ptr<Probe>> headers;
    for (int i = 1; i <= 2; ++i) {
        headers.push_back(std::make_shared<Probe>(log, "tab" + std::to_string(i)));
        host_constituent(tabs->add(ElementKind::Control, "Tab", i), headers.back(), "T.Probe");
    }
    Element& tab2 = *tabs->surface().find("Tab", 2);
    take();

    ASSERT_TRUE(form->set_focus(name));
    ASSERT_TRUE(form->set_focus(tab2));
    // The observers learn of the move before any LostFocus or GotFocus. Entering then goes
    // outwards: the control in Tab(2), tabs as the holder of that element, tabs itself, and last
    // the form.
    EXPECT_EQ(take(),
              (Log{"focus - > txtName", "form hears txtName.GotFocus",
                   "focus txtName > tabs.Tab(2)", "form hears txtName.LostFocus", "tab2 GotFocus",
                   "tabs hears Tab(2).GotFocus", "tabs GotFocus", "form hears tabs.GotFocus"}));
    // ActiveControl is the control on the form that contains the focus, here tabs, and not the
    // inner Tab(2).
    EXPECT_EQ(form->get("ActiveControl").to_object().get(), form->control("tabs"));
    form->move_focus(false);
    EXPECT_EQ(take(),
              (Log{"focus tabs.Tab(2) > tabs.Tab(1)", "tab2 LostFocus",
                   "tabs hears Tab(2).LostFocus", "tab1 GotFocus", "tabs hears Tab(1).GotFocus"}));
    // SetFocus of an element asks the form, through the control that holds it.
    name.call("SetFocus");
    EXPECT_EQ(focused(), "txtName");
    EXPECT_EQ(form->get("ActiveControl").to_object().get(), &name);
    // Hiding alone does not move the focus. Asking for it on the hidden box is an error, and the
    // move waits for keep_focus.
    name.set_visible(false);
    EXPECT_EQ(error_number_of([&] { name.call("SetFocus"); }), err::InvalidCall);
    // What has the focus and hides gives it up at the next key, to the stop after its place.
    form->keep_focus();
    EXPECT_EQ(focused(), "tabs.Tab(1)");
}

// TabStop false keeps a text box out of Tab's way, not out of the focus; a picture box or image
// takes the focus only as a stop.
TEST_F(Focus, WhatTabPassesByMayStillTakeTheFocus) {
    add(ElementKind::TextBox, "a");
    Element& b = add(ElementKind::TextBox, "b");
    Element& box = add(ElementKind::PictureBox, "box");
    b.set_tab_stop(false);
    box.set_tab_stop(false);
    EXPECT_EQ(stops(), std::vector<std::string>{"a"});
    b.call("SetFocus");
    EXPECT_EQ(focused(), "b");
    EXPECT_EQ(focus_holding(b), &b);
    // For a picture box, being no stop also means that it cannot hold the focus, so set_focus on
    // it returns false without an error.
    EXPECT_EQ(focus_holding(box), nullptr);
    EXPECT_FALSE(form->set_focus(box));
    // b is no stop but can hold the focus, so keep_focus leaves it there. The next Tab goes on
    // from b's place, passes box and wraps to a.
    form->keep_focus();
    EXPECT_EQ(focused(), "b");
    form->move_focus(true);
    EXPECT_EQ(focused(), "a");
}

// A handler that moves the focus ends the notices of the move that it heard.
TEST_F(Focus, AHandlerThatMovesTheFocusEndsTheMoveItHeard) {
    Element& a = add(ElementKind::TextBox, "a");
    Element& b = add(ElementKind::TextBox, "b");
    auto c = place("c");
    ASSERT_TRUE(form->set_focus(a));
    struct Redirect : FormObserver {
        Element* to = nullptr;
        HostForm* form = nullptr;
        void element_event(HostForm&, Element& e, std::string_view event,
                           std::span<Variant>) override {
            // The target is cleared before the call, since set_focus may raise LostFocus again
            // inside this handler, and a target still set would redirect once more.
            if (event == "LostFocus" && to) form->set_focus(*std::exchange(to, nullptr));
        }
    } redirect;
    redirect.to = &b;
    redirect.form = form.get();
    form->add_observer(&redirect);
    take();
    form->set_focus(*form->control("c"));
    // The observer is a local object, so it comes off the form before it goes out of scope.
    form->remove_observer(&redirect);
    EXPECT_EQ(focused(), "b");
    // The focus is already on c when a hears LostFocus, hence "c > b". As c was never told that it
    // got the focus, it hears neither GotFocus nor LostFocus, and the outer move sends nothing
    // more.
    EXPECT_EQ(take(), (Log{"focus a > c", "form hears a.LostFocus", "focus c > b",
                           "form hears b.GotFocus"}));
}

TEST_F(Focus, EnterEscapeAndSpacePressTheButtonsThatTheyStandFor) {
    Element& name = add(ElementKind::TextBox, "txtName");
    Element& ok = add(ElementKind::Button, "cmdOk");
    Element& no = add(ElementKind::Button, "cmdNo");
    auto marco = place("marco");
    // marco itself refuses the focus, but the image inside it, made a stop, can take it and be
    // pressed with Space.
    marco->surface().set_can_get_focus(false);
    Element& close = marco->add(ElementKind::Image, "Close");
    close.set_tab_stop(true);
    form->set_focus(name);
    take();
    // No default or cancel button: Enter and Escape go on to the text box.
    EXPECT_FALSE(keyboard::host_key(*form, keyboard::KeyEnter, 0));
    EXPECT_FALSE(keyboard::host_key(*form, keyboard::KeyEscape, 0));
    ok.set_default(true);
    no.set_cancel(true);
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeyEnter, 0));
    // Shift does not keep Escape from the cancel button, while Ctrl turns Enter into a key that
    // the host leaves alone.
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeyEscape, keyboard::ShiftKey));
    EXPECT_FALSE(keyboard::host_key(*form, keyboard::KeyEnter, keyboard::CtrlKey));
    // The buttons are clicked without taking the focus: no focus line is logged and txtName still
    // has it.
    EXPECT_EQ(take(), (Log{"form hears cmdOk.Click", "form hears cmdNo.Click"}));
    EXPECT_EQ(focused(), "txtName");
    // A hidden default button is none; the button with the focus takes Enter and Space itself.
    ok.set_visible(false);
    EXPECT_FALSE(keyboard::host_key(*form, keyboard::KeyEnter, 0));
    form->set_focus(no);
    take();
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeyEnter, 0));
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeySpace, 0));
    form->set_focus(close);
    take();
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeySpace, 0));
    // The click of an element inside a control is heard by that control and not by the form.
    EXPECT_EQ(take(), (Log{"marco hears Close.Click"}));
    // Space elsewhere is the focus's own key.
    form->set_focus(name);
    EXPECT_FALSE(keyboard::host_key(*form, keyboard::KeySpace, 0));
}

TEST_F(Focus, AltWithAnAccessKeyPressesItsButtonOrFocusesWhatFollowsItsLabel) {
    Element& user_label = add(ElementKind::Label, "lblUser");
    user_label.set_caption("&Usuario");
    add(ElementKind::TextBox, "txtUser");
    add(ElementKind::Label, "lblKey").set_caption("C&lave");
    Element& key = add(ElementKind::TextBox, "txtKey");
    add(ElementKind::Button, "cmdGo").set_caption("&Entrar");
    add(ElementKind::Button, "cmdAnd").set_caption("Uno && otro");
    form->set_focus(key);
    take();
    EXPECT_TRUE(keyboard::host_key(*form, 'E', keyboard::AltKey));
    EXPECT_EQ(focused(), "cmdGo");
    // The button takes the focus before its Click, so the text box that is left hears LostFocus
    // before the click handler runs.
    EXPECT_EQ(take(), (Log{"focus txtKey > cmdGo", "form hears txtKey.LostFocus",
                           "form hears cmdGo.GotFocus", "form hears cmdGo.Click"}));
    // A label cannot take the focus, so its key goes to what follows it in tab order, here
    // txtUser.
    EXPECT_TRUE(keyboard::host_key(*form, 'U', keyboard::AltKey));
    EXPECT_EQ(focused(), "txtUser");
    EXPECT_TRUE(keyboard::host_key(*form, 'L', keyboard::AltKey));
    EXPECT_EQ(focused(), "txtKey");
    // No caption marks O ("&&" is an ampersand); a disabled label's key is none.
    EXPECT_FALSE(keyboard::host_key(*form, 'O', keyboard::AltKey));
    user_label.set_enabled(false);
    EXPECT_FALSE(keyboard::host_key(*form, 'U', keyboard::AltKey));
}

// Ctrl+Tab steps the pages of the control that holds the focus, else of the smallest control
// around the control with the focus.
TEST_F(Focus, CtrlTabStepsThePagesOfTheControlAroundTheFocus) {
    auto outer = place("outer", 3);
    form->control("outer")->move(0, 0, 6000, 6000);
    auto tabs = place("tabs", 3);
    form->control("tabs")->move(100, 100, 3000, 3000);
    // The inner probe has no pages. With the focus on it, its step_page returns false and the step
    // falls to tabs around it.
    host_constituent(tabs->add(ElementKind::Control, "Tab", 1), std::make_shared<Probe>(log, "t"),
                     "T.Probe");
    // The box is placed on the form, not in tabs, and only lies over it. Its rectangle, 600 to
    // 1800 across and 900 to 1200 down, is inside both tabs and outer; tabs is the smaller, so it
    // steps.
    Element& page_box = add(ElementKind::TextBox, "txtOnPage");
    page_box.move(600, 900, 1200, 300);
    Element& away = add(ElementKind::TextBox, "txtAway");
    away.move(9000, 9000, 100, 100);
    form->set_focus(*tabs->surface().find("Tab", 1));
    take();
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeyTab, keyboard::CtrlKey));
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeyPageUp, keyboard::CtrlKey));
    EXPECT_TRUE(
        keyboard::host_key(*form, keyboard::KeyTab, keyboard::CtrlKey | keyboard::ShiftKey));
    // tabs starts on page 1: Ctrl+Tab goes to 2, Ctrl+PageUp back to 1, and Ctrl+Shift+Tab wraps
    // to 3. outer also has pages but stays silent.
    EXPECT_EQ(take(), (Log{"tabs page 2", "tabs page 1", "tabs page 3"}));
    form->set_focus(page_box);
    take();
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeyPageDown, keyboard::CtrlKey));
    // From page 3, where the keys above left it, a step forward wraps to 1.
    EXPECT_EQ(take(), (Log{"tabs page 1"}));
    // Nothing around it: Ctrl+Tab is still the host's, Ctrl+PageDown the focus's own key.
    form->set_focus(away);
    take();
    EXPECT_TRUE(keyboard::host_key(*form, keyboard::KeyTab, keyboard::CtrlKey));
    EXPECT_FALSE(keyboard::host_key(*form, keyboard::KeyPageDown, keyboard::CtrlKey));
    EXPECT_TRUE(take().empty());
}

TEST_F(Focus, KeysReachTheFocusAndATextBoxTakesWhatIsTyped) {
    Element& name = add(ElementKind::TextBox, "txtName");
    auto header = place("header");
    // Nothing has the focus: the first stop takes it.
    keyboard::press_key(*form, 'A', 0, "a");
    keyboard::release_key(*form, 'A', 0);
    EXPECT_EQ(take(), (Log{"focus - > txtName", "form hears txtName.GotFocus",
                           "form hears txtName.KeyDown", "form hears txtName.KeyPress",
                           "form hears txtName.Change", "form hears txtName.KeyUp"}));
    EXPECT_EQ(name.caption(), "a");
    observer.upper_case = true;
    // Each typed text passes through the observer first, so b and c arrive as B and C. The
    // backspace removes the whole "ñ", two bytes in UTF-8, and "aBC" is left.
    for (const char* typed : {"b", "ñ", "\b", "c"}) keyboard::press_key(*form, 0, 0, typed);
    EXPECT_EQ(name.caption(), "aBC");
    // Selects the B, so the next key replaces it instead of being inserted. The caret ends after
    // the new X, at 2.
    name.set_sel_start(1);
    name.set_sel_length(1);
    keyboard::press_key(*form, 0, 0, "x");
    EXPECT_EQ(name.caption(), "aXC");
    EXPECT_EQ(name.sel_start(), 2);
    // Tab is the host's: the control after it hears the keys, as host calls.
    EXPECT_TRUE(keyboard::press_key(*form, keyboard::KeyTab, 0, "\t"));
    take();
    // No text comes with this key, so the control hears KeyDown without KeyPress. For q it hears
    // both, and its KeyPress stays 113 although upper_case is on, since these calls go to the
    // control and not through the form's observers.
    keyboard::press_key(*form, 39, keyboard::ShiftKey, {});
    keyboard::press_key(*form, 'q', 0, "q");
    EXPECT_EQ(take(), (Log{"header KeyDown 39 1", "header KeyDown 113 0", "header KeyPress 113"}));
}

TEST(AccessKeys, TheCharacterAfterALoneAmpersandIsMarked) {
    struct Case {
        const char* caption;
        const char* shown;
        // Counts characters of the shown text, not bytes: in "Año 2" the 2 is at 4, though "ñ"
        // takes two bytes. -1 means that nothing is marked.
        int underline;
        // The upper case letter or digit to press with Alt, or 0 for none. A mark can be drawn
        // without a key: "&ñu" underlines position 0 and gives 0.
        std::int16_t key;
    } cases[] = {
        {"&Entrar", "Entrar", 0, 'E'},
        {"C&lave", "Clave", 1, 'L'},
        {"Uno && otro", "Uno & otro", -1, 0},
        {"&&&x", "&x", 1, 'X'},
        {"fin&", "fin&", -1, 0},
        {"&ñu", "ñu", 0, 0},
        {"Año &2", "Año 2", 4, '2'},
        {"&a &b", "a b", 0, 'A'},
        {"", "", -1, 0},
    };
    for (const Case& c : cases) {
        // Ampersands are read from the left, two together giving one in the text. So "&&&x" is a
        // literal "&" and then a marked x at 1, and in "&a &b" the first mark wins while the
        // second is just dropped from the text.
        const AccessKey k = access_key(c.caption);
        EXPECT_EQ(k.shown, c.shown) << c.caption;
        EXPECT_EQ(k.underline, c.underline) << c.caption;
        EXPECT_EQ(k.key, c.key) << c.caption;
    }
}

}  // namespace
}  // namespace lustrin
