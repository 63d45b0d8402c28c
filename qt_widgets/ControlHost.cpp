#include "ControlHost.h"

#include <QWidget>

#include "hosting/HostError.h"
#include "hosting/Registry.h"
#include "hosting/Resources.h"
#include "hosting/UserControl.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"

namespace Lustrin {

namespace {

// A Qt program that uses the widgets installs no runtime services of its own: the first widget
// installs Qt's for the life of the process, unless the program has installed some already.
void ensure_services() {
    static lustrin::qt::QtServices services;
    lustrin::Services* installed = lustrin::install_services(nullptr);
    lustrin::install_services(installed ? installed : &services);
}

}  // namespace

QImage ControlHost::toolbox_bitmap(std::string_view progid, std::string_view resource_id) {
    ensure_services();
    try {
        // A library's resources are registered when it is loaded, which creating one of its
        // objects does.
        lustrin::create_object(progid);
        const auto bytes = lustrin::resource(resource_id, lustrin::ResourceKind::Bitmap, 30000);
        return QImage::fromData(bytes.data(), int(bytes.size()), "BMP");
    } catch (const lustrin::HostError&) {
        return {};
    }
}

ControlHost::ControlHost(QWidget& owner, std::string_view progid, const std::string& name)
    : m_form(std::make_shared<lustrin::HostForm>(name)) {
    ensure_services();
    lustrin::ObjectRef object = lustrin::create_object(progid);
    const auto scale = lustrin::qt::DeviceScale::current();
    float width = 0, height = 0;
    if (auto* control = dynamic_cast<lustrin::UserControl*>(object.get())) {
        // The size its layout was designed at, before placing makes it the extender's.
        width = control->surface().width();
        height = control->surface().height();
        m_designed = scale.root_size(control->surface());
    }
    m_form->set_width(width);
    m_form->set_height(height);
    m_extender = &m_form->add_control(std::move(object), std::string(progid), name,
                                      {0, 0, width, height, {}});
    m_form->add_observer(this);
    // A child that covers the widget, not a window of its own.
    m_window = new lustrin::qt::FormWindow(m_form, &owner, /*embedded=*/true);
    m_window->move(0, 0);
    m_window->show();
}

ControlHost::~ControlHost() {
    m_form->remove_observer(this);  // the form's last notices concern no widget any more
    delete m_window;
    m_form->unload();
}

QSize ControlHost::control_size() const {
    const auto scale = lustrin::qt::DeviceScale::current();
    return QSize(scale.px_x(m_extender->width(), lustrin::ScaleMode::Twips),
                 scale.px_y(m_extender->height(), lustrin::ScaleMode::Twips));
}

QWidget& ControlHost::window() {
    return *m_window;
}

void ControlHost::resize(QSize pixels) {
    const auto scale = lustrin::qt::DeviceScale::current();
    // A form already of this size in pixels keeps its twips: a control that sized itself to
    // 8000 twips must not be cut to the 7995 of the 533 pixels that show it.
    if (pixels == QSize(scale.px_x(m_form->width(), lustrin::ScaleMode::Twips),
                        scale.px_y(m_form->height(), lustrin::ScaleMode::Twips)))
        return;
    const float width = scale.unit_x(float(pixels.width()), lustrin::ScaleMode::Twips);
    const float height = scale.unit_y(float(pixels.height()), lustrin::ScaleMode::Twips);
    m_resizing = true;
    try {
        m_form->set_width(width);
        m_form->set_height(height);
        m_extender->set_width(width);
        m_extender->set_height(height);
    } catch (...) {
        m_resizing = false;
        throw;
    }
    m_resizing = false;
}

void ControlHost::form_geometry_changed(lustrin::HostForm& form) {
    if (m_resizing) return;
    // The embedded window stays at the widget's corner whatever place the control gives its form.
    if (!m_resized) return;
    const auto scale = lustrin::qt::DeviceScale::current();
    m_resized(QSize(scale.px_x(form.width(), lustrin::ScaleMode::Twips),
                    scale.px_y(form.height(), lustrin::ScaleMode::Twips)));
}

void ControlHost::form_unloaded(lustrin::HostForm&) {
    if (m_unloaded) m_unloaded();
}

void ControlHost::form_region_changed(lustrin::HostForm& form) {
    if (m_region_changed) m_region_changed(form.window_region().get());
}

void ControlHost::form_caption_pressed(lustrin::HostForm&) {
    if (m_caption_pressed) m_caption_pressed();
}

void ControlHost::control_event(lustrin::HostForm&, lustrin::Element& control,
                                const lustrin::EventInfo& event, std::span<lustrin::Variant> args) {
    if (&control == m_extender && m_handler) m_handler(event.name, args);
}

}  // namespace Lustrin
