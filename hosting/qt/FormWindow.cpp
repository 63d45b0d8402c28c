#include "FormWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointF>
#include <QRegion>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>
#include <vector>

#include "hosting/FocusOrder.h"
#include "hosting/FormKeyboard.h"
#include "hosting/HostError.h"
#include "hosting/Services.h"
#include "hosting/UserControl.h"
#include "hosting/qt/Accessible.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/HandlerErrors.h"
#include "hosting/qt/KeyCodes.h"

namespace lustrin::qt {

struct FormWindow::Target {
    Element* element = nullptr;   // a child element, a control's own surface or the form's client
    Element* extender = nullptr;  // the constituent control whose surface holds `element`
    QRect box;                    // the element's device box (a surface's is its extender's)
};

namespace {

// Headless platforms have no pointer to hold, and say so on standard error at every try.
bool can_grab_pointer() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Whether a window's mask shapes what the window shows. A Wayland compositor takes it for the
// window's input region only: the pixels outside it still show, as the window painted them.
bool masks_shape_windows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Marks a key being handled, for as long as it is.
class KeysMoving {
public:
    explicit KeysMoving(bool& flag) : m_flag(flag), m_was(std::exchange(flag, true)) {}
    ~KeysMoving() { m_flag = m_was; }
    KeysMoving(const KeysMoving&) = delete;
    KeysMoving& operator=(const KeysMoving&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// Keeps where a press happened for as long as it is handled.
class PressAt {
public:
    PressAt(std::optional<QPoint>& slot, QPoint at) : m_slot(slot) { m_slot = at; }
    ~PressAt() { m_slot.reset(); }
    PressAt(const PressAt&) = delete;
    PressAt& operator=(const PressAt&) = delete;

private:
    std::optional<QPoint>& m_slot;
};

std::int16_t button_mask(Qt::MouseButtons b) {
    return std::int16_t((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                        (b & Qt::MiddleButton ? 4 : 0));
}

// The next element outwards: the container, or for a surface the extender that holds it.
const Element* outer(const Element& e) {
    return e.parent() ? e.parent() : e.host();
}

bool accepts_input(const Element& e) {
    for (const Element* x = &e; x; x = outer(*x))
        if (!x->enabled()) return false;
    return true;
}

bool is_inside(const Element& e, const Element& ancestor) {
    for (const Element* x = &e; x; x = outer(*x))
        if (x == &ancestor) return true;
    return false;
}

// The tool tip that shows over `e`: its own, else that of the nearest element around it that has
// one (a control's own, for a piece of its surface that has none).
const std::string* tooltip_of(const Element& e) {
    for (const Element* x = &e; x; x = outer(*x))
        if (!x->tooltip().empty()) return &x->tooltip();
    return nullptr;
}

UserControl* control_of(const Element* extender) {
    return extender ? dynamic_cast<UserControl*>(extender->object().get()) : nullptr;
}

// Finds the topmost visible element under `pt` inside `e` (whose box is `box`, visible within
// `clip`): the windowed layer over the windowless one, each from the top of the list, going
// into containers and into the surface of a constituent control. Children are placed and cut
// as the painter draws them, from their container's client area: a point on a box's border is
// the box's own.
void hit(Element& e, const QRect& box, const QRect& clip, QPoint pt, const DeviceScale& scale,
         Element* extender, Element*& found, Element*& found_extender, QRect& found_box) {
    Element* container = &e;
    if (e.kind() == ElementKind::Control) {
        auto* client = dynamic_cast<ExtenderClient*>(e.object().get());
        if (client && client->surface().visible()) {
            container = &client->surface();
            extender = &e;
        }
    }
    found = container;
    found_extender = extender;
    found_box = box;
    const QRect client = scale.client(*container, box);
    const QRect inside = clip & client;
    if (!inside.contains(pt)) return;
    for (const bool windowed : {true, false}) {
        for (const auto& child : container->children()) {
            if (child->windowed() != windowed || !child->visible()) continue;
            const QRect child_box = scale.box(*child, client.topLeft());
            const QRect child_clip = child_box & inside;
            if (!child_clip.contains(pt)) continue;
            hit(*child, child_box, child_clip, pt, scale, extender, found, found_extender,
                found_box);
            return;
        }
    }
}

// Where the device point `px` falls in the coordinates that `e`'s mouse events report, `box`
// being its device box. A box with a scale of its own (a picture box, a frame, a control's
// surface, the form's client) counts from its client area's corner in that scale, so a point on
// a picture box's border lies at -1 or just past its inner size. Any other element counts from
// its own corner in the unit it is placed in, its container's: windowless ones, and windowed
// controls (text box, button, ...) that have no scale of their own.
QPointF element_point(const Element& e, const QRect& box, QPointF px, const DeviceScale& scale) {
    QPoint origin = box.topLeft();
    ScaleMode unit = e.parent() ? e.parent()->scale_mode() : e.scale_mode();
    switch (e.kind()) {
        case ElementKind::Surface:
        case ElementKind::Form:
        case ElementKind::PictureBox:
        case ElementKind::Frame:
            origin = scale.client(e, box).topLeft();
            unit = e.scale_mode();
            break;
        default:
            break;
    }
    const QPointF local = px - QPointF(origin);
    return QPointF(scale.unit_x(float(local.x()), unit), scale.unit_y(float(local.y()), unit));
}

}  // namespace

FormWindow::FormWindow(std::shared_ptr<HostForm> form, QWidget* parent, bool embedded)
    : QWidget(parent, embedded ? Qt::Widget : Qt::Window),
      m_form(std::move(form)),
      m_embedded(embedded) {
    // The form's own setters keep it within the largest size at the scale of their time; one
    // that the scale has since made larger is refused before a window takes its pixels.
    const DeviceScale scale = DeviceScale::current();
    HostForm::check_pixel_size(scale.px_x(m_form->width(), ScaleMode::Twips),
                               scale.px_y(m_form->height(), ScaleMode::Twips));
    // The painter covers every pixel of the client: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Where a mask cannot cut the window, the outline is drawn: the pixels outside the region
    // are transparent, which needs a window with an alpha channel, asked for before the window
    // is made.
    if (!m_embedded && !masks_shape_windows()) setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_form->client().set_observer(this);
    m_form->add_observer(this);
    sync_geometry();
    form_window_state_changed(*m_form);
    // Text boxes, combo boxes, scroll bars, buttons and frames are real widgets over the
    // painting.
    m_painter.set_skip_widgets(true);
    m_mirror = std::make_unique<WidgetMirror>(*this, m_form->client(), m_painter);
    install_accessibility();
    // A widget that takes the toolkit's focus (a click on a text box) gives its element the
    // form's.
    // Alt with a letter is an access key before it is a widget's: a line edit would type it.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || now == this || !m_mirror || !isAncestorOf(now)) return;
        if (Element* e = m_mirror->element_of(*now))
            report_handler_errors([&] { m_form->set_focus(*e); });
    });
    // A region given before the window was made (a control shapes its form when it is shown).
    if (m_form->window_region()) form_region_changed(*m_form);
}

FormWindow::~FormWindow() {
    if (m_form->client().observer() == this) m_form->client().set_observer(nullptr);
    m_form->remove_observer(this);
    m_mirror.reset();
}

void FormWindow::sync_geometry() {
    m_syncing = true;
    if (!m_embedded) setWindowTitle(QString::fromStdString(m_form->caption()));
    const bool borderless = m_form->borderless();
    if (!m_embedded && windowFlags().testFlag(Qt::FramelessWindowHint) != borderless) {
        // Changing a window's flags hides it.
        const bool shown = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, borderless);
        if (shown) show();
    }
    const DeviceScale scale = DeviceScale::current();
    const QSize size(scale.px_x(m_form->width(), ScaleMode::Twips),
                     scale.px_y(m_form->height(), ScaleMode::Twips));
    // A new top-level widget is 640 x 480 before anything sizes it, and one that was never sized
    // explicitly fits itself to its children when shown: the size is fixed even when it already
    // matches, so that a form of exactly that size keeps it.
    if (size != this->size() || minimumSize() != size || maximumSize() != size) setFixedSize(size);
    const QPoint place(scale.px_x(m_form->left(), ScaleMode::Twips),
                       scale.px_y(m_form->top(), ScaleMode::Twips));
    if (!m_embedded && place != pos()) move(place);
    m_syncing = false;
}

void FormWindow::form_window_state_changed(HostForm&) {
    if (m_embedded || m_syncing) return;
    // Minimised from maximised, the window comes back maximised.
    Qt::WindowStates states = windowState() & ~Qt::WindowMinimized;
    switch (m_form->window_state()) {
        case HostForm::Minimized:
            states |= Qt::WindowMinimized;
            break;
        case HostForm::Maximized:
            states |= Qt::WindowMaximized;
            break;
        default:
            states &= ~Qt::WindowMaximized;
            break;
    }
    // A hidden window takes the state when it is shown.
    if (states != windowState()) setWindowState(states);
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_embedded || m_syncing) return;
    const Qt::WindowStates states = windowState();
    m_syncing = true;
    m_form->set_window_state(states & Qt::WindowMinimized   ? HostForm::Minimized
                             : states & Qt::WindowMaximized ? HostForm::Maximized
                                                            : HostForm::Normal);
    m_syncing = false;
}

void FormWindow::form_unloaded(HostForm&) {
    if (m_closing) return;
    m_closing = true;
    close();
}

void FormWindow::form_geometry_changed(HostForm&) {
    if (!m_syncing) sync_geometry();
}

QRegion window_mask(const Region& region) {
    // Rows with the same spans, one after another, become one band of rectangles: what
    // QRegion::setRects wants, sorted by y and then x, and far fewer rectangles than rows.
    std::vector<QRect> rects;
    const auto& rows = region.rows();
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j].y == rows[j - 1].y + 1 && rows[j].spans == rows[i].spans)
            ++j;
        const int height = rows[j - 1].y - rows[i].y + 1;
        for (const Region::Span& s : rows[i].spans)
            rects.emplace_back(s.x0, rows[i].y, s.x1 - s.x0, height);
        i = j;
    }
    QRegion mask;
    if (rects.empty())
        mask = QRegion(-2, -2, 1, 1);  // nothing of the window shows (an empty mask is no mask)
    else
        mask.setRects(rects.data(), int(rects.size()));
    return mask;
}

void FormWindow::form_region_changed(HostForm&) {
    const auto& region = m_form->window_region();
    if (!region) {
        clearMask();
        return;
    }
    setMask(window_mask(*region));
    update();
}

void FormWindow::form_caption_pressed(HostForm&) {
    // The same drag asking again: the window system's move is under way, and a second request
    // would start another move once the first has ended with the release, one that no button
    // holds and that follows the pointer until the next click.
    if (m_press_moves) return;
    m_pressed.reset();
    m_pressed_control.reset();
    m_press_moves = true;
    m_move_element = m_hearing;
    m_move_control = m_hearing_control;
    // An embedded window is no window to move: whoever embeds it moves its own.
    if (m_embedded) return;
    if (QWindow* w = windowHandle(); w && w->startSystemMove()) return;
    m_moving = true;
    m_move_pointer_from = m_press_global.value_or(QCursor::pos());
    m_move_window_from = pos();
    if (can_grab_pointer()) grabMouse();
}

void FormWindow::capture_released(HostForm&) {
    m_pressed.reset();
    m_pressed_control.reset();
}

void FormWindow::element_changed(Element& element, bool before) {
    // Told before a move and after it: the old area and the new one are both repainted.
    update(DeviceScale::current().visible_box(element));
    if (m_mirror) m_mirror->element_changed(element, before);
    if (!before) accessibility_changed(*this);
}

void FormWindow::element_removed(Element& element) {
    if (auto pressed = std::dynamic_pointer_cast<Element>(m_pressed.lock()))
        if (is_inside(*pressed, element)) m_pressed.reset();
    if (auto moving = std::dynamic_pointer_cast<Element>(m_move_element.lock()))
        if (is_inside(*moving, element)) m_move_element.reset();
    if (m_mirror) m_mirror->element_removed(element);
    accessibility_changed(*this);
}

bool FormWindow::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    // Also the tool tips of the real widgets over the form, which Qt hands on to the window when
    // they have none of their own, at the window's point.
    const auto* help = static_cast<QHelpEvent*>(event);
    const Target t = target_at(help->pos());
    const std::string* tip = t.element ? tooltip_of(*t.element) : nullptr;
    if (!tip) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Kept while the pointer stays on the element; another element asks again.
    const QRect over = DeviceScale::current().visible_box(*t.element);
    QToolTip::showText(help->globalPos(), QString::fromUtf8(tip->data(), qsizetype(tip->size())),
                       this, over);
    return true;
}

const Element* FormWindow::focus_element() const {
    return hasFocus() ? m_form->focus() : nullptr;
}

void FormWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_painter.paint_form(painter, *m_form, event->rect());
    if (testAttribute(Qt::WA_TranslucentBackground) && m_form->window_region()) {
        // The mask still keeps the input to the region; what it cannot cut is cleared here.
        painter.setClipping(false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : event->region() - mask()) painter.fillRect(r, Qt::transparent);
    }
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Closed by the user (or by the program through QWidget::close): the form unloads.
    if (!m_closing && !m_form->unloaded()) {
        m_closing = true;
        m_form->unload();
    }
    event->accept();
}

void FormWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_syncing || m_embedded) return;
    // Moved by the user or the window manager: the form's place follows, in twips.
    m_syncing = true;
    const DeviceScale scale = DeviceScale::current();
    m_form->set_left(scale.unit_x(float(pos().x()), ScaleMode::Twips));
    m_form->set_top(scale.unit_y(float(pos().y()), ScaleMode::Twips));
    m_syncing = false;
}

FormWindow::Target FormWindow::target_at(QPoint px) const {
    Target t;
    Element& client = m_form->client();
    if (!client.visible()) return t;
    const DeviceScale scale = DeviceScale::current();
    const QRect box(QPoint(0, 0), scale.root_size(client));
    if (!box.contains(px)) return t;
    hit(client, box, box, px, scale, nullptr, t.element, t.extender, t.box);
    return t;
}

void FormWindow::send_mouse(const Target& target, std::string_view call, int button,
                            QMouseEvent* event) {
    if (!target.element || !accepts_input(*target.element)) return;
    Element& e = *target.element;
    std::array<Variant, 4> args;
    std::span<Variant> pass;  // Click and DblClick take no arguments
    if (button >= 0) {
        const QPointF at = element_point(e, target.box, event->position(), DeviceScale::current());
        args = {Variant(std::int16_t(button)), Variant(shift_state(event->modifiers())),
                Variant(float(at.x())), Variant(float(at.y()))};
        pass = args;
    }
    const std::weak_ptr<Object> hearing = std::exchange(m_hearing, e.weak_from_this());
    const std::weak_ptr<Object> hearing_control =
        std::exchange(m_hearing_control, target.extender ? target.extender->weak_from_this()
                                                         : std::weak_ptr<Object>());
    report_handler_errors([&] {
        if (e.kind() == ElementKind::Surface) {
            if (UserControl* control = control_of(target.extender)) control->deliver(call, pass);
        } else if (ElementEventSink* sink = e.event_sink()) {
            sink->element_event(e, call, pass);
        }
    });
    m_hearing = hearing;
    m_hearing_control = hearing_control;
}

void FormWindow::end_move_press(QPointF at, Qt::KeyboardModifiers modifiers) {
    if (m_moving) {
        m_moving = false;
        if (can_grab_pointer()) releaseMouse();
    }
    auto element = std::dynamic_pointer_cast<Element>(m_move_element.lock());
    auto extender = std::dynamic_pointer_cast<Element>(m_move_control.lock());
    m_move_element.reset();
    m_move_control.reset();
    m_pressed.reset();
    m_pressed_control.reset();
    if (element) {
        QMouseEvent up(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, modifiers);
        Target t{element.get(), extender.get(), DeviceScale::current().device_box(*element)};
        send_mouse(t, "MouseUp", button_mask(Qt::LeftButton), &up);
    }
    // Only now: a move that MouseUp's handler asks for still belongs to the press that ended.
    m_press_moves = false;
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
    if (m_press_moves) end_move_press(event->position(), event->modifiers());
    m_buttons_stale = false;
    const PressAt at(m_press_global, event->globalPosition().toPoint());
    const Target t = target_at(event->position().toPoint());
    if (!t.element) return;
    m_pressed = t.element->weak_from_this();
    m_pressed_control = t.extender ? t.extender->weak_from_this() : std::weak_ptr<Object>();
    m_pressed_twice = false;
    // GotFocus may remove what was pressed: hold it, and send nothing if it left the tree.
    const auto pressed = t.element->shared_from_this();
    if (accepts_input(*t.element))
        if (Element* focus = focus_holding(*t.element))
            report_handler_errors([&] { m_form->set_focus(*focus); });
    // A press on what takes no focus leaves it where it was, with its widget.
    follow_focus();
    if (m_pressed.expired()) return;
    send_mouse(t, "MouseDown", button_mask(event->button()), event);
}

void FormWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: DblClick instead of MouseDown, and no Click after.
    if (m_press_moves) end_move_press(event->position(), event->modifiers());
    m_buttons_stale = false;
    const PressAt at(m_press_global, event->globalPosition().toPoint());
    const Target t = target_at(event->position().toPoint());
    if (!t.element) return;
    m_pressed = t.element->weak_from_this();
    m_pressed_control = t.extender ? t.extender->weak_from_this() : std::weak_ptr<Object>();
    m_pressed_twice = true;
    send_mouse(t, "DblClick", -1, event);
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
    m_buttons_stale = false;
    if (m_press_moves) {
        // The release is where the drag ends, whichever moves before it were handled.
        if (m_moving)
            move(m_move_window_from + (event->globalPosition().toPoint() - m_move_pointer_from));
        end_move_press(event->position(), event->modifiers());
        return;
    }
    auto pressed = std::dynamic_pointer_cast<Element>(m_pressed.lock());
    if (!pressed) return;
    auto extender = std::dynamic_pointer_cast<Element>(m_pressed_control.lock());
    m_pressed.reset();
    // The element pressed hears the release wherever the pointer is now, at its live place.
    Target t{pressed.get(), extender.get(), DeviceScale::current().device_box(*pressed)};
    send_mouse(t, "MouseUp", button_mask(event->button()), event);
    const Target under = target_at(event->position().toPoint());
    if (!m_pressed_twice && under.element == pressed.get()) send_mouse(t, "Click", -1, event);
}

void FormWindow::mouseMoveEvent(QMouseEvent* event) {
    const Qt::MouseButtons held = m_buttons_stale ? Qt::NoButton : event->buttons();
    if (m_press_moves) {
        if (held & Qt::LeftButton) {
            if (m_moving)
                move(m_move_window_from +
                     (event->globalPosition().toPoint() - m_move_pointer_from));
            return;
        }
        end_move_press(event->position(), event->modifiers());
    }
    const std::int16_t buttons = button_mask(held);
    Target t;
    auto pressed = std::dynamic_pointer_cast<Element>(m_pressed.lock());
    if (pressed && buttons != 0) {
        auto extender = std::dynamic_pointer_cast<Element>(m_pressed_control.lock());
        t = {pressed.get(), extender.get(), DeviceScale::current().device_box(*pressed)};
    } else {
        t = target_at(event->position().toPoint());
    }
    send_mouse(t, "MouseMove", buttons, event);
}

void FormWindow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The window system hands the pointer back when its move ends, the release kept for itself
    // or not; our own move holds the pointer throughout.
    if (m_press_moves && !m_moving) {
        end_move_press(event->position(), QGuiApplication::keyboardModifiers());
        m_buttons_stale = true;
    }
}

bool FormWindow::widget_has_focus() const {
    const QWidget* w = QApplication::focusWidget();
    return w && w != this && isAncestorOf(w);
}

void FormWindow::follow_focus() {
    Element* focus = m_form->focus();
    if (!focus) return;
    QWidget* w = m_mirror ? m_mirror->widget(*focus) : nullptr;
    if (!w) w = this;
    // Moved by a key, the focus is Tab's to Qt: its widgets then show their focus, which a
    // style shows only once the keyboard has moved it.
    if (!w->hasFocus() && w->isVisible())
        w->setFocus(m_keys_moving ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void FormWindow::focus_changed(HostForm&, Element* from, Element* to) {
    // The mark is painted where the focus was and where it is.
    for (Element* e : {from, to})
        if (e && form_of(*e) == m_form.get()) element_changed(*e, false);
    accessibility_changed(*this);
    follow_focus();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w == this || !isAncestorOf(w) || key->key() == Qt::Key_Alt) return false;
    const KeysMoving moving(m_keys_moving);
    bool taken = false;
    report_handler_errors([&] {
        taken = keyboard::host_key(*m_form, key_code(key->key()), shift_state(key->modifiers()));
    });
    if (!taken) return false;
    m_taken_keys.push_back(key->key());
    follow_focus();
    return true;
}

bool FormWindow::focusNextPrevChild(bool next) {
    const std::vector<Element*> stops =
        m_form->user_mode() ? focus_stops(m_form->client()) : std::vector<Element*>();
    if (stops.empty()) return QWidget::focusNextPrevChild(next);
    // An embedded form lets Tab out of its last stop (Shift+Tab out of its first) to the
    // widgets of the program around it, rather than round to its first.
    if (m_embedded && m_form->focus() == (next ? stops.back() : stops.front()))
        return QWidget::focusNextPrevChild(next);
    const KeysMoving moving(m_keys_moving);
    report_handler_errors(
        [&] { keyboard::host_key(*m_form, keyboard::KeyTab, next ? 0 : keyboard::ShiftKey); });
    return true;
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window of its own starts with the focus on its first stop; an embedded form leaves the
    // focus to whoever embeds it until the user goes into it.
    if (m_shown_once || m_embedded) return;
    m_shown_once = true;
    report_handler_errors([&] { m_form->keep_focus(); });
    follow_focus();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const std::int16_t code = key_code(event->key());
    const std::int16_t shift = shift_state(event->modifiers());
    const KeysMoving moving(m_keys_moving);
    bool taken = false;
    report_handler_errors([&] {
        // What a widget leaves of its keys (Enter in a text box, Escape, Ctrl+Tab, Alt with a
        // letter) is the host's to take or nobody's; every other key the host hands on to the
        // element with the focus, which it paints.
        if (widget_has_focus())
            taken = keyboard::host_key(*m_form, code, shift);
        else
            taken = keyboard::press_key(*m_form, code, shift, event->text().toStdString());
    });
    if (taken) m_taken_keys.push_back(event->key());
    follow_focus();
}

void FormWindow::keyReleaseEvent(QKeyEvent* event) {
    // Tab is always the host's, and comes in through focusNextPrevChild as often as not.
    if (event->isAutoRepeat() || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return;
    if (const auto it = std::find(m_taken_keys.begin(), m_taken_keys.end(), event->key());
        it != m_taken_keys.end()) {
        m_taken_keys.erase(it);
        return;
    }
    if (widget_has_focus()) return;
    report_handler_errors([&] {
        keyboard::release_key(*m_form, key_code(event->key()), shift_state(event->modifiers()));
    });
}

}  // namespace lustrin::qt
