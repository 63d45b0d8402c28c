#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hosting/HostForm.h"

class QWidget;

namespace lustrin::qt {
class FormWindow;
}

namespace Lustrin {

// What every widget of this library does to hold a real control: a host form of its own with
// the control placed on it (created by its ProgID through the registry, so the same library and
// skins serve the widget as any other host), shown as a child window of the widget that covers
// it and takes the input; the form, and with it the control, follows the widget's size.
class ControlHost : public lustrin::FormObserver {
public:
    using EventHandler = std::function<void(std::string_view event, std::span<lustrin::Variant>)>;

    // The 16 x 15 toolbox bitmap (bitmap resource 30000) of the library that serves `progid`,
    // whose resources are registered under `resource_id`; the library is loaded through the
    // registry to reach it. A null image when the library cannot be had.
    static QImage toolbox_bitmap(std::string_view progid, std::string_view resource_id);

    // Fails with the runtime's error (429 when the ProgID is not registered).
    ControlHost(QWidget& owner, std::string_view progid, const std::string& name);
    ~ControlHost() override;
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    // The control's extender on the form: late-bound members by name reach the control.
    lustrin::Element& extender() { return *m_extender; }
    lustrin::Object& control() { return *m_extender->object(); }
    lustrin::HostForm& form() { return *m_form; }
    // The child window that paints the form and takes the input.
    QWidget& window();

    // The control's size now, in device pixels (a control may size itself, as a tab header does
    // to its caption).
    QSize control_size() const;
    // The control's designed size, in device pixels.
    QSize designed_size() const { return m_designed; }
    // Sizes the form and the control to `pixels`.
    void resize(QSize pixels);

    // Each event that the control raises, with its arguments (by-reference ones may be changed).
    void on_event(EventHandler handler) { m_handler = std::move(handler); }
    // The control has resized its form (a frame sizes its form to itself), in device pixels.
    void on_form_resized(std::function<void(QSize)> handler) { m_resized = std::move(handler); }
    // The control has unloaded its form (a frame's close button).
    void on_unloaded(std::function<void()> handler) { m_unloaded = std::move(handler); }
    // The control has given its form a window region (a frame's outline): nullptr for none.
    void on_region_changed(std::function<void(const lustrin::Region*)> handler) {
        m_region_changed = std::move(handler);
    }
    // The control asks the window system to move its window with the pointer (a frame's title).
    void on_caption_pressed(std::function<void()> handler) {
        m_caption_pressed = std::move(handler);
    }

    void control_event(lustrin::HostForm& form, lustrin::Element& control,
                       const lustrin::EventInfo& event, std::span<lustrin::Variant> args) override;
    void form_geometry_changed(lustrin::HostForm& form) override;
    void form_unloaded(lustrin::HostForm& form) override;
    void form_region_changed(lustrin::HostForm& form) override;
    void form_caption_pressed(lustrin::HostForm& form) override;

private:
    std::shared_ptr<lustrin::HostForm> m_form;
    lustrin::Element* m_extender = nullptr;
    lustrin::qt::FormWindow* m_window = nullptr;
    QSize m_designed;
    EventHandler m_handler;
    std::function<void(QSize)> m_resized;
    std::function<void()> m_unloaded;
    std::function<void(const lustrin::Region*)> m_region_changed;
    std::function<void()> m_caption_pressed;
    bool m_resizing = false;  // the widget is sizing the form: no echo back
};

}  // namespace Lustrin
