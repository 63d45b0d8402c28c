#include "WindowFrame.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include "ControlHost.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/FormWindow.h"

namespace Lustrin {

using lustrin::Variant;

namespace {

bool is(std::string_view a, const char* b) {
    return lustrin::equals_ignore_case(a, b);
}

}  // namespace

struct WindowFrame::Private {
    // What the control cannot be asked for: the widget keeps the last value set.
    QColor panel_color;
    int second_height = 0;
    bool active = true;
    QString active_skin, inactive_skin, picture;
    bool decorates = true;
    // A move that follows the pointer itself, where the window system offers none.
    bool moving = false;
    QPoint move_pointer_from, move_window_from;
};

WindowFrame::WindowFrame(QWidget* parent)
    : ControlWidgetOf(parent, "formulario1"), d(std::make_unique<Private>()) {
    resize(host().designed_size());
    host().on_event([this](std::string_view event, std::span<Variant> args) {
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
            if (d->decorates) QTimer::singleShot(0, window(), &QWidget::close);
        } else if (is(event, "Tamano") && args.size() == 1) {
            bool second = args[0].to_boolean() != lustrin::False;
            emit heightToggling(second);
            args[0] = Variant(second);
        } else if (is(event, "Minimizate")) {
            emit minimizeRequested();
            if (d->decorates) window()->showMinimized();
        }
    });
    host().on_form_resized([this](QSize size) { frame_resized(size); });
    host().on_unloaded([this] {
        if (d->decorates) QTimer::singleShot(0, window(), &QWidget::close);
    });
    host().on_region_changed([this](const lustrin::Region* region) { shape_window(region); });
    host().on_caption_pressed([this] { move_window(); });
    host().window().installEventFilter(this);
}

WindowFrame::~WindowFrame() = default;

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
QColor WindowFrame::panelColor() const {
    return d->panel_color;
}
void WindowFrame::setPanelColor(const QColor& color) {
    control().let("ColordeFondo", Variant(std::int32_t(color.rgb() & 0xFFFFFF)));
    d->panel_color = color;
}
int WindowFrame::secondHeight() const {
    return d->second_height;
}
void WindowFrame::setSecondHeight(int twips) {
    control().let("alto2", Variant(std::int32_t(twips)));
    d->second_height = twips;
}
bool WindowFrame::active() const {
    return d->active;
}
void WindowFrame::setActive(bool active) {
    Variant valor(active);
    control().invoke("Activa", lustrin::Call::Method, std::span<Variant>(&valor, 1));
    d->active = active;
}
QString WindowFrame::activeSkin() const {
    return d->active_skin;
}
void WindowFrame::setActiveSkin(const QString& file) {
    control().let("Dibujoactivo", Variant(file.toStdString()));
    d->active_skin = file;
}
QString WindowFrame::inactiveSkin() const {
    return d->inactive_skin;
}
void WindowFrame::setInactiveSkin(const QString& file) {
    control().let("DibujoNoActivo", Variant(file.toStdString()));
    d->inactive_skin = file;
}
QString WindowFrame::picture() const {
    return d->picture;
}
void WindowFrame::setPicture(const QString& file) {
    control().let("Picture", Variant(file.toStdString()));
    d->picture = file;
}
bool WindowFrame::decoratesWindow() const {
    return d->decorates;
}
void WindowFrame::setDecoratesWindow(bool on) {
    d->decorates = on;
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
    auto& control = dynamic_cast<lustrin::UserControl&>(this->control());
    const lustrin::Element* panel = control.surface().find("peli");
    return panel ? lustrin::qt::DeviceScale::current().device_box(*panel) : QRect();
}

QSize WindowFrame::sizeHint() const {
    return host().designed_size();
}

void WindowFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (d->decorates) decorate();
}

// The frame stands in for the window manager's title bar and border.
void WindowFrame::decorate() {
    QWidget* top = window();
    if (!top->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const bool shown = top->isVisible();
        top->setWindowFlag(Qt::FramelessWindowHint, true);  // hides the window
        if (shown) top->show();
    }
    // The outline that the frame gave its form when it was shown, before it had a window here.
    shape_window(host().form().window_region().get());
}

// The frame's outline cuts the window it decorates, in the window's pixels.
QRegion WindowFrame::windowMask() const {
    const auto& region = host().form().window_region();
    if (!region) return {};
    return lustrin::qt::window_mask(*region).translated(mapTo(window(), QPoint(0, 0)));
}

void WindowFrame::shape_window(const lustrin::Region* region) {
    if (!d->decorates) return;
    // Headless platforms cannot shape a window and say so on standard error for every try; the
    // frame's own window, embedded here, is cut all the same, so what is drawn is the same.
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return;
    if (region)
        window()->setMask(windowMask());
    else
        window()->clearMask();
}

// A press on the title: the window system moves the window with the pointer, or the widget
// follows the pointer itself until the button is released. The pointer stays with the frame's
// own window, which took the press, so its moves are watched there.
void WindowFrame::move_window() {
    if (!d->decorates) return;
    QWidget* top = window();
    if (QWindow* w = top->windowHandle(); w && w->startSystemMove()) return;
    d->moving = true;
    d->move_pointer_from = QCursor::pos();
    d->move_window_from = top->pos();
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (d->moving &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
            window()->move(d->move_window_from +
                           (mouse->globalPosition().toPoint() - d->move_pointer_from));
            return true;
        }
        // The release goes on to the frame's window, where the press ends.
        d->moving = false;
        return false;
    }
    return ControlWidget::eventFilter(watched, event);
}

// The control sized its form (its size toggle): the widget, and the window it decorates, follow.
void WindowFrame::frame_resized(QSize size) {
    if (size == this->size()) return;
    const QSize change = size - this->size();
    resize(size);
    QWidget* top = window();
    if (d->decorates && top != this && pos() == QPoint(0, 0)) top->resize(top->size() + change);
}

}  // namespace Lustrin
