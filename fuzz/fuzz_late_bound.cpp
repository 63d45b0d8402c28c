// Late-bound calls as a script makes them, on the controls (progress bar, tab header, window
// frame) and the picture strip: members by
// name and by DISPID, with random arguments of every type, host calls and element events, new
// forms and controls, and handlers (of yields and of every form event) that run more calls,
// unload the form or drop the last reference to what raised them. Any call may fail with a
// numbered error; nothing else may happen: no crash, no undefined behaviour, no other exception,
// no leak.

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/Registry.h"
#include "hosting/UserControl.h"
#include "hosting/qt/Render.h"

using namespace lustrin;

namespace {

// The classes that a form places and a script creates.
const std::vector<std::string> progids = {"Faldren.Progreso",        "PicClip.PictureClip",
                                          "PestanasLustrin.Pestana", "VentanasGlaucia.formulario",
                                          "faldren.progreso",        "No.Such"};
const std::vector<std::string> kinds = {"Label",   "PictureBox", "Frame",     "Image", "Shape",
                                        "TextBox", "ComboBox",   "ScrollBar", "Button"};
const std::vector<std::string> names = {"Control1", "Control2", "control1", "Bar", "Strip"};
const std::vector<std::string> host_calls = {
    "Initialize", "Resize",  "Show",      "GotFocus", "KeyDown",  "KeyUp", "KeyPress",
    "MouseDown",  "MouseUp", "MouseMove", "Click",    "DblClick", "Paint", "ReadProperties"};
const std::vector<std::string> extra_members = {
    "Value",    "valor",       "Max",   "MostrarPorcentaje",
    "Picture",  "Clip",        "ClipX", "ClipWidth",
    "Left",     "Width",       "Move",  "ZOrder",
    "Controls", "Item",        "Count", "Unload",
    "Tag",      "NoSuchMember"};

// Where the handlers hang: the host's yield and each kind of form event.
enum Slot {
    OnYield,
    OnControlEvent,
    OnElementEvent,
    OnPropertyChanged,
    OnGeometry,
    OnUnload,
    SlotCount
};

struct YieldingServices : test::FakeServices {
    std::function<void()> on_yield;
    void yield() override {
        FakeServices::yield();
        if (on_yield) on_yield();
    }
};

class World : public FormObserver {
public:
    explicit World(YieldingServices& services) : m_services(services) {
        m_services.on_yield = [this] { fire(OnYield); };
        std::vector<std::uint32_t> pixels(64 * 16);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u);
        pictures.push_back(std::make_shared<const Picture>(64, 16, std::move(pixels)));
    }
    ~World() override {
        m_services.on_yield = nullptr;
        // Forms that outlive this input no longer report to it.
        for (auto& f : m_forms)
            if (auto form = f.lock()) form->remove_observer(this);
    }

    // Keeps a reference as a script's variable does; forms are heard.
    void adopt(ObjectRef o) {
        if (auto form = std::dynamic_pointer_cast<HostForm>(o)) m_forms.push_back(form);
        keep(std::move(o));
    }

    void run(FuzzedDataProvider& in) {
        while (in.remaining_bytes() > 0 && m_budget > 0) step(in);
    }

    void form_unloaded(HostForm&) override { fire(OnUnload); }
    void form_geometry_changed(HostForm&) override { fire(OnGeometry); }
    void control_property_changed(HostForm&, Element&, std::string_view) override {
        fire(OnPropertyChanged);
    }
    void control_event(HostForm&, Element&, const EventInfo&, std::span<Variant> args) override {
        fire(OnControlEvent, args);
    }
    void element_event(HostForm&, Element&, std::string_view, std::span<Variant> args) override {
        fire(OnElementEvent, args);
    }

private:
    void fire(Slot slot, std::span<Variant> args = {}) {
        if (m_handlers[slot].empty() || m_depth >= 3) return;
        // A handler runs its own calls, and may write the event's by-reference arguments.
        const std::vector<std::uint8_t> program = m_handlers[slot];
        FuzzedDataProvider in(program.data(), program.size());
        ++m_depth;
        for (Variant& a : args)
            if (in.ConsumeBool()) a = any(in);
        try {
            run(in);
        } catch (const HostError&) {
            // Raised from the call that caused the event, as the script host raises it.
            --m_depth;
            throw;
        }
        --m_depth;
    }

    Variant any(FuzzedDataProvider& in) { return fuzz::any_variant(in, pool, pictures); }

    ObjectRef pick(FuzzedDataProvider& in) {
        if (pool.empty()) return nullptr;
        return pool[in.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1)];
    }
    void keep(ObjectRef o) {
        if (!o) return;
        if (pool.size() < 48)
            pool.push_back(std::move(o));
        else
            pool[m_next_slot++ % pool.size()] = std::move(o);
    }
    std::shared_ptr<HostForm> pick_form(FuzzedDataProvider& in) {
        std::vector<std::shared_ptr<HostForm>> forms;
        for (auto& o : pool)
            if (auto f = std::dynamic_pointer_cast<HostForm>(o)) forms.push_back(f);
        if (forms.empty()) return nullptr;
        return forms[in.ConsumeIntegralInRange<std::size_t>(0, forms.size() - 1)];
    }

    static UserControl* control_of(Object& o) {
        if (auto* uc = dynamic_cast<UserControl*>(&o)) return uc;
        if (auto* e = dynamic_cast<Element*>(&o); e && e->kind() == ElementKind::Control)
            return dynamic_cast<UserControl*>(e->object().get());
        return nullptr;
    }
    static Element* container_of(Object& o) {
        if (auto* form = dynamic_cast<HostForm*>(&o)) return &form->client();
        if (UserControl* uc = control_of(o)) return &uc->surface();
        return dynamic_cast<Element*>(&o);
    }

    std::string member_name(FuzzedDataProvider& in, Object& o) {
        std::vector<std::string> known;
        for (const MemberInfo& m : o.type_info().members()) known.push_back(m.name);
        if (auto* e = dynamic_cast<Element*>(&o); e && e->object())
            for (const MemberInfo& m : e->object()->type_info().members()) known.push_back(m.name);
        if (in.ConsumeIntegralInRange(0, 3) == 0) return fuzz::any_text(in, extra_members);
        if (known.empty()) return "NoSuchMember";
        return known[in.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
    }

    std::vector<Variant> arguments(FuzzedDataProvider& in) {
        std::vector<Variant> args(in.ConsumeIntegralInRange(0, 4));
        for (Variant& a : args) a = any(in);
        return args;
    }

    void step(FuzzedDataProvider& in) {
        --m_budget;
        try {
            operation(in);
        } catch (const HostError&) {
            // Every failure of a call is the runtime's numbered error; the script goes on.
        }
    }

    void operation(FuzzedDataProvider& in) {
        switch (in.ConsumeIntegralInRange(0, 11)) {
            case 0:
            case 1: {  // obj.Member, obj.Member = v, obj:Member(...) by name
                const ObjectRef target = pick(in);
                if (!target) return;
                const std::string name = member_name(in, *target);
                const Call call = Call(in.ConsumeIntegralInRange(0, 3));
                std::vector<Variant> args = arguments(in);
                const Variant result = target->invoke(name, call, args);
                if (result.type() == VarType::Object) keep(result.to_object());
                if (result.type() == VarType::Picture && result.to_picture())
                    pictures.push_back(result.to_picture());
                return;
            }
            case 2: {  // by DISPID, as an early-bound host calls
                const ObjectRef target = pick(in);
                if (!target) return;
                const DispId id = in.ConsumeIntegralInRange<DispId>(-2, 20);
                std::vector<Variant> args = arguments(in);
                const Variant result =
                    target->invoke(id, Call(in.ConsumeIntegralInRange(0, 3)), args);
                if (result.type() == VarType::Object) keep(result.to_object());
                return;
            }
            case 3: {  // lustrin.child
                const ObjectRef target = pick(in);
                if (!target) return;
                Element* container = container_of(*target);
                if (!container) return;
                const auto all = container->descendants();
                if (all.empty()) return;
                keep(all[in.ConsumeIntegralInRange<std::size_t>(0, all.size() - 1)]
                         ->shared_from_this());
                return;
            }
            case 4: {  // lustrin.notify
                const ObjectRef target = pick(in);
                if (!target) return;
                const std::string call = fuzz::any_text(in, host_calls);
                std::vector<Variant> args = arguments(in);
                if (UserControl* uc = control_of(*target)) {
                    uc->deliver(call, args);
                } else if (Element* e = container_of(*target)) {
                    if (ElementEventSink* sink = e->event_sink())
                        sink->element_event(*e, call, args);
                }
                return;
            }
            case 5: {  // form:add
                const auto form = pick_form(in);
                if (!form) return;
                const std::string name = fuzz::any_text(in, names);
                Placement at{float(in.ConsumeIntegralInRange(0, 20000)),
                             float(in.ConsumeIntegralInRange(0, 20000)),
                             float(in.ConsumeIntegralInRange(0, 20000)),
                             float(in.ConsumeIntegralInRange(0, 20000)), fuzz::any_text(in)};
                if (in.ConsumeBool()) {
                    keep(form->add_control(fuzz::any_text(in, progids), name, at)
                             .shared_from_this());
                } else {
                    const ElementKind kind = element_kind_from_name(fuzz::any_text(in, kinds));
                    if (kind == ElementKind::Surface || kind == ElementKind::Form ||
                        kind == ElementKind::Control)
                        return;
                    keep(form->add_element(kind, name, at).shared_from_this());
                }
                return;
            }
            case 6: {  // lustrin.on: a handler for one slot
                const auto slot = in.ConsumeIntegralInRange(0, SlotCount - 1);
                m_handlers[slot] = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 64));
                return;
            }
            case 7:  // a variable goes out of scope: possibly the last reference to its object
                if (!pool.empty())
                    pool.erase(pool.begin() +
                               in.ConsumeIntegralInRange<std::ptrdiff_t>(0, pool.size() - 1));
                return;
            case 8: {  // lustrin.form
                auto form = std::make_shared<HostForm>("Form" + std::to_string(++m_forms_made));
                form->add_observer(this);
                adopt(form);
                return;
            }
            case 9:  // lustrin.create
                keep(create_object(fuzz::any_text(in, progids)));
                return;
            case 10: {  // lustrin.png of a form small enough to paint quickly
                const auto form = pick_form(in);
                if (!form || form->width() > 6000 || form->height() > 6000) return;
                (void)qt::render_form(*form);
                return;
            }
            default: {  // lustrin.save
                const ObjectRef target = pick(in);
                const auto form = pick_form(in);
                if (!target || !form) return;
                if (auto* e = dynamic_cast<Element*>(target.get())) {
                    PropertyBag bag;
                    form->save_control(*e, bag);
                }
                return;
            }
        }
    }

    YieldingServices& m_services;
    std::vector<ObjectRef> pool;
    std::vector<PictureRef> pictures;
    std::vector<std::weak_ptr<HostForm>> m_forms;
    std::vector<std::uint8_t> m_handlers[SlotCount];
    std::size_t m_next_slot = 0;
    int m_forms_made = 0;
    int m_depth = 0;
    int m_budget = 200;
};

YieldingServices* the_services = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_host();
    static YieldingServices s;
    install_services(&s);
    the_services = &s;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    World world(*the_services);
    // A form with one of each control on it, as the gallery starts.
    auto form = std::make_shared<HostForm>("Form1");
    form->add_observer(&world);
    world.adopt(form);
    try {
        world.adopt(
            form->add_control("Faldren.Progreso", "Bar", {0, 0, 3945, 390, ""}).shared_from_this());
    } catch (const HostError& e) {
        fuzz::finding("the progress bar cannot be placed: " + e.description());
    }
    world.adopt(form->add_control(create_object("PicClip.PictureClip"), "PicClip.PictureClip",
                                  "Strip", {0, 600, 600, 600, ""})
                    .shared_from_this());
    for (const auto& [progid, name] : {std::pair{"PestanasLustrin.Pestana", "Tab"},
                                       std::pair{"VentanasGlaucia.formulario", "Frame"}}) {
        try {
            world.adopt(
                form->add_control(progid, name, {0, 1200, 3000, 1500, ""}).shared_from_this());
        } catch (const HostError& e) {
            fuzz::finding(std::string(progid) + " cannot be placed: " + e.description());
        }
    }
    form.reset();
    world.run(in);
    return 0;
}
