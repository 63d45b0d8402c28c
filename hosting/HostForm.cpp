/*
 * Keeps a form's controls, geometry and handles, and passes changes and events on to its
 * observers. Placing a control checks room, name and container before anything is added, then
 * links an extender element, a Site and the object, and for a user control runs its start-up
 * calls, undoing the placement if they fail. Setters refuse bad values before they store anything,
 * and scripts reach the same setters through invoke and the dispatch table. All forms share one
 * handle map, which a form enters when built and leaves on unload or destruction.
 */
#include "HostForm.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <map>

#include "Dispatch.h"
#include "HostError.h"
#include "Registry.h"
#include "Services.h"
#include "Text.h"

namespace lustrin {

namespace {

// Holds plain pointers and owns no form, so a form has to take itself out before it goes. As a
// local static the map exists from its first use, whatever the order in which globals are built.
std::map<std::int32_t, HostForm*>& handles() {
    static std::map<std::int32_t, HostForm*> h;
    return h;
}
std::int32_t next_handle() {
    static std::int32_t n = 0x00010000;
    // The first handle is 0x00010004, the next 0x00010008. Window and device context handles draw
    // on the same counter, so the two kinds do not share a value.
    return n += 4;
}

// The form's controls as the runtime's collection: Count and Item (from 0).
class ControlsCollection : public Object {
public:
    // shared_from_this needs a form that a shared pointer already owns.
    explicit ControlsCollection(HostForm& form) : m_keep(form.shared_from_this()), m_form(form) {}
    const TypeInfo& type_info() const override { return table().type_info(); }
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;

    std::int32_t count() const { return std::int32_t(m_form.controls().size()); }
    ObjectRef item(Variant key) {
        const auto& all = m_form.controls();
        // Only a key of string type is looked up as a name, so the string "0" means a control
        // called 0 and the number 0 the first control.
        if (key.type() == VarType::String) {
            if (Element* e = m_form.control(key.to_string())) return e->shared_from_this();
            throw HostError(err::SubscriptOutOfRange,
                            "Subscript out of range: no control '" + key.to_string() + "'");
        }
        const std::int32_t i = key.to_long();
        // The sign is tested first because a negative index would turn into a huge unsigned one.
        if (i < 0 || std::size_t(i) >= all.size())
            throw HostError(err::SubscriptOutOfRange,
                            "Subscript out of range: " + std::to_string(i) + " of " +
                                std::to_string(all.size()));
        return all[std::size_t(i)]->shared_from_this();
    }

private:
    static Dispatch<ControlsCollection> make_table() {
        return Dispatch<ControlsCollection>("Controls")
            .property_get<&ControlsCollection::count>("Count", 1)
            .method<&ControlsCollection::item>("Item", DispIdValue);
    }
    static const Dispatch<ControlsCollection>& table() {
        static const Dispatch<ControlsCollection> t = make_table();
        return t;
    }
    ObjectRef m_keep;  // the collection keeps its form alive
    HostForm& m_form;
};

// A place that is no number (NaN, either infinity) is refused, as an element refuses it.
void check_place(float v) {
    if (!std::isfinite(v))
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: a form's place is a number");
}

// A size in twips as the form's pixels at the installed services' scale (15 twips a pixel when
// none are installed), halves away from zero as the painter rounds them.
double pixels_of(float twips, bool horizontal) {
    const Services* s = installed_services();
    const double per_pixel =
        s ? double(horizontal ? s->twips_per_pixel_x() : s->twips_per_pixel_y()) : 15.0;
    // At 15 twips a pixel, 4800 twips make 320 pixels, and 22.5 twips make 1.5, rounded to 2.
    return std::round(double(twips) / per_pixel);
}

// A count of pixels for a message: whole up to a billion, beyond in three digits ("6.67e+21").
std::string pixels_text(double pixels) {
    // A width near the largest float is far beyond 64 bits even in pixels, so the conversion to an
    // integer is made only for small values.
    if (pixels < 1e9) return std::to_string(std::int64_t(pixels));
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", pixels);
    return text;
}

HostError not_an_intrinsic_control(std::string_view name) {
    return HostError(err::InvalidCall, HostError::standard_description(err::InvalidCall) + ": '" +
                                           std::string(name) + "' is not an intrinsic control");
}

}  // namespace

// Tells the two kinds of control name apart by the dot alone; whether the name is registered is
// not looked at.
bool is_progid(std::string_view what) {
    return what.find('.') != std::string_view::npos;
}

ElementKind intrinsic_control_kind(std::string_view name) {
    const ElementKind kind = element_kind_from_name(name);
    // Names of kinds that are not intrinsic controls are refused as well as unknown ones, with the
    // same error as add_element.
    if (!is_intrinsic_control(kind)) throw not_an_intrinsic_control(name);
    return kind;
}

// The site of one object placed on the form. It hands the object's events to the form's
// observers for as long as the form lives: an object that outlives its form (a script keeps it)
// no longer reaches it.
class HostForm::Site : public ControlSite {
public:
    Site(HostForm& form, Element& extender, const ObjectRef& object)
        : m_form(form), m_extender(extender), m_object(object) {
        // The callback holds a plain `this`, so the connection must end before the site does; the
        // destructor sees to that with the cookie.
        m_cookie = object->connect([this](Object&, const EventInfo& ev, std::span<Variant> args) {
            m_form.notify([&](FormObserver& o) { o.control_event(m_form, m_extender, ev, args); });
        });
    }
    ~Site() override {
        // The reference is weak so that the site does not keep the object alive. If the object has
        // already gone, there is no connection left to end.
        if (const ObjectRef object = m_object.lock()) object->disconnect(m_cookie);
    }
    ObjectRef parent_form() override { return m_form.shared_from_this(); }
    void property_changed(std::string_view key) override {
        m_form.notify(
            [&](FormObserver& o) { o.control_property_changed(m_form, m_extender, key); });
    }
    ObjectRef create_object(std::string_view progid) override {
        return lustrin::create_object(progid);
    }
    Element* extender() override { return &m_extender; }
    bool user_mode() const override { return m_form.user_mode(); }

private:
    HostForm& m_form;
    Element& m_extender;
    std::weak_ptr<Object> m_object;
    int m_cookie = 0;
};

HostForm::HostForm(std::string name)
    : m_name(std::move(name)),
      m_client(std::make_shared<Element>(ElementKind::Form, m_name)),
      m_hwnd(next_handle()),
      m_hdc(next_handle()) {
    // Makes the form the sink for events of its element tree, which arrive in element_event.
    m_client->set_event_sink(this);
    m_client->move(0, 0, m_width, m_height);
    handles()[m_hwnd] = this;
}

HostForm::~HostForm() {
    handles().erase(m_hwnd);
    // The client area is shared and may outlive the form, so it must not keep a pointer to it.
    m_client->set_event_sink(nullptr);
    // Controls keep a pointer to their site; detach them before the sites go.
    for (Element* c : m_controls)
        if (auto* uc = dynamic_cast<UserControl*>(c->object().get())) {
            uc->attach(nullptr);
            uc->surface().set_host(nullptr);
        }
}

// Gives null for an unknown handle and also for a form that has been unloaded, even while the
// object still exists.
HostForm* HostForm::from_handle(std::int32_t handle) {
    auto it = handles().find(handle);
    return it == handles().end() ? nullptr : it->second;
}

void HostForm::set_caption(std::string c) {
    // Setting the same value again tells the observers nothing; the setters below keep to this
    // too.
    if (m_caption == c) return;
    m_caption = std::move(c);
    geometry_changed();
}
void HostForm::set_borderless(bool b) {
    if (m_borderless == b) return;
    m_borderless = b;
    geometry_changed();
}
void HostForm::set_left(float v) {
    check_place(v);
    if (m_left == v) return;
    m_left = v;
    geometry_changed();
}
void HostForm::set_top(float v) {
    check_place(v);
    if (m_top == v) return;
    m_top = v;
    geometry_changed();
}
void HostForm::check_pixel_size(double width, double height) {
    // Sides are checked before the area. That keeps both numbers small enough for the int
    // conversions in the second message, and names the side that is too long.
    if (width > max_side_px || height > max_side_px)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: a form is at most " + std::to_string(max_side_px) +
                            " pixels " + (width > max_side_px ? "wide" : "high") +
                            "; this one would be " +
                            pixels_text(width > max_side_px ? width : height));
    // The product is taken in double, so it cannot overflow an integer. A form of 1000 x 500
    // pixels counts as 2,000,000 bytes.
    if (width * height * 4 > double(max_pixel_bytes))
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: a form of " + std::to_string(int(width)) + " x " +
                            std::to_string(int(height)) + " pixels is larger than the " +
                            std::to_string(max_pixel_bytes >> 20) +
                            " MiB of 4-byte pixels that a form may take");
}

void HostForm::set_width(float v) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too. Zero is allowed.
    if (!(v >= 0) || std::isinf(v))
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: a form's width is never negative");
    if (m_width == v) return;
    // The new width is checked together with the present height before anything is stored, so a
    // refused size leaves the form as it was. Setting both sides can therefore depend on the
    // order: growing one before shrinking the other may be refused.
    check_pixel_size(pixels_of(v, true), pixels_of(m_height, false));
    m_width = v;
    m_client->set_width(v);
    geometry_changed();
}
void HostForm::set_height(float v) {
    if (!(v >= 0) || std::isinf(v))
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: a form's height is never negative");
    if (m_height == v) return;
    // As for the width, checked against the other side as it stands now.
    check_pixel_size(pixels_of(m_width, true), pixels_of(v, false));
    m_height = v;
    m_client->set_height(v);
    geometry_changed();
}

// Only records the state and tells the observers; left, top, width and height stay as they are.
void HostForm::set_window_state(std::int16_t state) {
    if (state < Normal || state > Maximized)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: WindowState is 0 (normal), 1 (minimised) or 2 "
                        "(maximised), not " +
                            std::to_string(state));
    if (m_window_state == state) return;
    m_window_state = state;
    notify([&](FormObserver& o) { o.form_window_state_changed(*this); });
}

// The one notice for caption, border, place and size: observers are not told which of them changed
// and have to read the form again.
void HostForm::geometry_changed() {
    notify([&](FormObserver& o) { o.form_geometry_changed(*this); });
}

Element& HostForm::add_control(std::string_view progid, const std::string& name,
                               const Placement& at, PropertyBag* bag) {
    // Checked before the object is created, so that a full form does not create one just to drop
    // it.
    check_room();
    std::string registered;
    ObjectRef object = create_object(progid, registered);
    return add_control(std::move(object), std::move(registered), name, at, bag);
}

// `object` must not be null, as the site connects to it at once. The element returned is the
// extender that stands for the object on the form, not the object.
Element& HostForm::add_control(ObjectRef object, std::string progid, const std::string& name,
                               const Placement& at, PropertyBag* bag) {
    // This and the holder check throw before the form is touched, so a bad name or container needs
    // no undoing.
    std::string key = free_name(name);
    Element& parent = holder(at);
    auto ext = std::make_shared<Element>(ElementKind::Control, name);
    ext->move(at.left, at.top, at.width, at.height);
    ext->set_tag(at.tag);
    Element& e = parent.add_child(ext);
    // The site goes in before any start-up call, so events raised during those calls already reach
    // the observers.
    m_sites.push_back(std::make_unique<Site>(*this, e, object));
    // Any other kind of object is placed as well, but gets no site attached and no start-up calls.
    auto* uc = dynamic_cast<UserControl*>(object.get());
    if (uc) {
        uc->attach(m_sites.back().get());
        uc->surface().set_host(&e);
    }
    e.set_object(std::move(object), std::move(progid));
    m_controls.push_back(&e);
    // The key is copied, not moved, because the undoing below still needs it.
    m_by_name.emplace(key, &e);
    if (uc) {
        // A failure to read the bag leaves the control on the form in the state it reached:
        // it is still sized and shown, and the error reaches the caller after that.
        std::exception_ptr read_failure;
        try {
            // Initialize runs at the control's designed size; then the host gives it the
            // placed size, whose first Resize goes out whatever the size; then Show. These
            // calls change the control's elements many times over: the window hears of them
            // once, as a change of the whole surface, when they are done.
            const Element::HeldChanges held(uc->surface());
            uc->on_initialize();
            if (bag) {
                try {
                    uc->on_read_properties(*bag);
                } catch (const HostError&) {
                    read_failure = std::current_exception();
                }
            }
            uc->adopt_size(e);
            uc->on_resize();
            uc->on_show();
        } catch (...) {
            // A control that fails to start is not left half-placed on the form.
            uc->attach(nullptr);
            // The control lets go of its site and host element first, since both are removed in
            // the steps that follow.
            uc->surface().set_host(nullptr);
            m_controls.pop_back();
            m_by_name.erase(key);
            m_sites.pop_back();
            parent.remove_child(e);
            throw;
        }
        // Thrown outside the try block, so the control stays. The caller gets the error instead of
        // the reference and can still find the control by its name.
        if (read_failure) std::rethrow_exception(read_failure);
    }
    return e;
}

Element& HostForm::add_element(ElementKind kind, const std::string& name, const Placement& at) {
    // An intrinsic element needs no site or object: its events come through the client area's sink
    // instead.
    if (!is_intrinsic_control(kind)) throw not_an_intrinsic_control(element_kind_name(kind));
    std::string key = free_name(name);
    Element& parent = holder(at);
    auto el = std::make_shared<Element>(kind, name);
    el->move(at.left, at.top, at.width, at.height);
    el->set_tag(at.tag);
    Element& e = parent.add_child(el);
    m_controls.push_back(&e);
    m_by_name.emplace(std::move(key), &e);
    return e;
}

// Counts controls inside frames and boxes too, since m_controls lists them all whatever their
// container.
void HostForm::check_room() const {
    if (m_controls.size() >= max_controls)
        throw HostError(
            7, "Out of memory: a form holds at most " + std::to_string(max_controls) + " controls");
}

// Returns the element that becomes the parent; no container means the client area itself.
Element& HostForm::holder(const Placement& at) {
    Element* c = at.container;
    if (!c) return *m_client;
    // Only a container placed on this form holds its controls: an element of a control's own
    // layout, or of another form, is no place for them.
    if (control(c->display_name()) != c ||
        (c->kind() != ElementKind::Frame && c->kind() != ElementKind::PictureBox))
        throw HostError(err::InvalidCall,
                        "Invalid procedure call or argument: '" + c->display_name() +
                            "' is not a frame or picture box of the form '" + m_name + "'");
    // A control in a frame that lies directly on the form is at level 2, and one in a box inside
    // that frame at level 3, as each container between adds one.
    int level = 2;  // of the control to place
    for (const Element* x = c; x->parent() && x->parent() != m_client.get(); x = x->parent())
        ++level;
    if (level > max_levels)
        throw HostError(err::InvalidPropertyValue, "Invalid property value: controls lie at most " +
                                                       std::to_string(max_levels) +
                                                       " levels deep in frames and boxes");
    return *c;
}

// Returns the lookup key, not the name: lower case, so "Text1" and "TEXT1" cannot both be on one
// form. The element itself keeps the name as given.
std::string HostForm::free_name(const std::string& name) {
    check_room();
    std::string key = ascii_lower(name);
    if (m_by_name.contains(key))
        throw HostError(err::InvalidCall, "The form already has a control named '" + name + "'");
    return key;
}

// Finds controls inside containers too, and gives null for an unknown name.
Element* HostForm::control(std::string_view display_name) {
    // Controls of a form are never elements of an array: the display name is the name.
    const auto it = m_by_name.find(ascii_lower(display_name));
    return it == m_by_name.end() ? nullptr : it->second;
}

// Leaves the bag untouched for controls that are not user controls.
void HostForm::save_control(Element& control, PropertyBag& bag) {
    if (auto* uc = dynamic_cast<UserControl*>(control.object().get())) uc->on_write_properties(bag);
}

void HostForm::set_window_region(std::shared_ptr<const Region> region) {
    // Stored before the notice, so an observer that reads the region sees the new one. Equal
    // regions are not compared: each call sends the notice.
    m_region = std::move(region);
    notify([&](FormObserver& o) { o.form_region_changed(*this); });
}

void HostForm::caption_pressed() {
    notify([&](FormObserver& o) { o.form_caption_pressed(*this); });
}

// Tells the observers of every form in the handle map, not those of a single form; unloaded forms
// are no longer in it.
void HostForm::release_capture() {
    std::vector<HostForm*> forms;
    for (const auto& [handle, form] : handles()) forms.push_back(form);
    for (HostForm* form : forms) {
        form->notify([&](FormObserver& o) { o.capture_released(*form); });
    }
}

void HostForm::unload() {
    // The flag is set before the notice goes out, so an observer that unloads the form again from
    // inside it returns here and the notice is sent once.
    if (m_unloaded) return;
    m_unloaded = true;
    // The handle stops working before the observers hear of it. The controls stay in place until
    // the form is destroyed.
    handles().erase(m_hwnd);
    notify([&](FormObserver& o) { o.form_unloaded(*this); });
}

// Carries the events of elements to the observers, with the arguments passed as the same span, so
// what an observer writes there reaches the sender.
void HostForm::element_event(Element& element, std::string_view event, std::span<Variant> args) {
    notify([&](FormObserver& o) { o.element_event(*this, element, event, args); });
}

namespace {

Dispatch<HostForm> make_form_table() {
    using F = HostForm;
    // The numbers are the ids by which invoke finds a member, so they must stay distinct. Setters
    // go through the form's own methods and their checks. Each read of Controls makes a new
    // collection.
    return Dispatch<HostForm>("Form")
        .property_fn<std::int32_t>("hwnd", 1, [](F& f) { return f.hwnd(); })
        .property_fn<std::int32_t>("hdc", 2, [](F& f) { return f.hdc(); })
        .property_fn<float>(
            "Left", 3, [](F& f) { return f.left(); }, [](F& f, float v) { f.set_left(v); })
        .property_fn<float>(
            "Top", 4, [](F& f) { return f.top(); }, [](F& f, float v) { f.set_top(v); })
        .property_fn<float>(
            "Width", 5, [](F& f) { return f.width(); }, [](F& f, float v) { f.set_width(v); })
        .property_fn<float>(
            "Height", 6, [](F& f) { return f.height(); }, [](F& f, float v) { f.set_height(v); })
        .property_fn<std::string>(
            "Caption", 7, [](F& f) { return f.caption(); },
            [](F& f, std::string v) { f.set_caption(std::move(v)); })
        .property_fn<std::string>("Name", 8, [](F& f) { return f.name(); })
        .property_fn<ObjectRef>(
            "Controls", 9,
            [](F& f) -> ObjectRef { return std::make_shared<ControlsCollection>(f); })
        .method_fn("Unload", 10,
                   [](F& f, std::span<Variant>) {
                       // Marks the form as unloaded but does not destroy it; the script's
                       // reference stays valid.
                       f.unload();
                       return Variant();
                   })
        .property_fn<std::int16_t>(
            "WindowState", 11, [](F& f) { return f.window_state(); },
            [](F& f, std::int16_t v) { f.set_window_state(v); })
        .property_fn<ObjectRef>("ActiveControl", 12, [](F& f) -> ObjectRef {
            // With no active control the caller gets a null object, not an error.
            Element* e = f.active_control();
            return e ? e->shared_from_this() : nullptr;
        });
}

// Built apart from the guard, so that what every call runs stays small enough to be inlined.
const Dispatch<HostForm>& form_table() {
    // Built at the first call and shared by all forms, so it holds nothing that belongs to one
    // form.
    static const Dispatch<HostForm> t = make_form_table();
    return t;
}

}  // namespace

const TypeInfo& HostForm::static_type_info() {
    return form_table().type_info();
}

Variant HostForm::invoke(DispId id, Call call, std::span<Variant> args) {
    return form_table().invoke(*this, id, call, args);
}

}  // namespace lustrin
