/*
 * Presents a hosted progress bar control as a Qt widget. Properties are read from and written to
 * the control through its late-bound members; the only value kept here is the one last announced.
 * setValue, reset and a mouse release in the hosted window all lead to report_value, the one place
 * that emits valueChanged.
 */
#include "ProgressBar.h"

#include <QEvent>
#include <QResizeEvent>

#include <array>

#include "ControlHost.h"

namespace Lustrin {

using lustrin::Call;
using lustrin::Variant;

ProgressBar::ProgressBar(QWidget* parent)
    : QWidget(parent),
      m_host(std::make_unique<ControlHost>(*this, "Faldren.Progreso", "Progreso1")),
      m_valor(m_host->control().type_info().dispid_of("valor")) {
    // The control's starting value counts as already reported, so it is not announced as a change.
    m_reported = value();
    resize(m_host->designed_size());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar raises no events: a button released below its track resets it, which only a look
    // at the value once the window has handled the release tells.
    m_host->window().installEventFilter(this);
}

bool ProgressBar::eventFilter(QObject* watched, QEvent* event) {
    // An event filter runs before the watched window gets the event, so the check is queued to run
    // after the release has been handled.
    if (event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, &ProgressBar::report_value, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ProgressBar::report_value() {
    const int now = value();
    if (now == m_reported) return;
    // Stored before the emit, so a slot that calls setValue is compared with the new value: going
    // from 40 to 55 emits 55 once.
    m_reported = now;
    emit valueChanged(now);
}

// Defined here because the unique_ptr needs ControlHost to be complete when it deletes it.
ProgressBar::~ProgressBar() = default;

QImage ProgressBar::toolboxBitmap() {
    return ControlHost::toolbox_bitmap("Faldren.Progreso", "faldren");
}

lustrin::Object& ProgressBar::control() const {
    return m_host->control();
}

int ProgressBar::value() const {
    return m_host->control().invoke(lustrin::DispIdValue, Call::Get, {}).to_long();
}

int ProgressBar::maximum() const {
    return m_host->control().get("Max").to_long();
}

bool ProgressBar::showPercentage() const {
    return m_host->control().get("MostrarPorcentaje").to_boolean() != lustrin::False;
}

void ProgressBar::setMaximum(int maximum) {
    m_host->control().let("Max", Variant(std::int32_t(maximum)));
}

void ProgressBar::setShowPercentage(bool show) {
    m_host->control().let("MostrarPorcentaje", Variant(show));
}

void ProgressBar::setValue(int value) {
    std::array<Variant, 1> args{Variant(std::int32_t(value))};
    // If the control refuses the value, the exception leaves from here and m_reported stays as it
    // was.
    m_host->control().invoke(m_valor, Call::Let, args);
    report_value();
}

void ProgressBar::reset() {
    m_host->control().invoke("UserControl_Initialize", Call::Method, {});
    report_value();
}

QSize ProgressBar::sizeHint() const {
    return m_host->designed_size();
}

QSize ProgressBar::minimumSizeHint() const {
    return m_host->designed_size();
}

void ProgressBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_host->resize(event->size());
}

}  // namespace Lustrin
