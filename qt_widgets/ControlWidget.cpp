/*
 * Forwards a QWidget's construction, resizing and control access to the ControlHost it owns, which
 * creates the control and its child window.
 */
#include "ControlWidget.h"

#include <QResizeEvent>

#include "ControlHost.h"

namespace Lustrin {

ControlWidget::ControlWidget(QWidget* parent, const char* progid, const char* name)
    : QWidget(parent), m_host(std::make_unique<ControlHost>(*this, progid, name)) {}

// Defaulted here, where ControlHost is a complete type, as the unique_ptr's deleter requires.
ControlWidget::~ControlWidget() = default;

lustrin::Object& ControlWidget::control() const {
    return m_host->control();
}

ControlHost& ControlWidget::host() const {
    return *m_host;
}

void ControlWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_host->resize(event->size());
}

QImage ControlWidget::toolbox_bitmap(const char* progid, const char* resource_id) {
    return ControlHost::toolbox_bitmap(progid, resource_id);
}

}  // namespace Lustrin
