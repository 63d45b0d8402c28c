#include "UserControl.h"

#include <cassert>

#include "HostError.h"
#include "Layout.h"
#include "Registry.h"
#include "Resources.h"
#include "Services.h"
#include "Text.h"

namespace lustrin {

namespace {

// Every control's surface has this name: one text for them all.
const std::string& surface_name() {
    static const std::string& name = *new std::string("UserControl");
    return name;
}

}  // namespace

UserControl::UserControl()
    : m_surface(std::make_shared<Element>(ElementKind::Surface, LastingName{surface_name()})) {
    m_surface->set_event_sink(&m_events);
}

void UserControl::SurfaceEvents::element_event(Element& element, std::string_view event,
                                               std::span<Variant> args) {
    // Whoever hears the control while it handles the event (a page's selected control, a form's
    // code) may drop the last reference to it; it lives until the event has been handled.
    const ObjectRef alive = m_owner.weak_from_this().lock();
    if (m_owner.surface().key_preview() && &element != &m_owner.surface() &&
        (equals_ignore_case(event, "KeyDown") || equals_ignore_case(event, "KeyUp") ||
         equals_ignore_case(event, "KeyPress")))
        m_owner.deliver(event, args);
    m_owner.element_event(element, event, args);
}

bool UserControl::SurfaceEvents::request_focus(Element& element) {
    Element* extender = m_owner.surface().host();
    ElementEventSink* sink = extender ? extender->event_sink() : nullptr;
    return sink && sink->request_focus(element);
}

UserControl::~UserControl() {
    m_surface->set_event_sink(nullptr);
}

void UserControl::set_size_twips(float width, float height) {
    if (Element* ext = m_site ? m_site->extender() : nullptr) {
        // The extender is placed in its container's scale; the change comes back through
        // extender_resized, which sends Resize.
        const Element* container = ext->parent();
        const bool px = container && container->scale_mode() == ScaleMode::Pixels;
        ext->move(ext->left(), ext->top(), px ? width / services().twips_per_pixel_x() : width,
                  px ? height / services().twips_per_pixel_y() : height);
        return;
    }
    if (width == m_width_twips && height == m_height_twips) return;
    m_width_twips = width;
    m_height_twips = height;
    m_surface->move(0, 0, width, height);
    on_resize();
}

bool UserControl::adopt_size(const Element& extender) {
    const Element* container = extender.parent();
    const bool px = container && container->scale_mode() == ScaleMode::Pixels;
    const float w = px ? extender.width() * services().twips_per_pixel_x() : extender.width();
    const float h = px ? extender.height() * services().twips_per_pixel_y() : extender.height();
    if (w == m_width_twips && h == m_height_twips) return false;
    m_width_twips = w;
    m_height_twips = h;
    m_surface->move(0, 0, w, h);
    return true;
}

void UserControl::extender_resized(Element& extender) {
    if (adopt_size(extender)) on_resize();
}

void UserControl::deliver(std::string_view call, std::span<Variant> args) {
    auto need = [&](std::size_t n) {
        if (args.size() != n)
            throw HostError(450, "Wrong number of arguments for " + std::string(call) + ": " +
                                     std::to_string(n) + " expected");
    };
    auto by_ref16 = [&](std::size_t i, auto&& fn) {
        std::int16_t v = args[i].to_integer();
        fn(v);
        args[i] = Variant(v);
    };
    if (equals_ignore_case(call, "Initialize")) {
        need(0);
        on_initialize();
    } else if (equals_ignore_case(call, "Resize")) {
        need(0);
        on_resize();
    } else if (equals_ignore_case(call, "Show")) {
        need(0);
        on_show();
    } else if (equals_ignore_case(call, "GotFocus")) {
        need(0);
        on_got_focus();
        raise_extender_event(ExtenderGotFocus);
    } else if (equals_ignore_case(call, "LostFocus")) {
        need(0);
        on_lost_focus();
        raise_extender_event(ExtenderLostFocus);
    } else if (equals_ignore_case(call, "Click")) {
        need(0);
        on_click();
    } else if (equals_ignore_case(call, "DblClick")) {
        need(0);
        on_dbl_click();
    } else if (equals_ignore_case(call, "KeyDown") || equals_ignore_case(call, "KeyUp")) {
        need(2);
        std::int16_t code = args[0].to_integer(), shift = args[1].to_integer();
        if (equals_ignore_case(call, "KeyDown"))
            on_key_down(code, shift);
        else
            on_key_up(code, shift);
        args[0] = Variant(code);
        args[1] = Variant(shift);
    } else if (equals_ignore_case(call, "KeyPress")) {
        need(1);
        by_ref16(0, [&](std::int16_t& a) { on_key_press(a); });
    } else if (equals_ignore_case(call, "MouseDown") || equals_ignore_case(call, "MouseUp") ||
               equals_ignore_case(call, "MouseMove")) {
        need(4);
        const std::int16_t button = args[0].to_integer(), shift = args[1].to_integer();
        const float x = args[2].to_single(), y = args[3].to_single();
        if (equals_ignore_case(call, "MouseDown"))
            on_mouse_down(button, shift, x, y);
        else if (equals_ignore_case(call, "MouseUp"))
            on_mouse_up(button, shift, x, y);
        else
            on_mouse_move(button, shift, x, y);
    } else {
        throw HostError(err::InvalidCall, "Unknown host call '" + std::string(call) + "'");
    }
}

void UserControl::raise_extender_event(std::string_view event) {
    Element* extender = m_surface->host();
    if (!extender) return;
    // The holder's handler may take the control off its form or out of its array.
    const ObjectRef keep = extender->shared_from_this();
    if (ElementEventSink* sink = extender->event_sink()) sink->element_event(*extender, event, {});
}

bool is_extender_event(std::string_view event) {
    return equals_ignore_case(event, ExtenderGotFocus) ||
           equals_ignore_case(event, ExtenderLostFocus);
}

void UserControl::load_layout(std::string_view resource_id, std::string_view path) {
    layout_template(resource_id, path).build(*m_surface);
    // The layout's surface size is the control's designed size, in twips.
    m_width_twips = m_surface->width();
    m_height_twips = m_surface->height();
}

Element& UserControl::child(std::string_view display_name) {
    Element* e = m_surface->find_path(display_name);
    assert(e && "the layout has no element by that name");
    if (!e) throw HostError(err::NoSuchElement, "No element '" + std::string(display_name) + "'");
    return *e;
}

Object& UserControl::child_object(std::string_view display_name) {
    Element& e = child(display_name);
    assert(e.object() && "the element holds no object");
    if (!e.object()) throw HostError(err::ObjectRequired);
    return *e.object();
}

namespace {

// The site of a control inside another control's surface. It hands the control's events to the
// holder as events of the extender element, as it does the extender's own (GotFocus). It holds
// its extender weakly: an element unloaded from its array may go while a script still holds the
// control, whose events then reach nobody.
class ConstituentSite : public ControlSite {
public:
    ConstituentSite(Element& extender, UserControl& control)
        : m_extender(extender.weak_from_this()), m_control(control) {
        m_cookie =
            control.connect([this](Object&, const EventInfo& event, std::span<Variant> args) {
                const auto held = m_extender.lock();
                auto* element = static_cast<Element*>(held.get());
                if (ElementEventSink* sink = element ? element->event_sink() : nullptr)
                    sink->element_event(*element, event.name, args);
            });
    }
    ~ConstituentSite() override { m_control.disconnect(m_cookie); }
    // The holder's form: the extender's tree is the surface of the control that holds it.
    ObjectRef parent_form() override {
        const auto extender = m_extender.lock();
        Element* holder = extender ? static_cast<Element*>(extender.get())->root().host() : nullptr;
        auto* uc = holder ? dynamic_cast<UserControl*>(holder->object().get()) : nullptr;
        return uc && uc->site() ? uc->site()->parent_form() : nullptr;
    }
    // Nothing of a constituent control goes into a property bag of the host.
    void property_changed(std::string_view) override {}
    ObjectRef create_object(std::string_view progid) override {
        return lustrin::create_object(progid);
    }
    Element* extender() override { return static_cast<Element*>(m_extender.lock().get()); }

private:
    std::weak_ptr<Object> m_extender;
    UserControl& m_control;  // owns the site
    int m_cookie = 0;
};

}  // namespace

void UserControl::attach_owned(std::unique_ptr<ControlSite> site) {
    m_site = site.get();
    m_owned_site = std::move(site);
}

void UserControl::detach() {
    m_site = nullptr;
    m_owned_site.reset();
    m_surface->set_host(nullptr);
}

void host_constituent(Element& extender, ObjectRef object, std::string progid) {
    auto* uc = dynamic_cast<UserControl*>(object.get());
    extender.set_object(std::move(object), std::move(progid));
    if (!uc) return;
    uc->attach_owned(std::make_unique<ConstituentSite>(extender, *uc));
    uc->surface().set_host(&extender);
    // Told as one change of the surface once the first calls are done.
    const Element::HeldChanges held(uc->surface());
    uc->on_initialize();
    uc->adopt_size(extender);
    uc->on_resize();
    uc->on_show();
}

UserControl* control_of(Object& o) {
    if (auto* uc = dynamic_cast<UserControl*>(&o)) return uc;
    if (auto* e = dynamic_cast<Element*>(&o); e && e->kind() == ElementKind::Control)
        return dynamic_cast<UserControl*>(e->object().get());
    return nullptr;
}

}  // namespace lustrin
