#include "ProgressBar.h"

#include <QEvent>

#include <array>

#include "ControlHost.h"

namespace Lustrin {

using lustrin::Call;
using lustrin::Variant;

struct ProgressBar::Private {
    // The control's DISPID of its value, resolved once: setValue is called in loops.
    int valor = 0;
    int reported = 0;
};

ProgressBar::ProgressBar(QWidget* parent)
    : ControlWidgetOf(parent, "Progreso1"), d(std::make_unique<Private>()) {
    d->valor = control().type_info().dispid_of("valor");
    d->reported = value();
    resize(host().designed_size());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar raises no events: a button released below its track resets it, which only a look
    // at the value once the window has handled the release tells.
    host().window().installEventFilter(this);
}

bool ProgressBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, &ProgressBar::report_value, Qt::QueuedConnection);
    return ControlWidget::eventFilter(watched, event);
}

void ProgressBar::report_value() {
    const int now = value();
    if (now == d->reported) return;
    d->reported = now;
    emit valueChanged(now);
}

// Defined here because the unique_ptr needs ControlHost to be complete when it deletes it.
ProgressBar::~ProgressBar() = default;

int ProgressBar::value() const {
    return control().invoke(lustrin::DispIdValue, Call::Get, {}).to_long();
}

int ProgressBar::maximum() const {
    return control().get("Max").to_long();
}

bool ProgressBar::showPercentage() const {
    return control().get("MostrarPorcentaje").to_boolean() != lustrin::False;
}

void ProgressBar::setMaximum(int maximum) {
    control().let("Max", Variant(std::int32_t(maximum)));
}

void ProgressBar::setShowPercentage(bool show) {
    control().let("MostrarPorcentaje", Variant(show));
}

void ProgressBar::setValue(int value) {
    std::array<Variant, 1> args{Variant(std::int32_t(value))};
    control().invoke(d->valor, Call::Let, args);
    report_value();
}

void ProgressBar::reset() {
    control().invoke("UserControl_Initialize", Call::Method, {});
    report_value();
}

QSize ProgressBar::sizeHint() const {
    return host().designed_size();
}

QSize ProgressBar::minimumSizeHint() const {
    return host().designed_size();
}

}  // namespace Lustrin
