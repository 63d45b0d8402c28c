// The site of a property page: creation on a control with the control selected at index 0, calls
// on the selected object by member name with the object converting the values, the changed mark
// and the host's apply.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosting/Dispatch.h"
#include "hosting/HostForm.h"
#include "hosting/PropertyPage.h"
#include "hosting/Registry.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::thrown_error;

// A control with one page; what it is sent is written down with the type it arrived as.
class Lamina : public UserControl {
public:
    static const Dispatch<Lamina>& table() {
        static const Dispatch<Lamina> t = Dispatch<Lamina>("_Lamina")
                                              .property_fn<std::int16_t>(
                                                  "Cuenta", 1, [](Lamina& l) { return l.cuenta; },
                                                  [](Lamina& l, std::int16_t v) { l.cuenta = v; })
                                              .method<&Lamina::Nombrar>("Nombrar", 2);
        return t;
    }
    const TypeInfo& type_info() const override { return table().type_info(); }
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;
    std::vector<std::string> property_pages() const override { return {"Prueba.Pagina"}; }

    void Nombrar(std::string nombre, std::int16_t numero) {
        nombres.push_back(nombre + "#" + std::to_string(numero));
        if (al_nombrar) al_nombrar();
    }
    std::int16_t cuenta = 1;
    std::vector<std::string> nombres;
    std::function<void()> al_nombrar;
};

class Pagina : public PropertyPage {
public:
    static const Dispatch<Pagina>& table() {
        static const Dispatch<Pagina> t = Dispatch<Pagina>("_Pagina");
        return t;
    }
    const TypeInfo& type_info() const override { return table().type_info(); }
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;
    std::string caption() const override { return "Página de prueba"; }

    void on_page_create() override {
        calls.push_back("create, " + std::to_string(selected_controls().size()) + " selected");
    }
    void on_apply() override {
        calls.push_back(std::string("apply, changed ") + (changed() ? "set" : "clear"));
        set_changed(true);
    }
    // An edit as a page makes it: a double and a text, converted by the object.
    void edit(double count, const std::string& name) {
        set_selected_property("Cuenta", Variant(count));
        call_selected_method("Nombrar", {Variant(name), Variant(count)});
        set_changed(true);
    }
    // A text box of its own, whose every change is an edit.
    Element& add_field() {
        return surface().add_child(std::make_shared<Element>(ElementKind::TextBox, "campo"));
    }
    void element_event(Element& e, std::string_view event, std::span<Variant>) override {
        if (event == "Change") edit(1, e.caption());
    }
    std::vector<std::string> calls;
};

class Site : public PageSite {
public:
    void page_marked_changed(PropertyPage&) override { ++marks; }
    int marks = 0;
};

class PropertyPages : public ::testing::Test {
protected:
    void SetUp() override {
        register_builtin_class("Prueba.Lamina", [] { return std::make_shared<Lamina>(); });
        register_builtin_class("Prueba.Pagina", [] { return std::make_shared<Pagina>(); });
    }
    test::FakeServices services;
    ScopedServices installed{services};
};

TEST_F(PropertyPages, APageIsCreatedOnItsControlAndReachesItByNameThroughTheExtender) {
    auto form = std::make_shared<HostForm>("Form1");
    Element& placed = form->add_control("Prueba.Lamina", "lamina", {0, 0, 1000, 1000, ""});
    auto& lamina = static_cast<Lamina&>(*placed.object());
    Site site;
    auto page =
        std::dynamic_pointer_cast<Pagina>(create_property_page(placed.shared_from_this(), &site));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->calls, std::vector<std::string>{"create, 1 selected"});
    EXPECT_EQ(page->selected_controls().front().get(), &placed);
    EXPECT_EQ(page->get("Caption"), Variant("Página de prueba"));
    EXPECT_EQ(page->get("changed"), Variant(False));

    // 2.5 reaches a 16-bit member as 2, ties to even.
    page->edit(2.5, "Uno");
    EXPECT_EQ(lamina.cuenta, 2);
    EXPECT_EQ(lamina.nombres, std::vector<std::string>{"Uno#2"});
    EXPECT_EQ(page->get("Changed"), Variant(True));
    EXPECT_EQ(site.marks, 1);
    // A value that the member cannot take is its error.
    EXPECT_EQ(thrown_error([&] { page->edit(40000.0, "x"); }).number(), err::Overflow);

    // Apply: the host clears the mark, the page may set it again.
    page->apply();
    page->apply();
    EXPECT_EQ(page->calls, (std::vector<std::string>{"create, 1 selected", "apply, changed clear",
                                                     "apply, changed clear"}));
    EXPECT_TRUE(page->changed());
    page->let("Changed", Variant(false));
    EXPECT_FALSE(page->changed());
}

// The selected control's member drops the last reference to the page while the page handles
// its field's Change (from a fuzzed script): the page finishes the edit, marks itself, and goes
// only when the event has been handled.
TEST_F(PropertyPages, APageDroppedWhileItHandlesItsFieldsChangeLivesUntilTheEventEnds) {
    auto form = std::make_shared<HostForm>("Form1");
    Element& placed = form->add_control("Prueba.Lamina", "lamina", {0, 0, 1000, 1000, ""});
    auto& lamina = static_cast<Lamina&>(*placed.object());
    Site site;
    auto page =
        std::dynamic_pointer_cast<Pagina>(create_property_page(placed.shared_from_this(), &site));
    ASSERT_TRUE(page);
    const std::weak_ptr<Pagina> weak = page;
    // The script holds the field, not the page.
    const auto field = std::static_pointer_cast<Element>(page->add_field().shared_from_this());
    bool alive_after_drop = false;
    lamina.al_nombrar = [&] {
        page.reset();
        alive_after_drop = !weak.expired();
    };
    field->let("Text", Variant("Dos"));
    EXPECT_TRUE(alive_after_drop);
    EXPECT_EQ(lamina.nombres, std::vector<std::string>{"Dos#1"});
    EXPECT_EQ(site.marks, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(PropertyPages, AControlWithoutAPageHasNone) {
    auto form = std::make_shared<HostForm>("Form1");
    Element& label = form->add_element(ElementKind::Label, "lbl", {0, 0, 100, 100, ""});
    EXPECT_EQ(thrown_error([&] { create_property_page(label.shared_from_this()); }).number(),
              err::NotSupported);
    Pagina lonely;
    EXPECT_EQ(thrown_error([&] { lonely.edit(1, "a"); }).number(), 91);
}

}  // namespace
}  // namespace lustrin
