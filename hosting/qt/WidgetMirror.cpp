#include "WidgetMirror.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <span>

#include "hosting/HostError.h"
#include "hosting/Services.h"
#include "hosting/UserControl.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/ElementPainter.h"
#include "hosting/qt/HandlerErrors.h"
#include "hosting/qt/KeyCodes.h"
#include "hosting/qt/PaintPrimitives.h"
#include "hosting/qt/ScrollBarStyle.h"

namespace lustrin::qt {

namespace {

// The next element outwards: the container, or for a surface the extender that holds it.
const Element* outer(const Element& e) {
    return e.parent() ? e.parent() : e.host();
}

// `e` and everything inside it, into the surfaces of constituent controls.
void walk(Element& e, const std::function<void(Element&)>& f) {
    f(e);
    if (e.kind() == ElementKind::Control)
        if (auto* client = dynamic_cast<ExtenderClient*>(e.object().get()))
            walk(client->surface(), f);
    for (const auto& child : e.children()) walk(*child, f);
}

QString qstring(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Tells a text box's released keys to its element, as the runtime's text box raises KeyUp; the
// widget keeps handling the keys itself.
class TextBoxEvents : public QObject {
public:
    using Tell = std::function<void(std::string_view event, std::span<Variant> args)>;
    TextBoxEvents(QObject* parent, Tell tell) : QObject(parent), m_tell(std::move(tell)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                std::array<Variant, 2> args{Variant(key_code(key->key())),
                                            Variant(shift_state(key->modifiers()))};
                m_tell("KeyUp", args);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Tell m_tell;
};

// A frame on screen: it paints the frame and what the frame holds that has no widget of its own,
// as the window paints the rest of the form. The pointer is not its own: mouse events that it
// ignores (all of them) go on to the window, which finds the element under the pointer.
class FramePanel : public QWidget {
public:
    FramePanel(QWidget* parent, ElementPainter& painter, Element& frame)
        : QWidget(parent), m_painter(painter), m_frame(frame.weak_from_this()) {
        // The frame fills every pixel of its box.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        // Moves without a button go on to the window too, which tracks the pointer.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const auto frame = std::static_pointer_cast<Element>(m_frame.lock());
        if (!frame) return;
        QPainter p(this);
        m_painter.paint_element(p, *frame, QPoint(0, 0), event->rect());
    }

private:
    ElementPainter& m_painter;
    std::weak_ptr<Object> m_frame;
};

// A line edit's password character, which Qt takes from the style.
class PasswordStyle : public QProxyStyle {
public:
    static constexpr const char* Name = "lustrin-password-style";
    explicit PasswordStyle(QChar mask)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_mask(mask) {
        setObjectName(Name);
    }
    QChar mask() const { return m_mask; }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    QChar m_mask;
};

}  // namespace

WidgetMirror::WidgetMirror(QWidget& window, Element& root, ElementPainter& painter)
    : m_window(window), m_root(root), m_painter(painter) {
    sync(root);
}

WidgetMirror::~WidgetMirror() {
    for (auto& [key, entry] : m_entries) delete entry.widget.data();
}

bool WidgetMirror::is_widget_kind(ElementKind kind) {
    switch (kind) {
        case ElementKind::TextBox:
        case ElementKind::ComboBox:
        case ElementKind::ScrollBar:
        case ElementKind::Button:
        case ElementKind::Frame:
            return true;
        default:
            return false;
    }
}

bool WidgetMirror::has_widget(const Element& e) {
    // A frame inside a control's surface is part of the control's look, drawn with the rest of
    // it: painted siblings may lie over it.
    if (e.kind() == ElementKind::Frame)
        return const_cast<Element&>(e).root().kind() == ElementKind::Form;
    return is_widget_kind(e.kind());
}

QWidget* WidgetMirror::widget(const Element& element) const {
    const auto it = m_entries.find(&element);
    return it == m_entries.end() ? nullptr : it->second.widget.data();
}

Element* WidgetMirror::element_of(const QWidget& w) const {
    for (const QWidget* x = &w; x && x != &m_window; x = x->parentWidget())
        for (const auto& [key, entry] : m_entries)
            if (entry.widget.data() == x && x->focusPolicy() != Qt::NoFocus)
                return static_cast<Element*>(entry.element.lock().get());
    return nullptr;
}

void WidgetMirror::element_changed(Element& element, bool before) {
    // What a frame holds is painted by the frame's widget, which the window's repaint of the
    // area does not reach: the nearest frame repaints where the element was and where it is.
    for (const Element* x = outer(element); x; x = outer(*x)) {
        if (x->kind() != ElementKind::Frame) continue;
        if (QWidget* frame = widget(*x)) {
            const DeviceScale scale = DeviceScale::current();
            frame->update(scale.visible_box(element).translated(-scale.device_box(*x).topLeft()));
            break;
        }
    }
    // Told before a move as well as after it: the place after is the one that counts.
    if (before) return;
    sync(element);
    if (element.kind() == ElementKind::Control) schedule(&element);
}

void WidgetMirror::element_removed(Element& element) {
    walk(element, [this](Element& e) { drop(&e); });
}

void WidgetMirror::schedule(Element* control) {
    if (control) m_pending_controls.push_back(control->weak_from_this());
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, &m_window, [this] { run_scheduled(); });
}

void WidgetMirror::run_scheduled() {
    m_scheduled = false;
    std::vector<const Element*> gone;
    for (const auto& [key, entry] : m_entries) {
        const auto element = entry.element.lock();
        if (!element || !in_tree(*key)) gone.push_back(key);
    }
    for (const Element* key : gone) drop(key);
    const auto controls = std::move(m_pending_controls);
    m_pending_controls.clear();
    for (const auto& weak : controls)
        if (auto control = std::static_pointer_cast<Element>(weak.lock())) sync(*control);
}

bool WidgetMirror::in_tree(const Element& e) const {
    for (const Element* x = &e; x; x = outer(*x))
        if (x == &m_root) return true;
    return false;
}

void WidgetMirror::sync(Element& element) {
    walk(element, [this](Element& e) {
        if (!has_widget(e)) return;
        if (!in_tree(e)) {
            drop(&e);
            return;
        }
        QWidget* w = widget(e);
        if (!w) {
            // Made only once there is something to show.
            bool shown = true;
            for (const Element* x = &e; x && shown; x = outer(*x)) shown = x->visible();
            if (!shown) return;
            w = create(e);
        }
        const bool was_updating = m_updating;
        m_updating = true;
        if (&e != m_editing) update_content(e, *w);
        place(e, *w);
        m_updating = was_updating;
    });
}

template <class F>
void WidgetMirror::from_user(QWidget* w, const Element* key, std::string_view event, F&& apply,
                             std::span<Variant> args) {
    if (m_updating) return;
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.widget.data() != w) return;
    const auto element = std::static_pointer_cast<Element>(it->second.element.lock());
    if (!element) return;
    Element& e = *element;
    report_handler_errors([&] {
        // The widget already shows what the user did: the model follows without writing back.
        m_editing = &e;
        struct Reset {
            const Element*& editing;
            ~Reset() { editing = nullptr; }
        } reset{m_editing};
        apply(e);
    });
    if (event.empty()) return;
    report_handler_errors([&] {
        if (ElementEventSink* sink = e.event_sink()) sink->element_event(e, event, args);
    });
}

QWidget& WidgetMirror::holder(Element& e, QPoint& origin) {
    origin = QPoint(0, 0);
    for (const Element* x = outer(e); x; x = outer(*x)) {
        if (x->kind() != ElementKind::Frame || !has_widget(*x)) continue;
        auto& frame = const_cast<Element&>(*x);
        QWidget* w = widget(frame);
        if (!w) w = create(frame);
        origin = DeviceScale::current().device_box(frame).topLeft();
        return *w;
    }
    return m_window;
}

QWidget* WidgetMirror::create(Element& e) {
    QPoint origin;
    QWidget& parent = holder(e, origin);
    QWidget* w = nullptr;
    switch (e.kind()) {
        case ElementKind::Frame:
            w = create_frame(e, parent);
            break;
        case ElementKind::TextBox:
            w = create_text_box(&e, parent);
            break;
        case ElementKind::ComboBox:
            w = create_combo_box(&e, parent);
            break;
        case ElementKind::ScrollBar:
            w = create_scroll_bar(&e, parent);
            break;
        case ElementKind::Button:
            w = create_button(&e, parent);
            break;
        default:
            return nullptr;
    }
    w->setObjectName(qstring(e.display_name()));
    m_entries[&e] = Entry{e.weak_from_this(), w};
    return w;
}

QWidget* WidgetMirror::create_frame(Element& e, QWidget& parent) {
    auto* w = new FramePanel(&parent, m_painter, e);
    // Frames overlap where they stand for pages: a new one goes under the frame or widget listed
    // just above it, or to the front when nothing is.
    QWidget* above = nullptr;
    if (const Element* container = e.parent())
        for (const auto& sibling : container->children()) {
            if (sibling.get() == &e) break;
            if (QWidget* s = widget(*sibling); s && s->parentWidget() == &parent) above = s;
        }
    if (above)
        w->stackUnder(above);
    else
        w->raise();
    return w;
}

QWidget* WidgetMirror::create_text_box(const Element* key, QWidget& parent) {
    auto* edit = new QLineEdit(&parent);
    // textEdited comes from the user only, never from setText.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit, key](const QString& t) {
        from_user(edit, key, "Change", [&](Element& el) {
            el.set_text(t.toStdString(), false);
            keep_selection(*edit, el);
        });
    });
    // The selection follows the widget's, silently.
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [this, edit, key] {
        from_user(edit, key, {}, [&](Element& el) { keep_selection(*edit, el); });
    });
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [this, edit, key] {
        from_user(edit, key, {}, [&](Element& el) { keep_selection(*edit, el); });
    });
    edit->installEventFilter(
        new TextBoxEvents(edit, [this, edit, key](std::string_view event, std::span<Variant> args) {
            from_user(
                edit, key, event, [](Element&) {}, args);
        }));
    return edit;
}

QWidget* WidgetMirror::create_combo_box(const Element* key, QWidget& parent) {
    auto* combo = new QComboBox(&parent);
    // Picking an item is the user's only when it comes from the list: activated, not
    // currentIndexChanged, which the model's own changes cause too.
    QObject::connect(combo, &QComboBox::activated, combo, [this, combo, key](int index) {
        from_user(combo, key, "Click", [&](Element& el) {
            if (index < std::int32_t(el.list().size())) el.pick_list_item(index);
        });
    });
    return combo;
}

QWidget* WidgetMirror::create_scroll_bar(const Element* key, QWidget& parent) {
    auto* bar = new QScrollBar(&parent);
    // The classic look, as screenshots draw it: the application's style makes the thumb a pale
    // box on a pale track.
    bar->setStyle(&ScrollBarStyle::instance());
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, bar, key](int v) {
        from_user(bar, key, "Change", [&](Element& el) { el.set_value(v); });
    });
    return bar;
}

QWidget* WidgetMirror::create_button(const Element* key, QWidget& parent) {
    auto* button = new QPushButton(&parent);
    QObject::connect(button, &QPushButton::clicked, button,
                     [this, button, key] { from_user(button, key, "Click", [](Element&) {}); });
    return button;
}

void WidgetMirror::keep_selection(const QLineEdit& edit, Element& e) {
    if (edit.hasSelectedText()) {
        e.set_sel_start(edit.selectionStart());
        e.set_sel_length(int(edit.selectedText().size()));
    } else {
        e.set_sel_start(edit.cursorPosition());
    }
}

void WidgetMirror::update_content(Element& e, QWidget& w) {
    QPalette palette = w.palette();
    switch (e.kind()) {
        case ElementKind::TextBox:
            update_text_box(e, static_cast<QLineEdit&>(w), palette);
            break;
        case ElementKind::ComboBox:
            update_combo_box(e, static_cast<QComboBox&>(w), palette);
            break;
        case ElementKind::ScrollBar:
            update_scroll_bar(e, static_cast<QScrollBar&>(w));
            break;
        case ElementKind::Button:
            update_button(e, static_cast<QPushButton&>(w), palette);
            break;
        default:
            break;
    }
    if (palette != w.palette()) w.setPalette(palette);
    const QFont font = device_font(e.font(), DeviceScale::current().twips_per_pixel_y());
    if (font != w.font()) w.setFont(font);
}

void WidgetMirror::update_text_box(const Element& e, QLineEdit& edit, QPalette& palette) {
    // setText moves the cursor to the end and clears the undo history: only for a text that
    // differs.
    const QString text = qstring(e.caption());
    if (edit.text() != text) edit.setText(text);
    const int start = int(e.sel_start()), length = int(e.sel_length());
    const int shown_start = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
    if (shown_start != start || int(edit.selectedText().size()) != length) {
        if (length > 0)
            edit.setSelection(start, length);
        else
            edit.setCursorPosition(start);
    }
    // Alignment 0 is left, 1 right, 2 centred, as a label's.
    const Qt::Alignment align = Qt::AlignVCenter | (e.alignment() == 1   ? Qt::AlignRight
                                                    : e.alignment() == 2 ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft);
    if (edit.alignment() != align) edit.setAlignment(align);
    palette.setColor(QPalette::Base, host_color(e.back_color()));
    palette.setColor(QPalette::Text, host_color(e.fore_color()));
    // Qt masks with one character of the basic plane; a character beyond it shows as a '*'.
    const QString mask = qstring(e.password_char());
    const QChar want = mask.isEmpty() ? QChar() : mask.size() == 1 ? mask.at(0) : QChar('*');
    auto* style = static_cast<PasswordStyle*>(
        edit.findChild<QProxyStyle*>(PasswordStyle::Name, Qt::FindDirectChildrenOnly));
    if (want.isNull()) {
        if (edit.echoMode() != QLineEdit::Normal) edit.setEchoMode(QLineEdit::Normal);
        if (style) {
            edit.setStyle(nullptr);
            delete style;
        }
    } else if (!style || style->mask() != want) {
        auto* fresh = new PasswordStyle(want);
        fresh->setParent(&edit);
        edit.setStyle(fresh);
        delete style;
        edit.setEchoMode(QLineEdit::Password);
    }
}

void WidgetMirror::update_combo_box(const Element& e, QComboBox& combo, QPalette& palette) {
    const bool editable = e.combo_style() == 0;
    if (combo.isEditable() != editable) {
        combo.setEditable(editable);
        if (editable) {
            // Typing neither completes from the list nor adds to it: the text is the user's as
            // typed.
            combo.setCompleter(nullptr);
            combo.setInsertPolicy(QComboBox::NoInsert);
            const Element* key = &e;
            QLineEdit* line = combo.lineEdit();
            QObject::connect(
                line, &QLineEdit::textEdited, line, [this, w = &combo, key](const QString& t) {
                    from_user(w, key, "Change",
                              [&](Element& el) { el.set_text(t.toStdString(), false); });
                });
        }
    }
    const auto& list = e.list();
    bool same = combo.count() == int(list.size());
    for (int i = 0; same && i < combo.count(); ++i)
        same = combo.itemText(i) == qstring(list[std::size_t(i)]);
    if (!same) {
        combo.clear();
        for (const auto& item : list) combo.addItem(qstring(item));
    }
    if (combo.currentIndex() != int(e.list_index())) combo.setCurrentIndex(e.list_index());
    const QString text = qstring(e.caption());
    if (editable && combo.currentText() != text) combo.setEditText(text);
    const QColor back = host_color(e.back_color());
    const QColor fore = host_color(e.fore_color());
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Button, back);
    palette.setColor(QPalette::Text, fore);
    palette.setColor(QPalette::ButtonText, fore);
}

void WidgetMirror::update_scroll_bar(const Element& e, QScrollBar& bar) {
    // A Min above Max runs the bar the other way.
    const auto [lo, hi] = std::minmax({e.scroll_min(), e.scroll_max()});
    bar.setInvertedAppearance(e.scroll_min() > e.scroll_max());
    bar.setRange(std::min(lo, e.value()), std::max(hi, e.value()));
    bar.setSingleStep(e.small_change());
    bar.setPageStep(e.large_change());
    if (bar.value() != e.value()) bar.setValue(e.value());
}

void WidgetMirror::update_button(const Element& e, QPushButton& button, QPalette& palette) {
    const QString text = qstring(e.caption());
    if (button.text() != text) {
        button.setText(text);
        // The '&' still underlines; its key is the host's (keyboard::host_key), not a shortcut
        // of the widget's own.
        button.setShortcut(QKeySequence());
    }
    if (button.isDefault() != e.is_default()) button.setDefault(e.is_default());
    palette.setColor(QPalette::Button, host_color(e.back_color()));
    palette.setColor(QPalette::ButtonText, host_color(e.fore_color()));
}

void WidgetMirror::place(Element& e, QWidget& w) {
    const DeviceScale scale = DeviceScale::current();
    const QRect box = scale.device_box(e);
    // What the containers leave of the box. Hidden or disabled containers hide or disable what
    // they hold.
    const QRect visible = scale.visible_box(e);
    bool shown = e.visible();
    bool enabled = e.enabled();
    for (const Element* x = outer(e); x; x = outer(*x)) {
        shown = shown && x->visible();
        enabled = enabled && x->enabled();
    }
    shown = shown && !visible.isEmpty();
    if (e.kind() == ElementKind::ScrollBar) {
        // As the painter draws it: a square bar is horizontal.
        static_cast<QScrollBar&>(w).setOrientation(box.width() >= box.height() ? Qt::Horizontal
                                                                               : Qt::Vertical);
    }
    QPoint origin;
    QWidget& parent = holder(e, origin);
    if (w.parentWidget() != &parent) w.setParent(&parent);
    const QRect local = box.translated(-origin);
    if (w.geometry() != local) w.setGeometry(local);
    // The front of its siblings in the model is the front of its siblings on screen.
    const Element* container = e.parent();
    if (container && shown && container->children().front().get() == &e &&
        parent.children().back() != &w)
        w.raise();
    // A box partly cut off by its containers shows only the part that they leave.
    if (shown && visible != box)
        w.setMask(QRegion(visible.translated(-box.topLeft())));
    else if (!w.mask().isEmpty())
        w.clearMask();
    if (w.isEnabled() != enabled) w.setEnabled(enabled);
    if (w.isHidden() == shown) w.setVisible(shown);
}

void WidgetMirror::drop(const Element* e) {
    const auto it = m_entries.find(e);
    if (it == m_entries.end()) return;
    if (QWidget* w = it->second.widget.data()) {
        w->hide();
        // The widget may be the one whose signal is being handled (a Click that unloads the
        // element): deleting it now would pull it from under its own code.
        w->deleteLater();
    }
    m_entries.erase(it);
}

}  // namespace lustrin::qt
