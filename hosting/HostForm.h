#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Element.h"
#include "Nesting.h"
#include "Object.h"
#include "PropertyBag.h"
#include "Region.h"
#include "UserControl.h"

namespace lustrin {

class HostForm;

// Hears what happens on a form: the realisation keeps its window in step, the automation host
// records a log. Every method has an empty default.
class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void form_unloaded(HostForm& form) {}
    virtual void form_geometry_changed(HostForm& form) {}
    virtual void control_property_changed(HostForm& form, Element& control, std::string_view key) {}
    virtual void control_event(HostForm& form, Element& control, const EventInfo& event,
                               std::span<Variant> args) {}
    virtual void element_event(HostForm& form, Element& element, std::string_view event,
                               std::span<Variant> args) {}
    // The window's region changed (HostForm::window_region).
    virtual void form_region_changed(HostForm& form) {}
    // The form's WindowState changed (HostForm::window_state): its window follows.
    virtual void form_window_state_changed(HostForm& form) {}
    // The caption was pressed with the left button: the window system's interactive move of
    // the window runs from here until the button is released.
    virtual void form_caption_pressed(HostForm& form) {}
    // Any mouse capture held by the program ends: the press in progress is not the program's
    // any more (its release and click reach nobody).
    virtual void capture_released(HostForm& form) {}
    // The keyboard's focus moved from `from` to `to` (either may be nullptr).
    virtual void focus_changed(HostForm& form, Element* from, Element* to) {}
};

// What a form may hold, named as a script or a file names it: a ProgID ("Library.Class") names a
// class of user controls, any other name an intrinsic control. The names of kinds have no dot.
bool is_progid(std::string_view what);
// The intrinsic control named `name` (case-blind, as element_kind_from_name reads it). Error 5
// for an unknown name, and for a kind that is no intrinsic control ("'Form' is not an intrinsic
// control"), as HostForm::add_element refuses it.
ElementKind intrinsic_control_kind(std::string_view name);

// Where a control goes on its form: in the form's client area, or inside `container`, a frame
// or picture box of the same form, in the scale of whichever holds it.
struct Placement {
    float left = 0, top = 0, width = 0, height = 0;
    std::string tag;
    Element* container = nullptr;  // nullptr: the form's client area
};

// A host form: a top-level window's worth of elements and the user controls placed on it. Its
// place and size are in twips; "hwnd" and "hdc" are handles that the window-system calls accept.
class HostForm : public Object, public ElementEventSink {
public:
    explicit HostForm(std::string name);
    ~HostForm() override;

    static const TypeInfo& static_type_info();
    const TypeInfo& type_info() const override { return static_type_info(); }
    Variant invoke(DispId id, Call call, std::span<Variant> args) override;
    using Object::invoke;

    // The form whose "hwnd" is `handle`; nullptr when none (or unloaded).
    static HostForm* from_handle(std::int32_t handle);

    const std::string& name() const { return m_name; }
    Element& client() { return *m_client; }
    std::int32_t hwnd() const { return m_hwnd; }
    std::int32_t hdc() const { return m_hdc; }

    const std::string& caption() const { return m_caption; }
    void set_caption(std::string c);
    bool borderless() const { return m_borderless; }
    void set_borderless(bool b);
    float left() const { return m_left; }
    float top() const { return m_top; }
    float width() const { return m_width; }
    float height() const { return m_height; }
    void set_left(float v);
    void set_top(float v);
    void set_width(float v);
    void set_height(float v);

    // The largest form, in pixels at the services' twips per pixel: 32767 a side and 256 MiB of
    // 4-byte pixels, what the window that shows it or a screenshot of it may take. A larger
    // width or height is refused (380) before it is set, from a form file or from code alike.
    static constexpr std::int32_t max_side_px = 32767;
    static constexpr std::int64_t max_pixel_bytes = std::int64_t(256) << 20;
    // Error 380 unless a form of `width` x `height` pixels lies within those limits.
    static void check_pixel_size(double width, double height);

    // What the form's window is: shown at its size, minimised to an icon, or maximised; the
    // window sets it too when its user or the window manager changes it. A form that no window
    // shows keeps the value and does nothing else with it.
    enum WindowState : std::int16_t { Normal = 0, Minimized = 1, Maximized = 2 };
    std::int16_t window_state() const { return m_window_state; }
    // Any other value than 0, 1 or 2 is error 380.
    void set_window_state(std::int16_t state);

    // The most controls that a form holds; placing one more is error 7 (Out of memory), before
    // the control is created.
    static constexpr std::size_t max_controls = 10000;
    // The most levels of controls inside frames and picture boxes (a control on the form is at
    // level 1): a form file that holds them then stays within the nesting limit of the documents
    // that the runtime reads, as each level takes a list and an object, and its settings one more.
    static constexpr int max_levels = (max_nesting_depth - 2) / 2;

    // Places a user control of a registered class (or any object, such as a picture strip):
    // sends Initialize, ReadProperties when `bag` is given, Resize, then Show. A control that
    // fails any of them is taken off the form again, except when ReadProperties fails with a
    // runtime error: the control stays, placed and shown as far as it got, and the error is
    // thrown after Show.
    Element& add_control(std::string_view progid, const std::string& name, const Placement& at,
                         PropertyBag* bag = nullptr);
    Element& add_control(ObjectRef object, std::string progid, const std::string& name,
                         const Placement& at, PropertyBag* bag = nullptr);
    // Places an intrinsic control ("Label", "PictureBox", "Frame", ...); any other kind is
    // error 5, as for intrinsic_control_kind.
    // Both refuse a container that is not a frame or picture box of this form (error 5), and a
    // control that would lie deeper than max_levels (380).
    Element& add_element(ElementKind kind, const std::string& name, const Placement& at);
    // Every control on the form, those inside frames and picture boxes included, in the order
    // they were placed.
    const std::vector<Element*>& controls() const { return m_controls; }
    Element* control(std::string_view display_name);

    // Runs the control's WriteProperties into `bag`.
    void save_control(Element& control, PropertyBag& bag);

    // The run-time property settings that a form file gave a control (name and value as loaded),
    // kept so that saving the form writes them again.
    using Settings = std::vector<std::pair<std::string, Variant>>;
    Settings& file_settings(const Element& control) { return m_file_settings[&control]; }

    // False while a designer hosts the form: its controls then run in design mode.
    bool user_mode() const { return m_user_mode; }
    void set_user_mode(bool b) { m_user_mode = b; }

    // The window's region, in window pixels: the window shows only these pixels. None (the
    // default) shows the whole window. Set through SetWindowRgn (WindowSystem.h).
    const std::shared_ptr<const Region>& window_region() const { return m_region; }
    void set_window_region(std::shared_ptr<const Region> region);
    // What the window system does on a press of the caption: observers start the move.
    void caption_pressed();
    // Tells the observers of every loaded form that mouse capture ends.
    static void release_capture();

    // Closes the form: observers hear it once; later calls do nothing.
    void unload();
    bool unloaded() const { return m_unloaded; }

    void add_observer(FormObserver* o) { m_observers.push_back(o); }
    void remove_observer(FormObserver* o) { std::erase(m_observers, o); }

    void element_event(Element& element, std::string_view event, std::span<Variant> args) override;

    // The keyboard's focus (FormFocus.cpp), in tab order as FocusOrder.h keeps it. The element
    // that has it: an intrinsic control, an element of a control's surface, or the extender of
    // a user control that takes the focus itself; nullptr while nothing has it.
    Element* focus() const;
    // Gives `element` the focus when it takes it (can_take_focus; never in design mode); false
    // when it cannot. What the focus leaves hears LostFocus, then what it enters GotFocus,
    // innermost first in each: an element as an event of its own, a user control as the host's
    // call, after which its extender raises the event to whoever holds the control. A handler that
    // moves the focus again ends the notices of this move.
    bool set_focus(Element& element);
    bool request_focus(Element& element) override { return set_focus(element); }
    // Gives the focus to the stop after the one that has it (`forward` false: before it), round
    // from the last to the first; false when the form has no stop.
    bool move_focus(bool forward);
    // Gives the focus to the first stop when nothing has it, and when what has it cannot keep it
    // (hidden, disabled, left the form) to the stop after its place.
    void keep_focus();
    // The control of the form that holds the focus, for a constituent the placed control whose
    // surface holds it (the form's ActiveControl); nullptr when nothing has it.
    Element* active_control() const;

private:
    class Site;
    void geometry_changed();
    // Refuses a name that a control of the form has already (error 5); returns its key.
    std::string free_name(const std::string& name);
    // Error 7 when the form already holds max_controls.
    void check_room() const;
    // The element that holds a control placed `at`: the client area or a container of the form.
    Element& holder(const Placement& at);

    std::string m_name;
    std::shared_ptr<Element> m_client;
    std::int32_t m_hwnd;
    std::int32_t m_hdc;
    std::string m_caption;
    bool m_borderless = false;
    bool m_unloaded = false;
    bool m_user_mode = true;
    std::int16_t m_window_state = Normal;
    float m_left = 0, m_top = 0, m_width = 4800, m_height = 3600;
    std::shared_ptr<const Region> m_region;
    std::vector<Element*> m_controls;
    // The controls by their names in lower case, so that placing one costs the same however many
    // the form holds.
    std::unordered_map<std::string, Element*> m_by_name;
    std::vector<std::unique_ptr<Site>> m_sites;
    std::vector<FormObserver*> m_observers;
    std::unordered_map<const Element*, Settings> m_file_settings;
    std::weak_ptr<Object> m_focus;
    // What has heard GotFocus and not yet LostFocus: the focus and the controls around it,
    // innermost first.
    std::vector<std::weak_ptr<Object>> m_heard;

    // Tells `f` to each observer listed when the notice starts and still listed when its turn
    // comes: one that an earlier observer removed (a window closed by a handler) is not called,
    // and one added meanwhile hears the next notice.
    template <class F>
    void notify(F&& f);
};

template <class F>
void HostForm::notify(F&& f) {
    // Forms have a few observers: a copy on the stack, without an allocation for each notice.
    constexpr std::size_t kInline = 8;
    FormObserver* inline_copy[kInline];
    std::vector<FormObserver*> heap_copy;
    std::span<FormObserver* const> listed;
    if (m_observers.size() <= kInline) {
        std::copy(m_observers.begin(), m_observers.end(), inline_copy);
        listed = std::span<FormObserver* const>(inline_copy, m_observers.size());
    } else {
        heap_copy = m_observers;
        listed = heap_copy;
    }
    for (FormObserver* o : listed)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) f(*o);
}

}  // namespace lustrin
