/*
 * Turns the fuzzer's bytes into calls on forms, controls, elements and property pages, as a script
 * would make them. run() takes steps until the bytes or the budget are gone, and each step decodes
 * one operation. Objects that operations make or find go into a shared pool, from which later
 * operations pick their targets. Events from forms, sited pages and the services' yield reach
 * fire(), which runs a stored handler through the same run(), on the same pool and budget. The
 * world hooks itself into services and forms that may outlive it, so its destructor must unhook
 * it.
 */
#include "fuzz/ScriptWorld.h"

#include "fuzz/FuzzSupport.h"
#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/Registry.h"
#include "hosting/UserControl.h"
#include "hosting/qt/Render.h"

namespace lustrin::fuzz {

namespace {

const std::vector<std::string> kinds = {"Label",   "PictureBox", "Frame",     "Image", "Shape",
                                        "TextBox", "ComboBox",   "ScrollBar", "Button"};
// Few names on purpose of collision: a form soon gets the same name twice, or "Control1" beside
// "control1", which differ only in case.
const std::vector<std::string> names = {"Control1", "Control2", "control1", "Bar", "Strip", "Tabs"};
// What `lustrin.notify` sends: host calls to a control, events to an element's sink (the
// header's focus and keys reach its tab container so, a page's fields their page).
const std::vector<std::string> host_calls = {
    "Initialize", "Resize",         "Show",    "GotFocus",    "KeyDown", "KeyUp",
    "KeyPress",   "MouseDown",      "MouseUp", "MouseMove",   "Click",   "DblClick",
    "Paint",      "ReadProperties", "Change",  "TeclaPulsada"};
const std::vector<std::string> extra_members = {
    "Value",    "valor",        "Max",          "MostrarPorcentaje",
    "Picture",  "Clip",         "ClipX",        "ClipWidth",
    "Left",     "Width",        "Move",         "ZOrder",
    "Controls", "Item",         "Count",        "Unload",
    "Tag",      "Text",         "Caption",      "Changed",
    "Solapa",   "SolapaActiva", "NombreSolapa", "NoSuchMember"};
// Texts that the controls and pages give a meaning to.
const std::vector<std::string> words = {"Derecha", "Izquierda", "Fondo", "Borde", "1",
                                        "2",       "3",         "0",     "-1",    "255",
                                        "007",     "12.5",      "",      "40000", "16777215"};

// A form stands for its client area and a control for its surface; any other object counts only if
// it is itself an element. Null otherwise, so callers must check.
Element* container_of(Object& o) {
    if (auto* form = dynamic_cast<HostForm*>(&o)) return &form->client();
    if (UserControl* uc = control_of(o)) return &uc->surface();
    return dynamic_cast<Element*>(&o);
}

}  // namespace

// The headless start installs services of its own, so it comes first and the yielding ones are
// installed over them. They are static because the installed pointer must stay valid after this
// returns.
YieldingServices& start_script_host() {
    start_headless_host();
    static YieldingServices s;
    install_services(&s);
    return s;
}

ScriptWorld::ScriptWorld(YieldingServices& services, std::vector<std::string> progids)
    : m_services(services), m_progids(std::move(progids)) {
    // The services outlive this world, and the lambda holds a bare pointer to it; the destructor
    // has to clear it.
    m_services.on_yield = [this] { fire(OnYield); };
    std::vector<std::uint32_t> pixels(64 * 16);
    // The product is cut to 32 bits and the top byte forced to FF: pixel 0 is FF000000, pixel 1
    // (9E3779B1 before the OR) is FF3779B1.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u);
    // One picture is there from the start, so that picture arguments are possible before any call
    // has returned one.
    m_pictures.push_back(std::make_shared<const Picture>(64, 16, std::move(pixels)));
}

// The members, the pool among them, are destroyed after this body, so forms that die with the pool
// no longer have this world as their observer.
ScriptWorld::~ScriptWorld() {
    m_services.on_yield = nullptr;
    // Forms and pages that outlive this input no longer report to it.
    for (auto& f : m_forms)
        if (auto form = f.lock()) form->remove_observer(this);
    for (auto& p : m_sited_pages)
        if (auto page = p.lock()) page->set_page_site(nullptr);
}

// Forms are also noted in a weak list, which lets the destructor find them without keeping them
// alive: dropping a form from the pool can still free it.
void ScriptWorld::adopt(ObjectRef o) {
    if (auto form = std::dynamic_pointer_cast<HostForm>(o)) m_forms.push_back(form);
    keep(std::move(o));
}

std::shared_ptr<HostForm> ScriptWorld::new_form(const std::string& name) {
    auto form = std::make_shared<HostForm>(name);
    form->add_observer(this);
    adopt(form);
    return form;
}

// The budget is a member, not a local: steps taken inside event handlers count against the same
// total, which bounds handlers that set off further events.
void ScriptWorld::run(FuzzedDataProvider& in) {
    while (in.remaining_bytes() > 0 && m_budget > 0) step(in);
}

void ScriptWorld::form_unloaded(HostForm&) {
    fire(OnUnload);
}
void ScriptWorld::form_geometry_changed(HostForm&) {
    fire(OnGeometry);
}
void ScriptWorld::control_property_changed(HostForm&, Element&, std::string_view) {
    fire(OnPropertyChanged);
}
// The span refers to the caller's own arguments, so what fire() writes into them is seen by
// whoever raised the event.
void ScriptWorld::control_event(HostForm&, Element&, const EventInfo&, std::span<Variant> args) {
    fire(OnControlEvent, args);
}
void ScriptWorld::element_event(HostForm&, Element&, std::string_view, std::span<Variant> args) {
    fire(OnElementEvent, args);
}
void ScriptWorld::page_marked_changed(PropertyPage&) {
    fire(OnPageChanged);
}

// Runs the slot's handler, if it has one. Handlers may cause events themselves; at a depth of
// three, further events are ignored.
void ScriptWorld::fire(Slot slot, std::span<Variant> args) {
    if (m_handlers[slot].empty() || m_depth >= 3) return;
    // A handler runs its own calls, and may write the event's by-reference arguments.
    const std::vector<std::uint8_t> program = m_handlers[slot];
    // The provider only points at the bytes. The handler may replace its own slot while it runs,
    // which is why it reads from the local copy.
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

Variant ScriptWorld::any(FuzzedDataProvider& in) {
    // One value in eight is a small integer and one a text the controls know; the other six go to
    // the general mix with the pool's objects and pictures.
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:  // tab numbers, key codes (37 and 39 are the arrows), colour parts
            return Variant(std::int16_t(in.ConsumeIntegralInRange(-2, 40)));
        case 1:
            return Variant(any_text(in, words));
        default:
            return any_variant(in, m_pool, m_pictures);
    }
}

ObjectRef ScriptWorld::pick(FuzzedDataProvider& in) {
    if (m_pool.empty()) return nullptr;
    return m_pool[in.ConsumeIntegralInRange<std::size_t>(0, m_pool.size() - 1)];
}

// Null is never stored, so code that walks the pool may dereference its entries. Up to 48 objects
// are appended; after that each new one overwrites a slot in turn, which may release the last
// reference to the old object.
void ScriptWorld::keep(ObjectRef o) {
    if (!o) return;
    if (m_pool.size() < 48)
        m_pool.push_back(std::move(o));
    else
        m_pool[m_next_slot++ % m_pool.size()] = std::move(o);
}

// Forms share the pool with everything else, so they are sorted out by type at each call. Null
// when there is none.
std::shared_ptr<HostForm> ScriptWorld::pick_form(FuzzedDataProvider& in) {
    std::vector<std::shared_ptr<HostForm>> forms;
    for (auto& o : m_pool)
        if (auto f = std::dynamic_pointer_cast<HostForm>(o)) forms.push_back(f);
    if (forms.empty()) return nullptr;
    return forms[in.ConsumeIntegralInRange<std::size_t>(0, forms.size() - 1)];
}

std::vector<ObjectRef> ScriptWorld::answering(std::string_view member) const {
    std::vector<ObjectRef> found;
    for (const auto& o : m_pool) {
        const UserControl* uc = control_of(*o);
        if (uc && uc->type_info().find(member)) found.push_back(o);
    }
    return found;
}

std::shared_ptr<PropertyPage> ScriptWorld::pick_page(FuzzedDataProvider& in) {
    std::vector<std::shared_ptr<PropertyPage>> pages;
    for (auto& o : m_pool)
        if (auto p = std::dynamic_pointer_cast<PropertyPage>(o)) pages.push_back(p);
    if (pages.empty()) return nullptr;
    return pages[in.ConsumeIntegralInRange<std::size_t>(0, pages.size() - 1)];
}

// Three names in four are members the object really has, including those of the object an element
// wraps; the rest come from the extra list or raw bytes. An object without members gets a name all
// the same.
std::string ScriptWorld::member_name(FuzzedDataProvider& in, Object& o) {
    std::vector<std::string> known;
    for (const MemberInfo& m : o.type_info().members()) known.push_back(m.name);
    if (auto* e = dynamic_cast<Element*>(&o); e && e->object())
        for (const MemberInfo& m : e->object()->type_info().members()) known.push_back(m.name);
    if (in.ConsumeIntegralInRange(0, 3) == 0) return any_text(in, extra_members);
    if (known.empty()) return "NoSuchMember";
    return known[in.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
}

std::vector<Variant> ScriptWorld::arguments(FuzzedDataProvider& in) {
    std::vector<Variant> args(in.ConsumeIntegralInRange(0, 4));
    for (Variant& a : args) a = any(in);
    return args;
}

// A place or size in twips: mostly what fits a small form; now and then far beyond it.
float ScriptWorld::extent(FuzzedDataProvider& in) {
    // About one extent in eight is drawn from the wide range.
    if (in.ConsumeIntegralInRange(0, 7) == 0) return float(in.ConsumeIntegralInRange(0, 20000));
    return float(in.ConsumeIntegralInRange(0, 1500));
}

// The allowance is spent on asking, whether or not the creation then succeeds, so callers check
// first that they have a target.
bool ScriptWorld::may_make_control() {
    if (m_controls_left <= 0) return false;
    --m_controls_left;
    return true;
}

void ScriptWorld::step(FuzzedDataProvider& in) {
    // Paid before the call, so a failing operation costs a step too and nested handlers see the
    // reduced budget.
    --m_budget;
    try {
        operation(in);
    } catch (const HostError&) {
        // Every failure of a call is the runtime's numbered error; the script goes on.
    }
}

void ScriptWorld::operation(FuzzedDataProvider& in) {
    constexpr int common = 15;
    // Numbers 0 to 14 are the operations below, 14 being the default case. With three extra
    // operations the range is 0 to 17, and 16 becomes extra operation 1.
    const int op = in.ConsumeIntegralInRange(0, common - 1 + extra_operations());
    if (op >= common) return extra_operation(op - common, in);
    switch (op) {
        case 0:
        case 1: {  // obj.Member, obj.Member = v, obj:Member(...) by name
            const ObjectRef target = pick(in);
            if (!target) return;
            const std::string name = member_name(in, *target);
            const Call call = Call(in.ConsumeIntegralInRange(0, 3));
            std::vector<Variant> args = arguments(in);
            if (too_costly(*target, name, args)) return;
            const Variant result = target->invoke(name, call, args);
            // A returned object becomes a target for later steps, so chains of calls can form.
            // keep() drops a null object itself; pictures have no such filter and are checked
            // here.
            if (result.type() == VarType::Object) keep(result.to_object());
            if (result.type() == VarType::Picture && result.to_picture())
                m_pictures.push_back(result.to_picture());
            return;
        }
        case 2: {  // by DISPID, as an early-bound host calls
            const ObjectRef target = pick(in);
            if (!target) return;
            const DispId id = in.ConsumeIntegralInRange<DispId>(-2, 20);
            std::vector<Variant> args = arguments(in);
            // The cost check goes by name, so the id is looked up first. An id without a member is
            // still invoked.
            if (const MemberInfo* m = target->type_info().find(id);
                m && too_costly(*target, m->name, args))
                return;
            const Variant result = target->invoke(id, Call(in.ConsumeIntegralInRange(0, 3)), args);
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
            // The pool shares ownership, so the element stays alive even when its form is gone.
            keep(
                all[in.ConsumeIntegralInRange<std::size_t>(0, all.size() - 1)]->shared_from_this());
            return;
        }
        case 4: {  // lustrin.notify
            const ObjectRef target = pick(in);
            if (!target) return;
            const std::string call = any_text(in, host_calls);
            std::vector<Variant> args = arguments(in);
            if (too_costly(*target, call, args)) return;
            // A control gets the call directly or, on the other side of the coin, through the
            // event sink of its surface. Without a sink nothing happens.
            if (UserControl* uc = control_of(*target); uc && in.ConsumeBool()) {
                uc->deliver(call, args);
            } else if (Element* e = container_of(*target)) {
                if (ElementEventSink* sink = e->event_sink()) sink->element_event(*e, call, args);
            }
            return;
        }
        case 5: {  // form:add
            const auto form = pick_form(in);
            if (!form || !may_make_control()) return;
            const std::string name = any_text(in, names);
            // Braces evaluate their items from left to right, so the same bytes give the same
            // placement with every compiler.
            Placement at{extent(in), extent(in), extent(in), extent(in), any_text(in, words)};
            // Inside a frame or picture box (or anything else, which the form refuses); the
            // variable holds it for the call.
            const ObjectRef holder = in.ConsumeBool() ? pick(in) : nullptr;
            if (holder) at.container = dynamic_cast<Element*>(holder.get());
            if (in.ConsumeBool()) {
                keep(form->add_control(any_text(in, m_progids), name, at).shared_from_this());
            } else {
                // The name of a root or of Control is refused with the script host's error.
                keep(form->add_element(intrinsic_control_kind(any_text(in, kinds)), name, at)
                         .shared_from_this());
            }
            return;
        }
        case 6: {  // lustrin.on: a handler for one slot
            const auto slot = in.ConsumeIntegralInRange(0, SlotCount - 1);
            // The bytes are only stored here; fire() decodes them later. A length of 0 clears the
            // slot.
            m_handlers[slot] = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 64));
            return;
        }
        case 7:  // a variable goes out of scope: possibly the last reference to its object
            // With an empty pool, size() - 1 would wrap around.
            if (!m_pool.empty())
                m_pool.erase(m_pool.begin() +
                             in.ConsumeIntegralInRange<std::ptrdiff_t>(0, m_pool.size() - 1));
            return;
        case 8:  // lustrin.form
            new_form("Form" + std::to_string(++m_forms_made));
            return;
        case 9:  // lustrin.create
            if (!may_make_control()) return;
            keep(create_object(any_text(in, m_progids)));
            return;
        case 10: {  // lustrin.png of a small form
            const auto form = pick_form(in);
            if (!form || m_paints_left <= 0 || form->width() > 4000 || form->height() > 4000)
                return;
            // Only forms that pass the size check use up a paint.
            --m_paints_left;
            (void)qt::render_form(*form);
            return;
        }
        case 11: {  // lustrin.page(control)
            const ObjectRef target = pick(in);
            if (!target || !may_make_control()) return;
            const bool sited = in.ConsumeBool();
            auto page = create_property_page(target, sited ? this : nullptr);
            // Noted before the page is moved into the pool, so that the destructor can take the
            // site back.
            if (sited) m_sited_pages.push_back(page);
            keep(std::move(page));
            return;
        }
        case 12: {  // lustrin.apply(page)
            if (const auto page = pick_page(in)) page->apply();
            return;
        }
        case 13: {  // page.Changed = v
            if (const auto page = pick_page(in)) page->set_changed(in.ConsumeBool());
            return;
        }
        default: {  // lustrin.save
            const ObjectRef target = pick(in);
            const auto form = pick_form(in);
            if (!target || !form) return;
            // Form and element are picked independently, so a form may be asked to save an element
            // of another form. The bag is thrown away.
            if (auto* e = dynamic_cast<Element*>(target.get())) {
                PropertyBag bag;
                form->save_control(*e, bag);
            }
            return;
        }
    }
}

}  // namespace lustrin::fuzz
