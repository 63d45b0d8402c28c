#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hosting/Element.h"
#include "hosting/qt/ElementPainter.h"

class QComboBox;
class QPalette;
class QPushButton;
class QScrollBar;

namespace lustrin::qt {

// The real Qt widgets of a form window: one widget for each text box (a QLineEdit), combo box
// (QComboBox), scroll bar (QScrollBar) and button (QPushButton) of the form's tree, surfaces of
// constituent controls included, and for each frame of the form's own. A frame's widget paints the
// frame and everything inside it that is not a widget of its own (with `painter`, as the window
// paints the rest), and is the parent of the widgets inside it, so that they lie over it and hide
// and move with it; it leaves the pointer to the window, which hands it to the element under it.
// Every other widget is a child of `window`. Each sits at its element's device box, masked to what
// its containers leave visible and hidden when nothing is, with the element's text, value, font,
// colours, enabled state and, for a text box, the alignment of its text; among siblings, the one
// that its element brings to the front of its own siblings comes to the front. A widget is made the
// first time its element could be seen, kept (hidden) while the element is hidden, and deleted when
// the element leaves the tree.
//
// What the user does in a widget goes back to the element and out as an element event: an edit
// sets a text box's or an editable combo box's text and raises Change, a text box raises KeyUp
// (KeyCode, Shift) for each key released, a click on a button raises Click, moving a scroll bar
// sets its value and raises Change, picking an item of a combo box's list sets its list index and
// text and raises Click (no Change). A text box's selection follows the widget's silently.
// Changes of the model update the widgets without raising anything. A text box with a password
// character shows it for each character of its text; a button shows its caption's access key
// underlined (the host, not the widget, answers the key) and whether it is its form's default
// button. Which widget has the toolkit's focus is the window's to follow (element_of).
class WidgetMirror {
public:
    WidgetMirror(QWidget& window, Element& root, ElementPainter& painter);
    ~WidgetMirror();
    WidgetMirror(const WidgetMirror&) = delete;
    WidgetMirror& operator=(const WidgetMirror&) = delete;

    // The kinds that are real widgets on screen.
    static bool is_widget_kind(ElementKind kind);
    // Whether `e` is one: every element of those kinds but a frame inside a control's surface,
    // which the control's painting draws.
    static bool has_widget(const Element& e);

    // As the window's observer hears it: brings the widgets of `element` and of everything
    // inside it in step with the model.
    void element_changed(Element& element, bool before);
    // Deletes the widgets of `element` and of everything inside it: they are leaving the tree.
    void element_removed(Element& element);

    // The widget of an element; nullptr when it has none (yet).
    QWidget* widget(const Element& element) const;
    // The element whose widget is `w` or holds it (the line edit of a combo box); nullptr for
    // any other widget.
    Element* element_of(const QWidget& w) const;

private:
    struct Entry {
        std::weak_ptr<Object> element;
        QPointer<QWidget> widget;
    };

    void sync(Element& element);
    // Runs once the events of the moment are handled, for a constituent control whose surface
    // was linked to its extender after the extender changed (which nothing tells), and drops
    // the widgets of elements that left the tree.
    void schedule(Element* control);
    void run_scheduled();
    // The widget of `e`, made inside the widget that holds it and listed; nullptr for a kind
    // that has none. The create_ functions make one kind's widget and connect what the user does
    // in it to the element of `key`.
    QWidget* create(Element& e);
    QWidget* create_frame(Element& e, QWidget& parent);
    QWidget* create_text_box(const Element* key, QWidget& parent);
    QWidget* create_combo_box(const Element* key, QWidget& parent);
    QWidget* create_scroll_bar(const Element* key, QWidget& parent);
    QWidget* create_button(const Element* key, QWidget& parent);
    // The widget that holds the widget of `e`: its nearest frame's (made if need be), or the
    // window; `origin` is where that widget lies in the window, in device pixels.
    QWidget& holder(Element& e, QPoint& origin);
    void place(Element& e, QWidget& w);
    // Puts the element's content, colours and font into its widget, changing only what differs;
    // the update_ functions do one kind's content and set its colours on `palette`.
    void update_content(Element& e, QWidget& w);
    static void update_text_box(const Element& e, QLineEdit& edit, QPalette& palette);
    void update_combo_box(const Element& e, QComboBox& combo, QPalette& palette);
    static void update_scroll_bar(const Element& e, QScrollBar& bar);
    static void update_button(const Element& e, QPushButton& button, QPalette& palette);
    bool in_tree(const Element& e) const;
    void drop(const Element* e);
    // Runs a user's change of the widget of `e`: `apply` changes the model without writing it
    // back to the widget; then `event` goes to the element's sink.
    // An empty `event` changes the model only. `args` go with the event.
    template <class F>
    void from_user(QWidget* w, const Element* key, std::string_view event, F&& apply,
                   std::span<Variant> args = {});
    // The element's selection as the widget shows it.
    static void keep_selection(const QLineEdit& edit, Element& e);

    QWidget& m_window;
    Element& m_root;
    ElementPainter& m_painter;
    std::unordered_map<const Element*, Entry> m_entries;
    // Set while the model writes to a widget: the widget's signals are then not the user's.
    bool m_updating = false;
    // The element whose widget the user is changing: its widget is already right.
    const Element* m_editing = nullptr;
    bool m_scheduled = false;
    std::vector<std::weak_ptr<Object>> m_pending_controls;
};

}  // namespace lustrin::qt
