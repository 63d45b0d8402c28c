#pragma once

#include <QRegion>
#include <QWidget>

#include <memory>
#include <optional>
#include <string_view>

#include "hosting/HostForm.h"
#include "hosting/qt/ElementPainter.h"
#include "hosting/qt/WidgetMirror.h"

namespace lustrin::qt {

// A window region as a widget mask, in the same pixels.
QRegion window_mask(const Region& region);

// A host form on screen: a top-level window (borderless where the form says so) that paints the
// form's tree, repaints only what its elements report as changed, follows the form's place and
// size, delivers mouse and key input to the elements under the pointer and closes when the form
// unloads. Its region, when the form has one, is the window's mask; a press on its caption is the
// window manager's interactive move, or a move of our own where there is no window manager to do
// it: one move per press, however often the control asks during it, and the press ends, for the
// window and for the element pressed (which hears MouseUp), when the move does. Text boxes, combo
// boxes, scroll bars, buttons and frames are real child widgets (WidgetMirror); all but frames take
// their own input; the window's painting leaves them out. The form's WindowState is the window's
// state both ways: setting it minimises, maximises or restores the window (shown, or when it is
// shown), and the window manager's changes set it. The window never deletes the form;
// whoever owns the window may delete it on close.
class FormWindow : public QWidget, public FormObserver, public ElementObserver {
    Q_OBJECT
public:
    // `embedded`: a child widget of `parent` (a designer's canvas, a dialog) instead of a window
    // of its own; it then neither follows nor sets the form's place, caption and frame.
    explicit FormWindow(std::shared_ptr<HostForm> form, QWidget* parent = nullptr,
                        bool embedded = false);
    ~FormWindow() override;

    HostForm& form() { return *m_form; }
    // The real widget that stands for a text box, combo box, scroll bar, button or frame of the
    // form; nullptr for other elements, for ones that were never shown, and while the window
    // goes (its widgets, taken down, have Qt ask about the ones left).
    QWidget* element_widget(const Element& element) const {
        return m_mirror ? m_mirror->widget(element) : nullptr;
    }
    // The element that has the form's focus while the window itself has Qt's focus (the focus
    // is on an element that the window paints); nullptr otherwise.
    const Element* focus_element() const;

    void form_unloaded(HostForm& form) override;
    void form_geometry_changed(HostForm& form) override;
    void form_region_changed(HostForm& form) override;
    void form_window_state_changed(HostForm& form) override;
    void form_caption_pressed(HostForm& form) override;
    void capture_released(HostForm& form) override;
    void focus_changed(HostForm& form, Element* from, Element* to) override;
    void element_changed(Element& element, bool before) override;
    void element_removed(Element& element) override;

protected:
    // Shows the tool tip of the element under the pointer (QEvent::ToolTip).
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab and Shift+Tab, in the window and in its widgets: the form's own order (embedded, out
    // to the widgets around it past its last stop).
    bool focusNextPrevChild(bool next) override;
    // Alt with a letter pressed in a widget of the window: the host's access keys first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target;
    void sync_geometry();
    // The element under a point of the window, and the control whose surface holds it.
    Target target_at(QPoint px) const;
    // Sends a mouse call to the element: a control's own surface hears it as a host call, any
    // other element through its tree's event sink.
    void send_mouse(const Target& target, std::string_view call, int button, QMouseEvent* event);
    // Whether a widget of the window (a text box, a button) has the toolkit's focus: it then
    // handles its keys itself, and those it leaves come to the window for the host's use only.
    bool widget_has_focus() const;
    // Gives the toolkit's focus to the widget of the element with the form's focus, or to the
    // window for an element that it paints.
    void follow_focus();
    // Ends the press that became a move: the element that asked for the move hears the release
    // of the left button at `at` (the window's pixels), and no Click.
    void end_move_press(QPointF at, Qt::KeyboardModifiers modifiers);

    std::shared_ptr<HostForm> m_form;
    ElementPainter m_painter;
    std::unique_ptr<WidgetMirror> m_mirror;
    bool m_closing = false;
    bool m_syncing = false;
    bool m_embedded = false;
    // The press in progress: its element keeps the pointer until the release.
    std::weak_ptr<Object> m_pressed;
    std::weak_ptr<Object> m_pressed_control;
    bool m_pressed_twice = false;
    // Keys that the host took when pressed: their releases go to nobody.
    std::vector<int> m_taken_keys;
    bool m_shown_once = false;
    bool m_keys_moving = false;  // while a key is handled
    // A press that became a move of the window (the window system's, our own, or an embedder's):
    // the rest of the press is the move's, so a control that asks for the move on every motion
    // with the button held starts it once. The window system takes the pointer for its move, so
    // the release may never reach us: the press also ends when the pointer comes back, moves
    // with no button, or presses again.
    bool m_press_moves = false;
    std::weak_ptr<Object> m_move_element;
    std::weak_ptr<Object> m_move_control;
    // Set when the move ended with the pointer coming back and no release: the toolkit may
    // still count the button as held, and motions that say so are no drag until the next press
    // or release reaches the window.
    bool m_buttons_stale = false;
    // The element that a mouse call is being delivered to, while it is: a move asked for then is
    // that element's press.
    std::weak_ptr<Object> m_hearing;
    std::weak_ptr<Object> m_hearing_control;
    // Our own move, where the window manager offers none: the window follows the pointer from
    // where it was pressed until the button is released.
    bool m_moving = false;
    QPoint m_move_pointer_from;
    // While a press is handled, where the pointer was on the screen when the button went down:
    // a move asked for by the press counts from there, not from where the pointer has got to
    // since. Outside a press (a move asked for by a program) the pointer's place counts.
    std::optional<QPoint> m_press_global;
    QPoint m_move_window_from;
};

}  // namespace lustrin::qt
