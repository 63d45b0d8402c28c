#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Element.h"
#include "Object.h"
#include "PropertyBag.h"

namespace lustrin {

struct AccessibleNode;
struct AccessibleView;

// What a host offers a control that it has placed.
class ControlSite {
public:
    virtual ~ControlSite() = default;
    // The form that holds the control, reached late-bound by member name ("hwnd", "Height", ...).
    virtual ObjectRef parent_form() = 0;
    // A value that belongs in the property bag has changed; `key` is its bag key.
    virtual void property_changed(std::string_view key) = 0;
    // A new object of a registered class (error 429 when the ProgID is not registered).
    virtual ObjectRef create_object(std::string_view progid) = 0;
    // The element of the host that holds the control (its extender), if any.
    virtual Element* extender() = 0;
    // False while a designer hosts the control.
    virtual bool user_mode() const { return true; }
};

// Receives the events of the elements of a tree (a click on an image, a key in a text box). The
// root of a control's surface sends them to the control; a form's root to its host.
class ElementEventSink {
public:
    virtual ~ElementEventSink() = default;
    virtual void element_event(Element& element, std::string_view event,
                               std::span<Variant> args) = 0;
    // An element of the tree asks for the keyboard's focus (its SetFocus); true when it got it.
    // A form gives it; a control's surface asks whoever holds the control.
    virtual bool request_focus(Element& element) { return false; }
};

// The events that a control's extender raises to whoever holds the control (its form's code, or
// the control whose layout or element array holds it), whatever the control's class: delivered
// as events of the extender element.
inline constexpr std::string_view ExtenderGotFocus = "GotFocus";
inline constexpr std::string_view ExtenderLostFocus = "LostFocus";
bool is_extender_event(std::string_view event);

// The base of every control: a surface with its designed child elements, the calls that the host
// sends, and the way back to the host (its site). Handlers that a control does not override do
// nothing.
class UserControl : public Object, public ExtenderClient, public ElementEventSink {
public:
    UserControl();
    ~UserControl() override;

    Element& surface() override { return *m_surface; }
    const Element& surface() const { return *m_surface; }
    ControlSite* site() const { return m_site; }
    void attach(ControlSite* site) { m_site = site; }
    // A site that the control keeps for itself (a constituent control's, see host_constituent).
    void attach_owned(std::unique_ptr<ControlSite> site);
    // Takes the control off whatever held it: no site, no extender.
    void detach();

    // The control's own size, in twips whatever its scale.
    float width_twips() const { return m_width_twips; }
    float height_twips() const { return m_height_twips; }
    // Sets the control's own size, as the host does; sends Resize when it changed.
    void set_size_twips(float width, float height);

    // Calls from the host.
    virtual void on_initialize() {}
    virtual void on_read_properties(PropertyBag& bag) {}
    virtual void on_write_properties(PropertyBag& bag) {}
    virtual void on_resize() {}
    virtual void on_show() {}
    virtual void on_got_focus() {}
    virtual void on_lost_focus() {}
    virtual void on_key_down(std::int16_t& key_code, std::int16_t& shift) {}
    virtual void on_key_up(std::int16_t& key_code, std::int16_t& shift) {}
    virtual void on_key_press(std::int16_t& key_ascii) {}
    virtual void on_mouse_down(std::int16_t button, std::int16_t shift, float x, float y) {}
    virtual void on_mouse_up(std::int16_t button, std::int16_t shift, float x, float y) {}
    virtual void on_mouse_move(std::int16_t button, std::int16_t shift, float x, float y) {}
    virtual void on_click() {}
    virtual void on_dbl_click() {}

    // The ProgIDs of the control's property pages, in the order a designer lists them.
    virtual std::vector<std::string> property_pages() const { return {}; }

    // How a screen reader is told of the control (Accessible.h). `node` comes as for any
    // control: a focusable pane with its extender's tool tip and states, holding the labels,
    // intrinsic controls and constituent controls that its surface shows; the control gives it
    // its role, name, value and parts.
    virtual void describe_accessible(AccessibleNode& node, const AccessibleView& view) {}

    // A control that shows one page of several (a tab container) steps `delta` pages on, as the
    // host's Ctrl+Tab (1) and Ctrl+Shift+Tab (-1) ask, and says true; any other says false.
    virtual bool step_page(int delta) { return false; }

    // Delivers a host call by its name ("Resize", "MouseUp", ...) with its arguments, as a
    // host's event loop or an automation script does. Unknown names: error 5. GotFocus and
    // LostFocus run the control's own handler, then its extender raises the event to the
    // control's holder.
    void deliver(std::string_view call, std::span<Variant> args);

    // Events of the control's own elements and constituent controls. Default: ignored.
    void element_event(Element& element, std::string_view event, std::span<Variant> args) override {
    }

    void extender_resized(Element& extender) override;
    // Takes the extender's size as the control's own without sending Resize; true if it changed.
    bool adopt_size(const Element& extender);

protected:
    // Builds the surface's children from a layout (see Layout.h) embedded under `resource_id`.
    void load_layout(std::string_view resource_id, std::string_view path);
    // An element of the surface by display name ("grafico(3)"); a missing one is a programming
    // error in the control, so this asserts.
    Element& child(std::string_view display_name);
    // The object inside a constituent element (a picture strip, a header control).
    Object& child_object(std::string_view display_name);

    void property_changed(std::string_view key) {
        if (m_site) m_site->property_changed(key);
    }
    ObjectRef parent_form() const { return m_site ? m_site->parent_form() : nullptr; }

private:
    // The sink of the surface's tree: with key preview on, a key event of an element reaches the
    // control's own key handler first, then, as every event does, element_event.
    class SurfaceEvents : public ElementEventSink {
    public:
        explicit SurfaceEvents(UserControl& owner) : m_owner(owner) {}
        void element_event(Element& element, std::string_view event,
                           std::span<Variant> args) override;
        bool request_focus(Element& element) override;

    private:
        UserControl& m_owner;
    };
    void raise_extender_event(std::string_view event);

    std::shared_ptr<Element> m_surface;
    SurfaceEvents m_events{*this};
    ControlSite* m_site = nullptr;
    std::unique_ptr<ControlSite> m_owned_site;
    float m_width_twips = 0;
    float m_height_twips = 0;
};

// Puts `object` inside the constituent element `extender` of another tree (a control's layout, an
// element array). A user control is linked to the element and gets a site of its own, as a
// placed control does: its extender is the element (so that sizing itself resizes the element),
// its form is its holder's, and its events reach the holder's element_event as events of the
// element. It receives Initialize at its designed size, then takes the
// element's size with the first Resize, then Show.
void host_constituent(Element& extender, ObjectRef object, std::string progid);

// The user control that an object stands for: the control itself, or the constituent element
// (an extender) that holds it; null for anything else.
UserControl* control_of(Object& o);

}  // namespace lustrin
