// Late-bound calls as a script makes them (see ScriptWorld.h) on a form with the tab container
// and its property page: tabs added and removed, the active tab switched by lets, by its headers'
// focus and arrow keys, while host controls tagged with tab numbers are brought forward, with
// handlers of its events that change the tab entered, the tab count or the form, or destroy what
// raised them; the page edited through its fields, applied, its changed mark set and heard.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptWorld.h"
#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/PropertyPage.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"

using namespace lustrin;

namespace {

const std::vector<std::string> progids = {"SolapasLustrin.Solapa", "SolapasLustrin.Propiedades",
                                          "PestanasLustrin.Pestana", "solapaslustrin.solapa",
                                          "No.Such"};

// The user control inside an extender, or the object itself.
UserControl* control_of(const ObjectRef& o) {
    if (auto* e = dynamic_cast<Element*>(o.get()); e && e->kind() == ElementKind::Control)
        return dynamic_cast<UserControl*>(e->object().get());
    return dynamic_cast<UserControl*>(o.get());
}

// What a user does with the tab container and its page, each in one step, so that the fuzzer
// reaches the switch, the walk over the host's controls and the page's edits often; the
// handlers of the events they raise do the rest.
class TabWorld : public fuzz::ScriptWorld {
public:
    using ScriptWorld::ScriptWorld;

private:
    int extra_operations() const override { return 8; }

    // Each tab is a header control of its own: a count of thousands costs seconds here, under
    // the sanitizers, and is held by the suite up to the end of the Integer range. An input
    // asks for at most this many.
    static constexpr double max_tabs = 300;

    // A tab number: mostly one of the first few tabs, or one just outside them; now and then any
    // number an input may ask for, or an end of the Integer range.
    static std::int16_t tab(FuzzedDataProvider& in) {
        switch (in.ConsumeIntegralInRange(0, 31)) {
            case 0:
                return std::int16_t(in.ConsumeIntegralInRange(-32768, int(max_tabs)));
            case 1:
                return in.ConsumeBool() ? INT16_MIN : INT16_MAX;
            default:
                return std::int16_t(in.ConsumeIntegralInRange(-1, 9));
        }
    }

    // The number a value stands for as a count; 0 when it stands for none.
    static double count_of(const Variant& v) {
        try {
            return v.type() == VarType::String ? leading_number(v.to_string()) : v.to_double();
        } catch (const HostError&) {
            return 0;
        }
    }

    // A tab count beyond what an input may ask for: a let of the container's count, or the
    // page's count field given it (typed, or its Change sent).
    bool too_costly(Object& target, std::string_view member,
                    std::span<const Variant> args) override {
        const auto* e = dynamic_cast<Element*>(&target);
        const bool count_field = e && equals_ignore_case(e->name(), "Solapas");
        if (count_field && equals_ignore_case(member, "Change"))
            return count_of(Variant(e->caption())) > max_tabs;
        if (args.empty()) return false;
        if (count_field &&
            (equals_ignore_case(member, "Text") || equals_ignore_case(member, "Caption")))
            return count_of(args.back()) > max_tabs;
        const UserControl* uc =
            control_of(std::static_pointer_cast<Object>(target.shared_from_this()));
        return uc && uc->type_info().find("SolapaActiva") && equals_ignore_case(member, "Solapa") &&
               count_of(args.back()) > max_tabs;
    }

    ObjectRef pick_of(const std::vector<ObjectRef>& objects, FuzzedDataProvider& in) {
        if (objects.empty()) return nullptr;
        return objects[in.ConsumeIntegralInRange<std::size_t>(0, objects.size() - 1)];
    }

    // Header i of a tab container in the pool, held for the step as a script's variable holds
    // what `lustrin.child` gave it.
    std::shared_ptr<Element> header(FuzzedDataProvider& in) {
        const ObjectRef tabs = pick_of(answering("SolapaActiva"), in);
        if (!tabs) return nullptr;
        Element* h =
            control_of(tabs)->surface().find_path("Pestana(" + std::to_string(tab(in)) + ")");
        if (!h || !dynamic_cast<UserControl*>(h->object().get())) return nullptr;
        return std::static_pointer_cast<Element>(h->shared_from_this());
    }
    static UserControl& control(const std::shared_ptr<Element>& e) {
        return dynamic_cast<UserControl&>(*e->object());
    }

    // A field of a page in the pool, by one of the names it is designed with, held likewise.
    std::shared_ptr<Element> field(FuzzedDataProvider& in, const std::vector<std::string>& names) {
        const auto page = pick_page(in);
        if (!page) return nullptr;
        Element* f = page->surface().find_path(
            names[in.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)]);
        return f ? std::static_pointer_cast<Element>(f->shared_from_this()) : nullptr;
    }

    void extra_operation(int op, FuzzedDataProvider& in) override {
        switch (op) {
            case 0:  // tabs.SolapaActiva = n
            case 1:  // tabs.Solapa = n
                if (const ObjectRef tabs = pick_of(answering("SolapaActiva"), in)) {
                    const Variant n(tab(in));
                    const char* member = op == 0 ? "SolapaActiva" : "Solapa";
                    if (!too_costly(*tabs, member, std::span<const Variant>(&n, 1)))
                        tabs->let(member, n);
                }
                return;
            case 2:  // tabs:NombreSolapa(name, n)
                if (const ObjectRef tabs = pick_of(answering("SolapaActiva"), in)) {
                    std::vector<Variant> args = {any(in), Variant(tab(in))};
                    tabs->call("NombreSolapa", args);
                }
                return;
            case 3:  // a click on a header: it takes the focus
                if (const auto h = header(in)) control(h).deliver("GotFocus", {});
                return;
            case 4:  // an arrow key on a header
                if (const auto h = header(in)) {
                    std::vector<Variant> args = {Variant(std::int16_t(in.ConsumeBool() ? 37 : 39)),
                                                 Variant(std::int16_t(0))};
                    control(h).deliver("KeyDown", args);
                }
                return;
            case 5:  // typing into a field of the page
                if (const auto f = field(in, {"Solapas", "Activa", "Text1", "RojoT", "VerdeT",
                                              "AzulT", "CodigoColor", "Colorde"})) {
                    const Variant text = any(in);
                    if (!too_costly(*f, "Text", std::span<const Variant>(&text, 1)))
                        f->let("Text", text);
                }
                return;
            case 6: {  // a button of the page, or a colour bar moved
                static const std::vector<std::string> buttons = {"MasPestanas", "MenosPestanas",
                                                                 "Command1", "Menos", "Command2"};
                if (in.ConsumeBool()) {
                    if (const auto b = field(in, buttons); b && b->event_sink())
                        b->event_sink()->element_event(*b, "Click", {});
                } else if (const auto bar = field(in, {"Rojo", "Verde", "Azul"})) {
                    bar->let("Value", Variant(std::int16_t(in.ConsumeIntegralInRange(-2, 260))));
                }
                return;
            }
            default: {  // a colour box of the page focused, or a key released in it
                const auto box = field(in, {"RojoT", "VerdeT", "AzulT"});
                if (!box || !box->event_sink()) return;
                std::vector<Variant> args;
                if (in.ConsumeBool()) {
                    box->event_sink()->element_event(*box, "GotFocus", args);
                } else {
                    args = {Variant(std::int16_t(in.ConsumeIntegralInRange(0, 255))),
                            Variant(std::int16_t(0))};
                    box->event_sink()->element_event(*box, "KeyUp", args);
                }
                return;
            }
        }
    }
};

fuzz::YieldingServices* the_services = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    the_services = &fuzz::start_script_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    TabWorld world(*the_services, progids);
    auto form = world.new_form("Form1");
    try {
        Element& tabs = form->add_control("SolapasLustrin.Solapa", "Tabs", {0, 0, 4800, 2400, ""});
        world.adopt(tabs.shared_from_this());
        tabs.let("Solapa", Variant(std::int16_t(3)));
        Element& frame = form->add_element(ElementKind::Frame, "Marco", {0, 0, 4800, 2400, ""});
        world.adopt(frame.shared_from_this());
        // The host's controls of each tab, and some that belong to none or to all; some of
        // them inside the frame.
        const char* tags[] = {"1", "2", "3", " 2 ", "x", ""};
        for (int i = 0; i < 6; ++i)
            world.adopt(form->add_element(i % 2 ? ElementKind::Label : ElementKind::PictureBox,
                                          "Host" + std::to_string(i),
                                          {float(300 + 200 * i), 900, 600, 300, tags[i],
                                           i < 3 ? &frame : nullptr})
                            .shared_from_this());
        tabs.let("NombreMarco", Variant(frame.shared_from_this()));
        world.adopt(create_property_page(tabs.shared_from_this(), &world));
    } catch (const HostError& e) {
        fuzz::finding("the tab container cannot be set up: " + e.description());
    }
    form.reset();
    world.run(in);
    return 0;
}
