#include "WindowFrame.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include "ControlHost.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "hosting/qt/DeviceScale.h"

namespace Lustrin {

using lustrin::Variant;

namespace {

bool is(std::string_view a, const char* b) {
    return lustrin::equals_ignore_case(a, b);
}

}  // namespace

WindowFrame::WindowFrame(QWidget* parent)
    : QWidget(parent),
      m_host(std::make_unique<ControlHost>(*this, "VentanasGlaucia.formulario", "formulario1")) {
    resize(m_host->designed_size());
    m_host->on_event([this](std::string_view event, std::span<Variant> args) {
        if (is(event, "Click")) {
            emit clicked();
        } else if (is(event, "MouseDown")) {
            emit mousePressed();
        } else if (is(event, "MouseUp")) {
            emit mouseReleased();
        } else if (is(event, "MouseMove")) {
            emit mouseMoved();
        } else if (is(event, "QuieroMoverFormulario")) {
            emit moveRequested();
        } else if (is(event, "QuieroCambiarteTamano") && args.size() == 2) {
            int height = args[0].to_long(), width = args[1].to_long();
            emit resizeRequested(height, width);
            args[0] = Variant(std::int32_t(height));
            args[1] = Variant(std::int32_t(width));
        } else if (is(event, "BotonCerrarclick")) {
            emit closeButtonClicked();
            // The window closes once the frame has finished with its button.
            if (m_decorates) QTimer::singleShot(0, window(), &QWidget::close);
        } else if (is(event, "Tamano") && args.size() == 1) {
            bool second = args[0].to_boolean() != lustrin::False;
            emit heightToggling(second);
            args[0] = Variant(second);
        } else if (is(event, "Minimizate")) {
            emit minimizeRequested();
            if (m_decorates) window()->showMinimized();
        }
    });
    m_host->on_form_resized([this](QSize size) { frame_resized(size); });
    m_host->on_unloaded([this] {
        if (m_decorates) QTimer::singleShot(0, window(), &QWidget::close);
    });
}

WindowFrame::~WindowFrame() = default;

QImage WindowFrame::toolboxBitmap() {
    return ControlHost::toolbox_bitmap("VentanasGlaucia.formulario", "ventanasglaucia");
}

lustrin::Object& WindowFrame::control() const {
    return m_host->control();
}

QString WindowFrame::title() const {
    return QString::fromStdString(control().get("Titulo").to_string());
}
void WindowFrame::setTitle(const QString& title) {
    control().let("Titulo", Variant(title.toStdString()));
}
bool WindowFrame::closeButton() const {
    return control().get("BotonCerrar").to_boolean() != lustrin::False;
}
void WindowFrame::setCloseButton(bool on) {
    control().let("BotonCerrar", Variant(on));
}
bool WindowFrame::recordButtonsVisible() const {
    return control().get("BasedatosVisible").to_boolean() != lustrin::False;
}
void WindowFrame::setRecordButtonsVisible(bool visible) {
    control().let("BasedatosVisible", Variant(visible));
}
bool WindowFrame::panelVisible() const {
    return control().get("VerPeli").to_boolean() != lustrin::False;
}
void WindowFrame::setPanelVisible(bool visible) {
    control().let("VerPeli", Variant(visible));
}
void WindowFrame::setPanelColor(const QColor& color) {
    control().let("ColordeFondo", Variant(std::int32_t(color.rgb() & 0xFFFFFF)));
    m_panel_color = color;
}
void WindowFrame::setSecondHeight(int twips) {
    control().let("alto2", Variant(std::int32_t(twips)));
    m_second_height = twips;
}
void WindowFrame::setActive(bool active) {
    Variant valor(active);
    control().invoke("Activa", lustrin::Call::Method, std::span<Variant>(&valor, 1));
    m_active = active;
}
void WindowFrame::setActiveSkin(const QString& file) {
    control().let("Dibujoactivo", Variant(file.toStdString()));
    m_active_skin = file;
}
void WindowFrame::setInactiveSkin(const QString& file) {
    control().let("DibujoNoActivo", Variant(file.toStdString()));
    m_inactive_skin = file;
}
void WindowFrame::setPicture(const QString& file) {
    control().let("Picture", Variant(file.toStdString()));
    m_picture = file;
}
void WindowFrame::setDecoratesWindow(bool on) {
    m_decorates = on;
    if (on && isVisible()) decorate();
}

void WindowFrame::refresh() {
    control().invoke("Refresh", lustrin::Call::Method, {});
}
void WindowFrame::showSecondHeight() {
    control().invoke("PonerAltura2", lustrin::Call::Method, {});
}
void WindowFrame::showFirstHeight() {
    control().invoke("PonerAltura1", lustrin::Call::Method, {});
}

QRect WindowFrame::panelGeometry() const {
    auto& control = dynamic_cast<lustrin::UserControl&>(m_host->control());
    const lustrin::Element* panel = control.surface().find("peli");
    return panel ? lustrin::qt::DeviceScale::current().device_box(*panel) : QRect();
}

QSize WindowFrame::sizeHint() const {
    return m_host->designed_size();
}

void WindowFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_host->resize(event->size());
}

void WindowFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_decorates) decorate();
}

// The frame stands in for the window manager's title bar and border.
void WindowFrame::decorate() {
    QWidget* top = window();
    if (top == this && !isWindow()) return;
    if (!top->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const bool shown = top->isVisible();
        top->setWindowFlag(Qt::FramelessWindowHint, true);  // hides the window
        if (shown) top->show();
    }
}

// The control sized its form (its size toggle): the widget, and the window it decorates, follow.
void WindowFrame::frame_resized(QSize size) {
    if (size == this->size()) return;
    const QSize change = size - this->size();
    resize(size);
    QWidget* top = window();
    if (m_decorates && top != this && pos() == QPoint(0, 0)) top->resize(top->size() + change);
}

}  // namespace Lustrin
