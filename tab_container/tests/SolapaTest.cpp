#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "hosting/Dispatch.h"
#include "hosting/Element.h"
#include "hosting/ElementArray.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/PropertyBag.h"
#include "hosting/Registry.h"
#include "hosting/Resources.h"
#include "hosting/Services.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "tab_container/Tirrabel.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::error_number_of;
using test::thrown_error;

// The headless services, with a hook that runs inside each yield as the host's pending events
// would.
struct YieldingServices : test::FakeServices {
    // The number counts the yields of the services object, not those of one walk. A hook that
    // waits for yield 1 therefore needs a test in which nothing has yielded before its switch.
    std::function<void(int)> on_yield;  // told the yield's number, from 1
    // The base runs first, so the hook is given a count that includes the present yield. The hook
    // may start another switch, whose own yields come back in here before this one returns, so a
    // hook that switches tabs has to limit itself, for instance by the number.
    void yield() override {
        FakeServices::yield();
        if (on_yield) on_yield(yields);
    }
};

// A Solapa placed on a form as a host places it, 4800 x 2400 twips, with every event it raises
// recorded as "Click(2)".
struct PlacedContainer {
    // Declared first and so destroyed last: the observer and the lists the callbacks write to are
    // gone before this reference to the form is released.
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Form1");
    // Both raw pointers stay good only while the form keeps the control. The constructor's own
    // reference to the object ends with the constructor.
    Element* extender = nullptr;
    Object* solapa = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> changes;  // property-bag keys told changed

    // Holds a reference to the list in the same object, while the form holds the observer's
    // address and the event handler captures this. A placed container must therefore stay where it
    // was built and not be copied or moved.
    struct Changes : FormObserver {
        std::vector<std::string>& keys;
        explicit Changes(std::vector<std::string>& k) : keys(k) {}
        void control_property_changed(HostForm&, Element&, std::string_view key) override {
            keys.emplace_back(key);
        }
    } observer{changes};

    // Listening from before the host's first call, so that a restore's events are heard.
    explicit PlacedContainer(PropertyBag* bag = nullptr) {
        // Wider than the container's 4800 twips, so the controls that tests add at 5000 lie beside
        // it, still on the form.
        form->set_width(9000);
        form->add_observer(&observer);
        const ObjectRef made = create_object("SolapasLustrin.Solapa");
        solapa = made.get();
        // The first handler connected, so it notes an argument before a test's own handler,
        // connected later, can change it. An event without arguments would be noted with empty
        // parentheses.
        solapa->connect([this](Object&, const EventInfo& event, std::span<Variant> args) {
            events.push_back(event.name + "(" + (args.empty() ? "" : args[0].to_string()) + ")");
        });
        extender = &form->add_control(made, "SolapasLustrin.Solapa", "Solapa1",
                                      {0, 0, 4800, 2400, ""}, bag);
    }
    // The form is shared and may outlive this object, so it must forget the observer's address
    // here, before the observer is destroyed.
    ~PlacedContainer() { form->remove_observer(&observer); }
    UserControl& control() { return dynamic_cast<UserControl&>(*solapa); }
    // Throws for a missing name, so a wrong name ends the test with a message and not a null
    // dereference. Where absence is the thing tested, header_exists asks without throwing.
    Element& element(std::string_view name) {
        Element* e = control().surface().find_path(name);
        if (!e) throw std::runtime_error("no element " + std::string(name));
        return *e;
    }
    // Headers are the members of a control array on the container's surface, so tab 2 is found
    // under the name Pestana(2).
    Element& header(int i) { return element("Pestana(" + std::to_string(i) + ")"); }
    bool header_exists(int i) {
        return control().surface().find_path("Pestana(" + std::to_string(i) + ")") != nullptr;
    }
    // Whether a header looks active is read from the visibility of its FrameActiva, apart from the
    // container's own number. The two can differ, and some tests make them differ on purpose.
    bool header_active(int i) { return lustrin_child(header(i), "FrameActiva").visible(); }
    // A header is a user control itself: its parts lie on its own surface, one level below the
    // container's, and a path on the container's surface would not be the place to look. The name
    // must exist there.
    static Element& lustrin_child(Element& extender, std::string_view name) {
        auto& uc = dynamic_cast<UserControl&>(*extender.object());
        return *uc.surface().find_path(name);
    }
    // A header clicked: the host gives it the focus.
    void click(int i) { dynamic_cast<UserControl&>(*header(i).object()).deliver("GotFocus", {}); }
    // Delivers the key code and a shift state of 0 to header i. The tests use 37 for the left
    // arrow and 39 for the right. The header only receives the key; the move starts from the
    // active tab, whichever header that is.
    void key(int i, std::int16_t code) {
        std::vector<Variant> args{code, std::int16_t(0)};
        dynamic_cast<UserControl&>(*header(i).object()).deliver("KeyDown", args);
    }
    void name(const std::string& text, std::int16_t tab) {
        std::vector<Variant> args{Variant(text), Variant(tab)};
        solapa->call("NombreSolapa", args);
    }
    std::int16_t active() { return solapa->get("SolapaActiva").to_integer(); }
    // Empties the record as it returns it, so the next check sees only the events raised since.
    std::vector<std::string> take_events() { return std::exchange(events, {}); }
};

class SolapaTest : public ::testing::Test {
protected:
    // Declared before the guard that installs it, so the guard is destroyed first and the services
    // are still alive while it ends. A container local to a test body is gone before either.
    YieldingServices services;
    ScopedServices installed{services};
};

TEST_F(SolapaTest, ANewContainerHasOneActiveTabWithTheDefaultName) {
    PlacedContainer placed;
    Object& s = *placed.solapa;
    EXPECT_EQ(placed.active(), 1);
    EXPECT_EQ(s.get("Enabled"), Variant(True));
    EXPECT_EQ(placed.extender->get("Enabled"), Variant(True))
        << "the control's own, through its extender";
    EXPECT_EQ(s.get("VerPelicula"), Variant(False));
    // Two blanks, six letters, a blank, eight letters and two blanks make 19 characters, hence a
    // header of 19 * 90 + 270 = 1980 twips. Later tests start from that width.
    EXPECT_EQ(placed.header(1).get("LeyendaInt"), Variant("  Zandor Fellamir  "));
    EXPECT_TRUE(placed.header_active(1));
    // The header sized its own extender to its caption: 19 characters.
    EXPECT_EQ(placed.header(1).width(), 19 * 90 + 270);
    EXPECT_FALSE(placed.header_exists(2));
    EXPECT_TRUE(placed.events.empty()) << "creation raises nothing";
    EXPECT_TRUE(placed.changes.empty());
    // Enabled sent both panels back, then the background panel came to the front.
    EXPECT_EQ(placed.control().surface().stack(),
              (std::vector<std::string>{"Contenedor(1)", "SuperiorFrame", "Pestana(1)",
                                        "Contenedor(0)", "Recuadro"}));
    EXPECT_EQ(placed.element("Recuadro").border_width(), 2);
    EXPECT_EQ(services.beeps, 0);
}

TEST_F(SolapaTest, TypeInfoListsTheMembersInSlotOrderAndTheFourEvents) {
    PlacedContainer placed;
    const TypeInfo& info = placed.solapa->type_info();
    EXPECT_EQ(info.name(), "_Solapa");
    EXPECT_EQ(info.event_interface(), "__Solapa");
    std::vector<std::string> members;
    for (const MemberInfo& m : info.members()) members.push_back(m.name);
    EXPECT_EQ(members,
              (std::vector<std::string>{"PestanaVisible", "PestanaEsvisible", "VerPelicula",
                                        "PeliculaFondo", "SolapaActiva", "NombreSolapa", "Enabled",
                                        "Solapa", "NombreMarco", "colorfondo", "colorBorde"}));
    std::vector<std::string> events;
    for (const EventInfo& e : info.events())
        events.push_back(std::to_string(e.dispid) + " " + e.name + "/" +
                         std::to_string(e.params.size()));
    EXPECT_EQ(events, (std::vector<std::string>{"1 MostrarFrameSolapa/1", "2 OcultarFrameSolapa/1",
                                                "3 Click/1", "4 Inicializado/0"}));
    for (const EventInfo& e : info.events())
        for (const ParamInfo& p : e.params) {
            EXPECT_EQ(p.type, VarType::Integer);
            EXPECT_TRUE(p.by_ref);
        }
    EXPECT_TRUE(info.find("NombreSolapa")->params[0].by_ref);
    EXPECT_EQ(tirrabel::SolapaPropertyPages.size(), 1u);
    EXPECT_EQ(tirrabel::SolapaPropertyPages[0], "Propiedades");
    const PictureRef toolbox =
        services.decode_picture(resource(tirrabel::ResourceId, ToolboxBitmap));
    EXPECT_EQ(toolbox->px_width(), 16);
    EXPECT_EQ(toolbox->px_height(), 15);
}

// Without the header's library in the registry, the container cannot be made: the registry's
// error names the header's ProgID.
TEST_F(SolapaTest, WithoutTheHeaderLibraryCreatingTheContainerFailsNamingItsProgId) {
    const char* build_registry = std::getenv("LUSTRIN_REGISTRY");
    if (!build_registry) GTEST_SKIP() << "LUSTRIN_REGISTRY is not set";
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(build_registry));
    auto& classes = doc["classes"];
    // Erasing gives the iterator after the erased entry, so only the other branch steps on.
    // Advancing in both would skip the entry that follows the erased one.
    for (auto it = classes.begin(); it != classes.end();)
        it = (*it)["progid"] == "PestanasLustrin.Pestana" ? classes.erase(it) : it + 1;
    const auto path = std::filesystem::path(::testing::TempDir()) / "without_pestana.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // whole file is on disk before the creation below looks for it.
    std::ofstream(path) << doc.dump();
    // A copy of its own, because the pointer that getenv gave need not survive the setenv below.
    const std::string saved = build_registry;
    setenv("LUSTRIN_REGISTRY", path.c_str(), 1);
    // The error comes back as a value and does not leave the test, so the next line puts the
    // variable back and later tests find the full registry again.
    const HostError e = thrown_error([] { create_object("SolapasLustrin.Solapa"); });
    setenv("LUSTRIN_REGISTRY", saved.c_str(), 1);
    EXPECT_EQ(e.number(), err::CantCreateObject);
    EXPECT_NE(e.description().find("PestanasLustrin.Pestana"), std::string::npos)
        << e.description();
}

// Three tabs, named so that the row has its real widths.
struct ThreeTabs : PlacedContainer {
    // At 90 twips a character plus 270, the names of 7, 7 and 8 characters give headers 900, 900
    // and 990 wide, at 15, 920 and 1825. Both records are cleared at the end, so a test sees only
    // what it causes itself.
    ThreeTabs() {
        solapa->let("Solapa", std::int16_t(3));
        name("  Uno  ", 1);
        name("  Dos  ", 2);
        name("  Tres  ", 3);
        events.clear();
        changes.clear();
    }
};

TEST_F(SolapaTest, ASwitchRaisesClickHideAndShowThenSwapsTheLooksAndTheStacking) {
    ThreeTabs placed;
    placed.solapa->let("SolapaActiva", std::int16_t(2));
    placed.take_events();
    // Click and the hide event carry the tab being left, here 2, and the show event the tab being
    // entered, here 3. A host can thus hide the old controls before it shows the new ones.
    placed.solapa->let("SolapaActiva", std::int16_t(3));
    EXPECT_EQ(placed.take_events(), (std::vector<std::string>{"Click(2)", "OcultarFrameSolapa(2)",
                                                              "MostrarFrameSolapa(3)"}));
    EXPECT_EQ(placed.active(), 3);
    EXPECT_FALSE(placed.header_active(2));
    EXPECT_TRUE(placed.header_active(3));
    // The stack is listed from the front to the back. Recuadro comes last in it, so a header sent
    // to the back is the last but one.
    const auto stack = placed.control().surface().stack();
    EXPECT_EQ(stack.front(), "Contenedor(1)");
    EXPECT_EQ(stack[1], "Contenedor(0)");
    EXPECT_EQ(stack[2], "Pestana(3)") << "the entered header in front, under the panels";
    EXPECT_EQ(stack[stack.size() - 2], "Pestana(2)") << "the header left at the back";
    EXPECT_TRUE(placed.changes.empty()) << "the active tab is not a changed property";

    // The tab already active, and tabs out of range, change nothing and do not beep.
    for (const std::int16_t n :
         {std::int16_t(3), std::int16_t(0), std::int16_t(-1), std::int16_t(4)}) {
        placed.solapa->let("SolapaActiva", n);
        EXPECT_TRUE(placed.events.empty()) << n;
        EXPECT_EQ(placed.active(), 3);
    }
    EXPECT_EQ(services.beeps, 0);
    // Tab numbers are 16-bit.
    EXPECT_EQ(error_number_of([&] { placed.solapa->let("SolapaActiva", 40000); }), err::Overflow);
}

TEST_F(SolapaTest, HandlersChangeTheTabsThroughTheirByReferenceArguments) {
    ThreeTabs placed;
    // The tab entered, through MostrarFrameSolapa's argument.
    const int redirect =
        placed.solapa->connect([](Object&, const EventInfo& e, std::span<Variant> a) {
            // The container reads the argument again after the event: it was asked for tab 3, the
            // handler writes 2, and tab 2 becomes the active one and gets the active look.
            if (e.name == "MostrarFrameSolapa") a[0] = Variant(std::int16_t(2));
        });
    placed.solapa->let("SolapaActiva", std::int16_t(3));
    EXPECT_EQ(placed.active(), 2);
    EXPECT_TRUE(placed.header_active(2));
    EXPECT_FALSE(placed.header_active(3));
    // The first handler has to go, or it would also turn the switch to tab 1 below into one to tab
    // 2.
    placed.solapa->disconnect(redirect);
    // The tab left, through Click's: the header told to look inactive is the handler's.
    placed.solapa->connect([](Object&, const EventInfo& e, std::span<Variant> a) {
        if (e.name == "Click") a[0] = Variant(std::int16_t(3));
    });
    // Header 3 is made to look active by hand, so that losing the look can be seen. Tab 2 is the
    // one being left, but the handler writes 3 into Click's argument: the hide event then carries
    // 3, header 3 loses the look, and header 2 keeps it beside header 1.
    placed.header(3).let("Activa", true);
    placed.take_events();
    placed.solapa->let("SolapaActiva", std::int16_t(1));
    EXPECT_EQ(placed.take_events(), (std::vector<std::string>{"Click(2)", "OcultarFrameSolapa(3)",
                                                              "MostrarFrameSolapa(1)"}));
    EXPECT_FALSE(placed.header_active(3));
    EXPECT_TRUE(placed.header_active(2)) << "the header that was active was never told";
    EXPECT_TRUE(placed.header_active(1));
}

// A handler that fails at any step of a switch fails that step alone: the switch goes on, the
// events after it are raised, the entered tab ends active with its header lit and in front, and
// setting SolapaActiva reports nothing. Whatever the host throws reaches the container as its
// runtime's error, a host's own exception included.
TEST_F(SolapaTest, AHandlerThatFailsAtAnyStepOfASwitchLeavesTheSwitchWhole) {
    struct Failure {
        const char* what;
        std::function<void()> raise;
    };
    const Failure failures[] = {
        {"a host error", [] { throw HostError(err::Overflow); }},
        {"a host's exception", [] { throw std::runtime_error("form.lua:7: roto"); }},
    };
    for (const char* failing : {"Click", "OcultarFrameSolapa", "MostrarFrameSolapa"})
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(failing) + ", " + failure.what);
            ThreeTabs placed;
            placed.solapa->connect([&](Object&, const EventInfo& e, std::span<Variant>) {
                if (e.name == failing) failure.raise();
            });
            HostForm& form = *placed.form;
            form.add_element(ElementKind::PictureBox, "three", {5000, 0, 300, 300, "3"});
            form.control("three")->zorder(1);
            EXPECT_FALSE(error_number_of([&] { placed.solapa->let("SolapaActiva", 3); }));
            EXPECT_EQ(placed.take_events(),
                      (std::vector<std::string>{"Click(1)", "OcultarFrameSolapa(1)",
                                                "MostrarFrameSolapa(3)"}));
            EXPECT_EQ(placed.active(), 3);
            EXPECT_FALSE(placed.header_active(1));
            EXPECT_TRUE(placed.header_active(3));
            const auto stack = placed.control().surface().stack();
            EXPECT_EQ(stack[2], "Pestana(3)");
            EXPECT_EQ(stack[stack.size() - 2], "Pestana(1)");
            EXPECT_EQ(form.client().stack().front(), "three") << "the walk ran";
            EXPECT_EQ(services.beeps, 0);
        }
}

TEST_F(SolapaTest, TheWalkBringsTheEnteredTabsAndUntaggedControlsToTheFront) {
    ThreeTabs placed;
    HostForm& form = *placed.form;
    // A tag counts by the number it starts with: "2abc" and " 2 " give 2 and "&H3" gives 3. "abc"
    // and an empty tag give no tab number, and such controls come forward on a switch to any tab.
    const std::vector<std::pair<const char*, const char*>> tagged = {
        {"two", "2"},       {"two_blanks", " 2 "}, {"two_letters", "2abc"}, {"empty", ""},
        {"letters", "abc"}, {"hex_three", "&H3"},  {"blank_two", " 2abc"},  {"three", "3"},
    };
    // The walk follows the order in which the controls were added, so this list decides which
    // control ends on top. The container was added before them and is walked first.
    for (const auto& [name, tag] : tagged)
        form.add_element(ElementKind::PictureBox, name, {5000, 0, 300, 300, tag});
    // Bring a control of tab 3 forward first, so that the walk's order shows.
    form.control("three")->zorder(0);
    // Set back to zero so that the 9 below, eight controls and the container, counts this switch
    // alone.
    services.yields = 0;
    placed.solapa->let("SolapaActiva", std::int16_t(2));
    EXPECT_EQ(services.yields, 9) << "one yield before each control, the container included";
    // Those brought forward lie in front, the last of the walk on top; the others behind.
    EXPECT_EQ(form.client().stack(),
              (std::vector<std::string>{"blank_two", "letters", "empty", "two_letters",
                                        "two_blanks", "two", "Solapa1", "three", "hex_three"}));
    // The container has no tag and goes first, then empty, letters, hex_three and three each go on
    // top of the one before. The controls of tab 2 are not touched and keep their order among
    // themselves behind the container.
    placed.solapa->let("SolapaActiva", std::int16_t(3));
    EXPECT_EQ(form.client().stack(),
              (std::vector<std::string>{"three", "hex_three", "letters", "empty", "Solapa1",
                                        "blank_two", "two_letters", "two_blanks", "two"}));
}

// The walk over a host whose controls are not all elements: one whose Tag cannot be read comes to
// the front, one without a z-order keeps its place, and the walk goes on past both.
class HostControl : public Object {
public:
    // Takes the log by reference, so the log must outlive the control. The test declares it before
    // the host that owns the controls.
    HostControl(std::vector<std::string>& log, std::string name, bool has_tag, bool has_zorder)
        : m_log(log), m_name(std::move(name)), m_has_tag(has_tag), m_has_zorder(has_zorder) {}
    const TypeInfo& type_info() const override { return table().type_info(); }
    // Answers by id itself and not through the table: 1 is Tag, 2 is ZOrder. A refused member is
    // thus still found by its name and fails only when it is called. The log line comes after the
    // refusals, so it lists only the z-order calls that succeeded.
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        if (id == 1 && !m_has_tag) throw HostError(err::NotSupported);
        if (id == 2 && !m_has_zorder) throw HostError(err::NotSupported);
        if (id == 2) m_log.push_back(m_name + " to the front");
        return id == 1 ? Variant(std::string("1")) : Variant();
    }
    using Object::invoke;

private:
    // Supplies only names and ids for the type information; its two functions are not called by
    // invoke. One table, built on first use, serves all the controls.
    static const Dispatch<HostControl>& table() {
        static const Dispatch<HostControl> t =
            Dispatch<HostControl>("Control")
                .property_fn<std::string>("Tag", 1, [](HostControl&) { return std::string(); })
                .method_fn("ZOrder", 2, [](HostControl&, std::span<Variant>) { return Variant(); });
        return t;
    }
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_has_tag, m_has_zorder;
};

// Stands in for the form in both its roles: the site the container is attached to, and the form
// object whose controls it walks. It is its own Controls collection, so it must be owned by a
// shared pointer, as shared_from_this requires.
struct FakeForm : Object, ControlSite {
    std::vector<ObjectRef> items;
    const TypeInfo& type_info() const override { return table().type_info(); }
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;
    static const Dispatch<FakeForm>& table() {
        static const Dispatch<FakeForm> t =
            Dispatch<FakeForm>("Form")
                .property_fn<ObjectRef>("Controls", 1,
                                        [](FakeForm& f) { return f.shared_from_this(); })
                .property_fn<std::int32_t>("Count", 2,
                                           [](FakeForm& f) { return std::int32_t(f.items.size()); })
                .method_fn("Item", DispIdValue, [](FakeForm& f, std::span<Variant> a) {
                    // Counts from 0, and an index past the end throws, so a walk that ran one too
                    // far would not go unnoticed.
                    return Variant(f.items.at(std::size_t(a[0].to_long())));
                });
        return t;
    }
    ObjectRef parent_form() override { return shared_from_this(); }
    void property_changed(std::string_view) override {}
    ObjectRef create_object(std::string_view progid) override {
        return lustrin::create_object(progid);
    }
    // No extender: the container has to switch tabs on a site that gives it none.
    Element* extender() override { return nullptr; }
};

TEST_F(SolapaTest, AControlWithoutATagComesForwardAndOneWithoutAZOrderStaysWhereItIs) {
    std::vector<std::string> log;
    auto host = std::make_shared<FakeForm>();
    host->items = {std::make_shared<HostControl>(log, "untaggable", false, true),
                   std::make_shared<HostControl>(log, "fixed", true, false),
                   std::make_shared<HostControl>(log, "tab one", true, true)};
    const ObjectRef made = create_object("SolapasLustrin.Solapa");
    auto& solapa = dynamic_cast<UserControl&>(*made);
    // Attached and initialized by hand, in this order, as no form does it here. The host is passed
    // as a bare pointer and must outlive the attachment.
    solapa.attach(host.get());
    solapa.on_initialize();
    made->let("Solapa", std::int16_t(2));
    // Every control that has a tag has tag 1. On the way to tab 2 only the untaggable one comes
    // forward; on the way back it does so again, "fixed" refuses its z-order, and "tab one" still
    // gets its turn after it.
    made->let("SolapaActiva", std::int16_t(2));
    made->let("SolapaActiva", std::int16_t(1));
    EXPECT_EQ(log, (std::vector<std::string>{"untaggable to the front", "untaggable to the front",
                                             "tab one to the front"}));
    EXPECT_EQ(made->get("SolapaActiva").to_integer(), 1);
    // Detached while the host still exists, so the container's own end does not reach for it.
    solapa.attach(nullptr);
}

TEST_F(SolapaTest, TheCountCreatesHeadersBehindEachOtherAndDestroysThemAgain) {
    PlacedContainer placed;
    Object& s = *placed.solapa;
    s.let("Solapa", std::int16_t(3));
    // Two headers are created, but the count is told changed once.
    EXPECT_EQ(placed.changes, std::vector<std::string>{"SolapaBag"});
    const float first_right = placed.header(1).left() + placed.header(1).width();  // 15 + 1980
    // Header 1 ends at 15 + 1980 = 1995, so header 2 starts at 2000.
    EXPECT_EQ(placed.header(2).left(), first_right + 5);
    EXPECT_EQ(placed.header(3).left(), placed.header(2).left() + placed.header(2).width() + 5);
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(placed.header(i).visible());
        EXPECT_EQ(placed.header(i).get("LeyendaInt"), Variant(" Zandor Fellamir  "));
        EXPECT_EQ(PlacedContainer::lustrin_child(placed.header(i), "Caption1").caption(), "Zandor")
            << "the caption waits for a name";
        EXPECT_FALSE(placed.header_active(i));
    }
    EXPECT_TRUE(placed.events.empty());

    // Shrinking while tab 3 is active leaves the active number in place.
    s.let("SolapaActiva", std::int16_t(3));
    placed.take_events();
    // The count falls to 1 while the active number is 3, so no header belongs to the active tab
    // any more. The arrow keys still reckon from 3 and find nowhere to go.
    s.let("Solapa", std::int16_t(1));
    EXPECT_FALSE(placed.header_exists(2));
    EXPECT_FALSE(placed.header_exists(3));
    EXPECT_EQ(placed.active(), 3);
    placed.key(1, 39);  // right: already past the last tab
    placed.key(1, 37);  // left: asks for tab 2, out of range
    EXPECT_TRUE(placed.events.empty());
    EXPECT_EQ(placed.active(), 3);

    placed.changes.clear();
    s.let("Solapa", std::int16_t(0));
    EXPECT_TRUE(placed.changes.empty()) << "0 does nothing";
    s.let("Solapa", std::int16_t(2));
    // A negative count is an error, unlike 0, which is ignored. It is raised before any header
    // goes, and the step to 3 afterwards shows that the count was not changed either.
    const HostError e = thrown_error([&] { s.let("Solapa", std::int16_t(-1)); });
    EXPECT_EQ(e.number(), err::NoSuchElement);
    EXPECT_TRUE(placed.header_exists(2)) << "nothing destroyed before the failure";
    s.let("Solapa", std::int16_t(3));
    EXPECT_TRUE(placed.header_exists(3)) << "the count stayed 2";
    EXPECT_EQ(services.beeps, 0);
}

TEST_F(SolapaTest, NamingATabClosesUpTheRowAndShowsHiddenHeadersAgain) {
    ThreeTabs placed;
    // Hides the header only; the tab still exists. Asking about a missing tab answers False, and
    // hiding one does nothing, whereas naming a missing tab is an error, as the end of the test
    // shows.
    std::vector<Variant> hide{Variant(std::int16_t(3)), Variant(False)};
    placed.solapa->call("PestanaVisible", hide);
    std::vector<Variant> seven{Variant(std::int16_t(7))};
    EXPECT_EQ(placed.solapa->call("PestanaEsvisible", seven), Variant(False));
    std::vector<Variant> three{Variant(std::int16_t(3))};
    EXPECT_EQ(placed.solapa->call("PestanaEsvisible", three), Variant(False));
    std::vector<Variant> hide_missing{Variant(std::int16_t(9)), Variant(False)};
    placed.solapa->call("PestanaVisible", hide_missing);  // silently nothing

    // Three characters make 3 * 90 + 270 = 540 twips, so header 2 moves to 560 and header 3
    // follows it. Laying out the row again is also what shows the hidden header.
    placed.name("Uno", 1);
    EXPECT_EQ(placed.changes, std::vector<std::string>{"NombreSolapa 1"});
    EXPECT_EQ(placed.header(1).width(), 540);
    EXPECT_EQ(placed.header(2).left(), 15 + 540 + 5);
    EXPECT_EQ(placed.header(3).left(), placed.header(2).left() + placed.header(2).width() + 5);
    EXPECT_TRUE(placed.header(3).visible());
    EXPECT_EQ(placed.solapa->call("PestanaEsvisible", three), Variant(True));
    EXPECT_EQ(error_number_of([&] { placed.name("Nueve", 9); }), err::NoSuchElement);
}

TEST_F(SolapaTest, DisabledTheContainerRefusesSwitchesAndCountsWithABeep) {
    ThreeTabs placed;
    Object& s = *placed.solapa;
    // Setting Enabled through the extender reaches the control's own property, while the extender
    // itself stays enabled. The clicks must still arrive for the container to answer them with a
    // beep.
    placed.extender->let("Enabled", false);
    EXPECT_EQ(s.get("Enabled"), Variant(False));
    EXPECT_TRUE(placed.extender->enabled()) << "the extender still takes the clicks";
    // Sent to the back first, because otherwise the check after the refused click could not tell
    // whether that click brings the panel forward.
    placed.control().surface().find_path("Contenedor(1)")->zorder(1);
    placed.click(2);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(placed.control().surface().stack().front(), "Contenedor(1)");
    s.let("Solapa", std::int16_t(4));
    EXPECT_EQ(services.beeps, 2);
    EXPECT_FALSE(placed.header_exists(4));
    placed.name("Sigue", 2);  // naming still works
    EXPECT_EQ(placed.header(2).get("LeyendaInt"), Variant("Sigue"));
    EXPECT_TRUE(placed.events.empty());
    EXPECT_EQ(placed.active(), 1);

    // Enabling sends panel 0 to the back and then panel 1 behind it, which is the order checked
    // here, with Recuadro last. The next click then switches as usual.
    s.let("Enabled", true);
    const auto stack = placed.control().surface().stack();
    EXPECT_EQ(std::vector<std::string>(stack.end() - 3, stack.end()),
              (std::vector<std::string>{"Contenedor(0)", "Contenedor(1)", "Recuadro"}));
    placed.click(2);
    EXPECT_EQ(placed.active(), 2);
}

TEST_F(SolapaTest, ArrowKeysMoveFromTheActiveTabWithoutWrappingAndNotWhileBusy) {
    ThreeTabs placed;
    placed.key(3, 37);  // left on tab 1, from any header
    EXPECT_EQ(placed.active(), 1);
    placed.key(1, 39);
    EXPECT_EQ(placed.active(), 2);
    placed.key(1, 39);
    placed.key(1, 39);  // right on the last tab
    EXPECT_EQ(placed.active(), 3);
    placed.key(2, 37);
    EXPECT_EQ(placed.active(), 2);

    // Keys held while a keyboard switch walks the host's controls are dropped.
    services.on_yield = [&](int) { placed.key(1, 39); };
    placed.take_events();
    // Left from tab 2, with a right arrow arriving in each yield. The container is the form's only
    // control, and its yield is enough to bring one. A key that was not dropped would lead away
    // from tab 1 or add events.
    placed.key(1, 37);
    // The hook refers to the local container, which is destroyed before the services, so it is
    // taken out before it can be called too late.
    services.on_yield = nullptr;
    EXPECT_EQ(placed.active(), 1);
    EXPECT_EQ(placed.take_events(), (std::vector<std::string>{"Click(2)", "OcultarFrameSolapa(2)",
                                                              "MostrarFrameSolapa(1)"}));
}

// The host's Ctrl+Tab goes through the container's own switch, round at both ends and past
// hidden headers; a disabled container refuses it as it refuses every switch.
TEST_F(SolapaTest, TheHostsPageStepsSwitchRoundBothEndsPastHiddenHeaders) {
    ThreeTabs placed;
    UserControl& c = placed.control();
    const std::pair<int, int> steps[] = {{1, 2}, {1, 3}, {1, 1}, {-1, 3}, {-1, 2}};
    for (const auto& [delta, tab] : steps) {
        EXPECT_TRUE(c.step_page(delta));
        EXPECT_EQ(placed.active(), tab) << delta;
    }
    placed.take_events();
    EXPECT_TRUE(c.step_page(1));
    EXPECT_EQ(placed.take_events(), (std::vector<std::string>{"Click(2)", "OcultarFrameSolapa(2)",
                                                              "MostrarFrameSolapa(3)"}));
    placed.header(1).set_visible(false);
    EXPECT_TRUE(c.step_page(1));
    EXPECT_EQ(placed.active(), 2);
    placed.solapa->let("Enabled", Variant(False));
    EXPECT_TRUE(c.step_page(1));
    EXPECT_EQ(placed.active(), 2);
    EXPECT_EQ(services.beeps, 1);
}

TEST_F(SolapaTest, AClickDuringTheWalkRunsAWholeNestedSwitch) {
    ThreeTabs placed;
    placed.form->add_element(ElementKind::PictureBox, "of_tab_3", {5000, 0, 300, 300, "3"});
    services.on_yield = [&](int n) {
        // Without the limit the click would come again in the nested walk's own yields.
        if (n == 1) placed.click(3);
    };
    // The first three events come before the walk, and tab 2 is already active when the walk
    // yields. The click therefore leaves tab 2 and not tab 1, and its whole switch, walk included,
    // ends before the outer walk reaches its next control.
    placed.solapa->let("SolapaActiva", std::int16_t(2));
    services.on_yield = nullptr;
    EXPECT_EQ(
        placed.take_events(),
        (std::vector<std::string>{"Click(1)", "OcultarFrameSolapa(1)", "MostrarFrameSolapa(2)",
                                  "Click(2)", "OcultarFrameSolapa(2)", "MostrarFrameSolapa(3)"}));
    EXPECT_EQ(placed.active(), 3);
    EXPECT_TRUE(placed.header_active(3));
    EXPECT_FALSE(placed.header_active(2));
    // The outer walk went on comparing with tab 3: its control ended in front.
    EXPECT_EQ(placed.form->client().stack().front(), "of_tab_3");
}

TEST_F(SolapaTest, AHandlerMayDisconnectItselfOrAnotherDuringTheEvent) {
    ThreeTabs placed;
    Object& s = *placed.solapa;
    // Declared ahead of the handlers, which capture the cookies by reference. The values are
    // filled in when connect returns, before the switch raises the first event.
    int first = 0, second = 0, third = 0, cookie_second = 0, cookie_first = 0;
    cookie_first = s.connect([&](Object& o, const EventInfo&, std::span<Variant>) {
        ++first;
        o.disconnect(cookie_first);
        o.disconnect(cookie_second);
    });
    cookie_second = s.connect([&](Object&, const EventInfo&, std::span<Variant>) { ++second; });
    s.connect([&](Object&, const EventInfo&, std::span<Variant>) { ++third; });
    s.let("SolapaActiva", std::int16_t(2));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "disconnected before its turn";
    // One switch raises three events, and the handler that nobody disconnects hears them all. The
    // first handler removed itself during Click and so ran once.
    EXPECT_EQ(third, 3);
    EXPECT_EQ(placed.active(), 2);
}

TEST_F(SolapaTest, TheLayoutFitsThePanelsBorderAndBarToTheSize) {
    PlacedContainer placed;
    struct Case {
        float w, h;
        float panel_w, panel_h, border_w, border_h, bar_w, cap_left;
    };
    // The panels are 70 twips narrower and 480 lower than the control, the border 30 and 435, and
    // the bar's end starts 45 before the right edge. For 3000 x 2000 that gives 2930 x 1520, 2970
    // x 1565 and 2955. The order of the rows matters: the last one expects the bar of the 3000
    // wide row before it.
    const Case cases[] = {
        {3000, 2000, 2930, 1520, 2970, 1565, 3000, 2955},
        {11025, 7080, 10955, 6600, 10995, 6645, 11025, 10980},
        {4800, 480, 4730, 0, 4770, 45, 4800, 4755},
        // Below the minimum the sizes are clamped at 0, and lower than header 1 the panel is 0.
        {50, 300, 0, 0, 20, 0, 50, 5},
        {3000, 200, 2930, 0, 2970, 0, 3000, 2955},
        {0, 0, 0, 0, 0, 0, 3000, 2955},  // a width of 0 leaves the bar as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        placed.extender->move(0, 0, c.w, c.h);
        for (const char* panel : {"Contenedor(0)", "Contenedor(1)"}) {
            const Element& p = placed.element(panel);
            EXPECT_EQ(p.left(), 30);
            EXPECT_EQ(p.top(), 450);
            EXPECT_EQ(p.width(), c.panel_w) << panel;
            EXPECT_EQ(p.height(), c.panel_h) << panel;
        }
        EXPECT_EQ(placed.element("Recuadro").width(), c.border_w);
        EXPECT_EQ(placed.element("Recuadro").height(), c.border_h);
        EXPECT_EQ(placed.element("Superior").width(), c.bar_w);
        EXPECT_EQ(placed.element("SuperiorFrame").width(), c.bar_w);
        EXPECT_EQ(placed.element("FinalBarra").left(), c.cap_left);
        EXPECT_EQ(placed.element("InicioBarra").left(), 0);
        EXPECT_EQ(placed.header(1).left(), 15) << "headers do not move";
    }
}

TEST_F(SolapaTest, ColoursFrameAndMovieMembers) {
    PlacedContainer placed;
    Object& s = *placed.solapa;
    s.let("colorfondo", 0xC0FFC0);
    s.let("colorBorde", 0x000080);
    EXPECT_EQ(placed.element("Contenedor(1)").back_color(), 0xC0FFC0);
    // One colour goes to two properties of Recuadro, its border and its background.
    EXPECT_EQ(placed.element("Recuadro").border_color(), 0x000080);
    EXPECT_EQ(placed.element("Recuadro").back_color(), 0x000080);
    EXPECT_EQ(placed.changes, (std::vector<std::string>{"colorfondoBag", "colorBordeBag"}));

    Element& frame = placed.form->add_element(ElementKind::Frame, "Marco", {0, 0, 100, 100, ""});
    s.set("NombreMarco", Variant(frame.shared_from_this()));
    // An empty reference is accepted in place of a frame; an object of another kind, such as the
    // label below, is a type mismatch.
    s.set("NombreMarco", Variant(ObjectRef()));
    Element& label = placed.form->add_element(ElementKind::Label, "Etiqueta", {0, 0, 100, 100, ""});
    EXPECT_EQ(error_number_of([&] { s.set("NombreMarco", Variant(label.shared_from_this())); }),
              err::TypeMismatch);

    s.let("VerPelicula", true);
    EXPECT_EQ(s.get("VerPelicula"), Variant(True));
    s.let("PeliculaFondo", "fondo.avi");
    EXPECT_EQ(s.get("PeliculaFondo"), Variant(""));
}

// --- Persistence ------------------------------------------------------------------------------

PropertyBag saved(PlacedContainer& placed) {
    PropertyBag bag;
    placed.form->save_control(*placed.extender, bag);
    return bag;
}

// Turns the values into literals in a sorted map, so two bags compare without regard to the order
// of writing and a failure prints readable text. Strings carry their quotes, so the text "3" and
// the number 3 stay apart.
std::map<std::string, std::string> entries(const PropertyBag& bag) {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : bag.entries()) out[key] = variant_literal(value);
    return out;
}

TEST_F(SolapaTest, ThreeNamedTabsWithColoursSurviveARoundTrip) {
    PropertyBag bag;
    {
        // The first container ends with this block, so whatever the second one shows can only have
        // come from the bag.
        PlacedContainer placed;
        Object& s = *placed.solapa;
        s.let("Solapa", std::int16_t(3));
        placed.name("Uno", 1);
        placed.name("Dos", 2);
        placed.name("Tres", 3);
        s.let("SolapaActiva", std::int16_t(2));
        s.let("colorfondo", 0xC0FFC0);
        s.let("colorBorde", 0x000080);
        bag = saved(placed);
    }
    EXPECT_EQ(entries(bag), (std::map<std::string, std::string>{
                                {"SolapaBag", "3"},
                                {"SolapaActivaBag", "2"},
                                {"colorfondoBag", std::to_string(0xC0FFC0)},
                                {"colorBordeBag", std::to_string(0x000080)},
                                {"NombreSolapa1", "\"Uno\""},
                                {"NombreSolapa2", "\"Dos\""},
                                {"NombreSolapa3", "\"Tres\""},
                            }));
    PlacedContainer restored(&bag);
    // Restoring an active tab other than the first is a real switch from tab 1, with its events.
    // They are heard because the recorder was connected before the control was added.
    EXPECT_EQ(restored.events, (std::vector<std::string>{"Click(1)", "OcultarFrameSolapa(1)",
                                                         "MostrarFrameSolapa(2)"}));
    EXPECT_EQ(restored.active(), 2);
    for (int i = 1; i <= 3; ++i) {
        const std::string name = i == 1 ? "Uno" : i == 2 ? "Dos" : "Tres";
        EXPECT_EQ(PlacedContainer::lustrin_child(restored.header(i), "Caption").caption(), name);
    }
    EXPECT_FALSE(restored.header_exists(4));
    EXPECT_EQ(restored.element("Contenedor(1)").back_color(), 0xC0FFC0);
    EXPECT_EQ(restored.element("Recuadro").border_color(), 0x000080);
    EXPECT_EQ(entries(saved(restored)), entries(bag)) << "saved again, the same bag";
}

TEST_F(SolapaTest, RestoringTellsTheCreationStateAnEmptyBagAndAnActiveTabTooLarge) {
    {
        PlacedContainer fresh;
        const PropertyBag bag = saved(fresh);
        // Active tab, colours and name are left out while they have their creation values, but the
        // count is written even when it is 1.
        EXPECT_EQ(entries(bag), (std::map<std::string, std::string>{{"SolapaBag", "1"}}));
        PropertyBag again = bag;
        PlacedContainer restored(&again);
        EXPECT_FALSE(restored.header_exists(2));
        EXPECT_EQ(restored.header(1).get("LeyendaInt"), Variant("  Zandor Fellamir  "));
        EXPECT_EQ(restored.element("Contenedor(1)").back_color(), 0xFFFFFF);
        EXPECT_EQ(restored.element("Recuadro").border_color(), 0x808080);
    }
    {
        // Without a stored count the container comes up with two tabs, not the one of a new
        // container. A count of 1 left out of the bag would therefore come back as 2.
        PropertyBag empty;
        PlacedContainer restored(&empty);
        ASSERT_TRUE(restored.header_exists(2));
        EXPECT_FALSE(restored.header_exists(3));
        EXPECT_EQ(restored.active(), 1);
        for (int i : {1, 2})
            EXPECT_EQ(PlacedContainer::lustrin_child(restored.header(i), "Caption1").caption(),
                      "  Zandor Fellamir  ");
        EXPECT_TRUE(restored.events.empty());
    }
    {
        PropertyBag beyond;
        beyond.write("SolapaBag", Variant(std::int16_t(3)));
        // A stored tab beyond the count is ignored like any switch out of range, so the control
        // stays on tab 1 and raises nothing.
        beyond.write("SolapaActivaBag", Variant(std::int16_t(5)));
        PlacedContainer restored(&beyond);
        EXPECT_EQ(restored.active(), 1);
        EXPECT_TRUE(restored.events.empty());
    }
}

TEST_F(SolapaTest, TwelveTabsAreKeptUnderKeysThatRunToNombreSolapa12) {
    PlacedContainer placed;
    placed.solapa->let("Solapa", std::int16_t(12));
    for (std::int16_t i = 1; i <= 12; ++i) placed.name("Tab " + std::to_string(i), i);
    PropertyBag bag = saved(placed);
    EXPECT_EQ(bag.read("NombreSolapa12", Variant()), Variant("Tab 12"));
    EXPECT_EQ(bag.read("NombreSolapa10", Variant()), Variant("Tab 10"));
    EXPECT_FALSE(bag.contains("NombreSolapa13"));
    EXPECT_EQ(bag.entries().size(), 13u);  // the count and twelve names; the rest are defaults
    PlacedContainer restored(&bag);
    EXPECT_EQ(restored.header(12).get("LeyendaInt"), Variant("Tab 12"));
}

// Each header 5 twips behind the one before it, at a few places along the row.
void expect_closed_up(PlacedContainer& placed, std::initializer_list<int> tabs) {
    // Starts at tab 2 at the earliest, as each tab needs one before it. The place is reckoned from
    // that neighbour and not from the start of the row, so rounding far along a long row does not
    // add up in the expected value.
    for (const int i : tabs) {
        const Element& previous = placed.header(i - 1);
        EXPECT_EQ(placed.header(i).left(), previous.left() + previous.width() + 5) << "tab " << i;
        EXPECT_TRUE(placed.header(i).visible()) << "tab " << i;
    }
}

// The tab count is an Integer. Every count of its range works, the last one too, in time that
// grows with the count (no step walks the row for each tab); one beyond it is error 6 before
// anything changes.
TEST_F(SolapaTest, TheTabCountRunsToTheEndOfTheIntegerRangeAndOneMoreIsRefused) {
    constexpr std::int16_t last = INT16_MAX;
    // Held by a pointer so that this very large container can be destroyed before the restored one
    // is built.
    auto owner = std::make_unique<PlacedContainer>();
    PlacedContainer& placed = *owner;
    placed.solapa->let("Solapa", last);
    EXPECT_EQ(ElementArray(placed.control().surface(), "Pestana").count(), last);
    expect_closed_up(placed, {2, 1000, last - 1, last});

    // Reached by a click, left by the arrow keys; nothing lies right of the last tab.
    placed.click(last);
    EXPECT_EQ(placed.active(), last);
    EXPECT_EQ(placed.take_events(), (std::vector<std::string>{"Click(1)", "OcultarFrameSolapa(1)",
                                                              "MostrarFrameSolapa(32767)"}));
    EXPECT_TRUE(placed.header_active(last));
    placed.key(1, 39);
    EXPECT_EQ(placed.active(), last);
    EXPECT_TRUE(placed.events.empty());
    placed.key(last, 37);
    EXPECT_EQ(placed.active(), last - 1);
    placed.solapa->let("SolapaActiva", last);
    EXPECT_EQ(placed.active(), last);

    // The last tab is named like any other: there is no tab after it to close up.
    placed.name("  Última  ", last);
    EXPECT_EQ(placed.header(last).get("LeyendaInt"), Variant("  Última  "));

    // One tab more does not fit the Integer: refused, and nothing has changed.
    placed.take_events();
    placed.changes.clear();
    // 32768 is one more than a 16-bit integer holds, so the conversion fails before the container
    // acts: no header, event or changed key may follow.
    EXPECT_EQ(error_number_of([&] { placed.solapa->let("Solapa", 32768); }), err::Overflow);
    EXPECT_EQ(ElementArray(placed.control().surface(), "Pestana").count(), last);
    EXPECT_EQ(placed.active(), last);
    EXPECT_TRUE(placed.events.empty());
    EXPECT_TRUE(placed.changes.empty());

    // Saved, then back down to one tab; the active number stays where it was.
    PropertyBag bag = saved(placed);
    EXPECT_EQ(bag.read("SolapaBag", Variant()), Variant(last));
    EXPECT_EQ(bag.read("NombreSolapa32767", Variant()), Variant("  Última  "));
    // Kept as a number, because the header is destroyed by the next line and the restored one is
    // compared with it at the end.
    const float last_width = placed.header(last).width();
    placed.solapa->let("Solapa", std::int16_t(1));
    EXPECT_EQ(ElementArray(placed.control().surface(), "Pestana").count(), 1);
    EXPECT_EQ(placed.active(), last);
    // The reference above refers to this object and must not be used from here on. The bag was
    // filled before the shrinking, so it still describes the full row.
    owner.reset();

    // Restored whole: the count, the active tab, the last name and the row.
    PlacedContainer restored(&bag);
    EXPECT_EQ(ElementArray(restored.control().surface(), "Pestana").count(), last);
    EXPECT_EQ(restored.active(), last);
    EXPECT_EQ(restored.header(last).get("LeyendaInt"), Variant("  Última  "));
    EXPECT_EQ(restored.header(last).width(), last_width);
    expect_closed_up(restored, {2, 1000, last - 1, last});
}

// Restoring names the tabs one after the other; a name that fails leaves the tabs after the last
// one named closed up behind it, as naming them one by one does.
TEST_F(SolapaTest, ARestoreThatFailsAtANameLeavesTheRestClosedUpBehindTheLastOneNamed) {
    PropertyBag bag;
    bag.write("SolapaBag", Variant(std::int16_t(4)));
    bag.write("NombreSolapa1", Variant("Uno"));
    bag.write("NombreSolapa2", Variant(ObjectRef()));
    auto form = std::make_shared<HostForm>("Form1");
    EXPECT_EQ(
        error_number_of([&] {
            form->add_control("SolapasLustrin.Solapa", "Solapa1", {0, 0, 4800, 2400, ""}, &bag);
        }),
        err::TypeMismatch);
    Element* kept = form->control("Solapa1");
    ASSERT_TRUE(kept);
    ElementArray headers(dynamic_cast<UserControl&>(*kept->object()).surface(), "Pestana");
    EXPECT_EQ(headers.item(1).width(), 540) << "tab 1 named";
    for (int i = 2; i <= 4; ++i) {
        const Element& previous = headers.item(i - 1);
        EXPECT_EQ(headers.item(i).left(), previous.left() + previous.width() + 5) << "tab " << i;
    }
}

// A value that fails stops the restore where it is; the error names the key, and the control
// stays on its form.
TEST_F(SolapaTest, ABagThatFailsNamesItsKeyAndLeavesTheControlOnTheForm) {
    struct Case {
        const char* key;
        Variant value;
        int error;
        int headers;  // the count reached before the failure
        const char* second_name;
    };
    const Case cases[] = {
        {"SolapaBag", Variant("muchas"), err::TypeMismatch, 1, nullptr},
        {"SolapaBag", Variant(std::int16_t(-2)), err::NoSuchElement, 1, nullptr},
        {"SolapaBag", Variant(40000), err::Overflow, 1, nullptr},
        {"NombreSolapa2", Variant(ObjectRef()), err::TypeMismatch, 3, nullptr},
        {"colorBordeBag", Variant("gris"), err::TypeMismatch, 3, "Dos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PropertyBag bag;
        bag.write("SolapaBag", Variant(std::int16_t(3)));
        bag.write("NombreSolapa2", Variant("Dos"));
        // Written after the good values, so for a key already in the bag the failing value is the
        // one restored. The restore takes the count, then the names, then the colours: a bad count
        // leaves the one header of creation, a bad name leaves three, and a bad border colour
        // leaves tab 2 already named.
        bag.write(c.key, c.value);
        auto form = std::make_shared<HostForm>("Form1");
        const HostError e = thrown_error([&] {
            form->add_control("SolapasLustrin.Solapa", "Solapa1", {0, 0, 4800, 2400, ""}, &bag);
        });
        EXPECT_EQ(e.number(), c.error);
        // The key is looked for in its quotes, so a longer key that merely contains it would not
        // pass.
        EXPECT_NE(e.description().find("'" + std::string(c.key) + "'"), std::string::npos)
            << e.description();
        // The form keeps the control, reachable by its name, in the state it reached.
        ObjectRef controls = form->get("Controls").to_object();
        Variant name("Solapa1");
        // Goes through the form's collection by name, as a host's code would, and gets the
        // extender; the control itself is the object inside it.
        const ObjectRef kept = controls->call("Item", std::span<Variant>(&name, 1)).to_object();
        ASSERT_TRUE(kept);
        auto& solapa = dynamic_cast<UserControl&>(*dynamic_cast<Element&>(*kept).object());
        EXPECT_EQ(ElementArray(solapa.surface(), "Pestana").count(), c.headers);
        if (c.second_name) {
            Element& second = *solapa.surface().find_path("Pestana(2)");
            EXPECT_EQ(second.get("LeyendaInt"), Variant(c.second_name));
        }
        EXPECT_EQ(kept->get("Width"), Variant(4800.0f)) << "sized and shown all the same";
    }
}

}  // namespace
}  // namespace lustrin
