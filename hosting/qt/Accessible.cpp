#include "Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hosting/Accessible.h"
#include "hosting/HostForm.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/HandlerErrors.h"

namespace lustrin::qt {

namespace {

QString qstring(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QAccessible::Role qt_role(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window:
            return QAccessible::Window;
        case AccessibleRole::Pane:
            return QAccessible::Pane;
        case AccessibleRole::Grouping:
            return QAccessible::Grouping;
        case AccessibleRole::StaticText:
            return QAccessible::StaticText;
        case AccessibleRole::Graphic:
            return QAccessible::Graphic;
        case AccessibleRole::PushButton:
            return QAccessible::Button;
        case AccessibleRole::Text:
            return QAccessible::EditableText;
        case AccessibleRole::ComboBox:
            return QAccessible::ComboBox;
        case AccessibleRole::ScrollBar:
            return QAccessible::ScrollBar;
        case AccessibleRole::ProgressBar:
            return QAccessible::ProgressBar;
        case AccessibleRole::PageTabList:
            return QAccessible::PageTabList;
        case AccessibleRole::PageTab:
            return QAccessible::PageTab;
    }
    return QAccessible::NoRole;
}

QAccessible::State qt_state(std::uint16_t states) {
    QAccessible::State s;
    s.focusable = (states & AccessibleFocusable) != 0;
    s.focused = (states & AccessibleFocused) != 0;
    s.selectable = (states & AccessibleSelectable) != 0;
    s.selected = (states & AccessibleSelected) != 0;
    s.disabled = (states & AccessibleUnavailable) != 0;
    return s;
}

class FormAccessible;

// One piece of the form as the window keeps it from one description to the next, so that a
// screen reader finds the same interface for the same piece.
struct Piece {
    AccessibleNode node;  // without its children, which are the pieces below
    // The real widget that stands for the piece (a text box's, a frame's), if any: its interface
    // is the widget's own, made and kept by Qt.
    QPointer<QWidget> widget;
    // The interface of a painted piece, made and registered by the window's interface.
    QAccessibleInterface* own = nullptr;
    Piece* parent = nullptr;
    std::vector<Piece*> children;
};

// A painted piece: a progress bar, a tab, a label, a frame's button.
class PieceAccessible : public QAccessibleInterface,
                        public QAccessibleValueInterface,
                        public QAccessibleActionInterface {
public:
    PieceAccessible(FormAccessible& form, Piece& piece) : m_form(form), m_piece(piece) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return int(m_piece.children.size()); }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return qt_role(m_piece.node.role); }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 0.0; }

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    FormAccessible& m_form;
    Piece& m_piece;
};

// Tells the window's interface when the window takes or loses Qt's focus, which decides whether
// the control that has the form's focus is the focused piece.
class FocusWatch : public QObject {
public:
    FocusWatch(QWidget* window, std::function<void()> changed)
        : QObject(window), m_changed(std::move(changed)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

// A form window: a window (or, embedded, a client area) that lists the form's pieces.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWindow* window)
        : QAccessibleWidget(window,
                            window->isWindow() ? QAccessible::Window : QAccessible::Client) {
        m_root.node.role = AccessibleRole::Window;
        m_focus_watch = new FocusWatch(window, [this] {
            if (QAccessible::isActive()) schedule();
        });
    }
    ~FormAccessible() override {
        // Whichever of the window's children goes first, the watch never calls a gone interface.
        delete m_focus_watch.data();
        for (auto& [key, piece] : m_pieces) drop(*piece);
    }

    FormWindow& form_window() const { return *static_cast<FormWindow*>(widget()); }

    void schedule() {
        if (m_scheduled) return;
        m_scheduled = true;
        QTimer::singleShot(0, widget(), [this] { refresh(); });
    }
    // The root piece, described first if it never was.
    const Piece& root() {
        if (!m_built) refresh();
        return m_root;
    }
    const Piece* piece_of(const QWidget* w) {
        if (!m_built) refresh();
        const auto it = m_by_widget.find(w);
        return it == m_by_widget.end() ? nullptr : it->second;
    }
    QAccessibleInterface* interface_of(const Piece* p) {
        if (p == &m_root) return this;
        if (p->own) return p->own;
        return p->widget ? QAccessible::queryAccessibleInterface(p->widget.data()) : nullptr;
    }

    int childCount() const override { return int(self().root().children.size()); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;

private:
    FormAccessible& self() const { return const_cast<FormAccessible&>(*this); }
    using Pieces = std::unordered_map<const Element*, std::unique_ptr<Piece>>;
    struct Told {
        Piece* piece;
        QAccessible::Event event;
        QAccessible::State changed;
    };
    // Describes the form again and brings the pieces in step; what changed is told unless this
    // is the first description.
    void refresh();
    void place(AccessibleNode node, Piece& parent, Pieces& old, std::vector<Told>& told);
    void drop(Piece& piece) {
        if (!piece.own) return;
        if (m_focused == &piece) m_focused = nullptr;
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(piece.own));
        piece.own = nullptr;
    }

    Piece m_root;
    Pieces m_pieces;  // every piece but the root, by the element it stands for
    std::unordered_map<const QWidget*, Piece*> m_by_widget;
    const Piece* m_focused = nullptr;
    bool m_built = false;
    bool m_scheduled = false;
    QPointer<FocusWatch> m_focus_watch;  // a child of the window
};

// A frame of the form that is a widget of its own: a grouping that lists what it holds, its
// painted pieces among its widgets.
class FrameAccessible : public QAccessibleWidget {
public:
    FrameAccessible(QWidget* frame, FormWindow* window)
        : QAccessibleWidget(frame, QAccessible::Grouping), m_window(window) {}

    int childCount() const override {
        const Piece* p = piece();
        return p ? int(p->children.size()) : 0;
    }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override {
        const Piece* p = piece();
        if (p && t == QAccessible::Name) return qstring(p->node.name);
        if (p && t == QAccessible::Description) return qstring(p->node.description);
        return QAccessibleWidget::text(t);
    }

private:
    FormAccessible* form() const {
        return m_window ? dynamic_cast<FormAccessible*>(
                              QAccessible::queryAccessibleInterface(m_window.data()))
                        : nullptr;
    }
    const Piece* piece() const {
        FormAccessible* f = form();
        return f ? f->piece_of(widget()) : nullptr;
    }

    QPointer<FormWindow> m_window;
};

// The children of a piece as interfaces, shared by the three kinds of interface above.
QAccessibleInterface* child_of(FormAccessible& form, const Piece* p, int index) {
    if (!p || index < 0 || index >= int(p->children.size())) return nullptr;
    return form.interface_of(p->children[std::size_t(index)]);
}

int index_of(FormAccessible& form, const Piece* p, const QAccessibleInterface* child) {
    if (!p || !child) return -1;
    for (std::size_t i = 0; i < p->children.size(); ++i)
        if (form.interface_of(p->children[i]) == child) return int(i);
    return -1;
}

QAccessibleInterface* child_at(FormAccessible& form, const Piece* p, int x, int y) {
    if (!p) return nullptr;
    // The last piece listed lies over the ones before it where they overlap (a frame's
    // buttons over its title bar).
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (QAccessibleInterface* c = form.interface_of(*it); c && c->rect().contains(x, y))
            return c;
    return nullptr;
}

QWindow* PieceAccessible::window() const {
    return m_form.form_window().window()->windowHandle();
}

QAccessibleInterface* PieceAccessible::parent() const {
    return m_piece.parent ? m_form.interface_of(m_piece.parent) : nullptr;
}

QAccessibleInterface* PieceAccessible::child(int index) const {
    return child_of(m_form, &m_piece, index);
}

int PieceAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return index_of(m_form, &m_piece, child);
}

QAccessibleInterface* PieceAccessible::childAt(int x, int y) const {
    return child_at(m_form, &m_piece, x, y);
}

QString PieceAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            return qstring(m_piece.node.name);
        case QAccessible::Description:
            return qstring(m_piece.node.description);
        case QAccessible::Value:
            return qstring(m_piece.node.value);
        default:
            return {};
    }
}

QRect PieceAccessible::rect() const {
    const auto element = m_piece.node.element.lock();
    if (!element) return {};
    const QRect box = DeviceScale::current().visible_box(*element);
    if (box.isEmpty()) return {};
    return QRect(m_form.form_window().mapToGlobal(box.topLeft()), box.size());
}

QAccessible::State PieceAccessible::state() const {
    QAccessible::State s = qt_state(m_piece.node.states);
    if (rect().isEmpty()) s.invisible = s.offscreen = true;
    return s;
}

void* PieceAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface && m_piece.node.range)
        return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::ActionInterface && m_piece.node.press)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QVariant PieceAccessible::currentValue() const {
    return m_piece.node.range ? QVariant(m_piece.node.range->current) : QVariant();
}

QVariant PieceAccessible::maximumValue() const {
    return m_piece.node.range ? QVariant(m_piece.node.range->maximum) : QVariant();
}

QVariant PieceAccessible::minimumValue() const {
    return m_piece.node.range ? QVariant(m_piece.node.range->minimum) : QVariant();
}

QStringList PieceAccessible::actionNames() const {
    if (!m_piece.node.press) return {};
    return {pressAction()};
}

void PieceAccessible::doAction(const QString& name) {
    if (name != pressAction() || !m_piece.node.press) return;
    // The press may change the form, and the next description replace this piece: it runs on a
    // copy of its action.
    const auto press = m_piece.node.press;
    report_handler_errors(press);
}

QAccessibleInterface* FormAccessible::child(int index) const {
    return child_of(self(), &self().root(), index);
}

int FormAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return index_of(self(), &self().root(), child);
}

QAccessibleInterface* FormAccessible::childAt(int x, int y) const {
    return child_at(self(), &self().root(), x, y);
}

QAccessibleInterface* FormAccessible::focusChild() const {
    self().root();
    if (m_focused && m_focused->own) return m_focused->own;
    return QAccessibleWidget::focusChild();
}

QString FormAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        const std::string& name = self().root().node.name;
        if (!name.empty()) return qstring(name);
    }
    return QAccessibleWidget::text(t);
}

QAccessibleInterface* FrameAccessible::child(int index) const {
    FormAccessible* f = form();
    return f ? child_of(*f, f->piece_of(widget()), index) : nullptr;
}

int FrameAccessible::indexOfChild(const QAccessibleInterface* child) const {
    FormAccessible* f = form();
    return f ? index_of(*f, f->piece_of(widget()), child) : -1;
}

void FormAccessible::refresh() {
    m_scheduled = false;
    const bool tell = m_built;
    m_built = true;
    FormWindow& window = form_window();
    AccessibleView view;
    view.focus = window.focus_element();
    AccessibleNode tree = describe_form(window.form(), view);

    std::vector<Told> told;
    if (tell && tree.name != m_root.node.name)
        told.push_back({&m_root, QAccessible::NameChanged, {}});
    std::vector<AccessibleNode> children = std::move(tree.children);
    m_root.node = std::move(tree);
    m_root.children.clear();
    Pieces old = std::move(m_pieces);
    m_pieces.clear();
    m_by_widget.clear();
    m_by_widget.emplace(&window, &m_root);
    for (AccessibleNode& child : children) place(std::move(child), m_root, old, told);

    // Gone: told while their interfaces still answer, then deleted.
    for (auto& [key, piece] : old)
        if (piece->own) {
            QAccessibleEvent gone(piece->own, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
            drop(*piece);
        }
    old.clear();

    // The widgets' own interfaces take the names and tool tips that the form gives them; Qt
    // tells a screen reader of a change itself.
    for (const auto& [w, piece] : m_by_widget) {
        if (piece == &m_root || !piece->widget) continue;
        const QString name = qstring(piece->node.name);
        const QString description = qstring(piece->node.description);
        if (piece->widget->accessibleName() != name) piece->widget->setAccessibleName(name);
        if (piece->widget->accessibleDescription() != description)
            piece->widget->setAccessibleDescription(description);
    }

    const Piece* focused = nullptr;
    for (const auto& [key, piece] : m_pieces)
        if (piece->own && (piece->node.states & AccessibleFocused)) focused = piece.get();
    const bool focus_moved = focused && focused != m_focused;
    m_focused = focused;

    if (!tell) return;
    for (const Told& t : told) {
        QAccessibleInterface* iface = interface_of(t.piece);
        if (!iface) continue;
        if (t.event == QAccessible::ValueChanged) {
            const auto& range = t.piece->node.range;
            QAccessibleValueChangeEvent changed(
                iface, range ? QVariant(range->current) : QVariant(qstring(t.piece->node.value)));
            QAccessible::updateAccessibility(&changed);
        } else if (t.event == QAccessible::StateChanged) {
            QAccessibleStateChangeEvent changed(iface, t.changed);
            QAccessible::updateAccessibility(&changed);
        } else {
            QAccessibleEvent changed(iface, t.event);
            QAccessible::updateAccessibility(&changed);
        }
    }
    if (focus_moved) {
        QAccessibleEvent moved(focused->own, QAccessible::Focus);
        QAccessible::updateAccessibility(&moved);
    }
}

void FormAccessible::place(AccessibleNode node, Piece& parent, Pieces& old,
                           std::vector<Told>& told) {
    const auto element = node.element.lock();
    if (!element || m_pieces.contains(element.get())) return;
    QWidget* widget = form_window().element_widget(*element);
    std::unique_ptr<Piece> piece;
    if (const auto it = old.find(element.get());
        it != old.end() && it->second->widget.data() == widget) {
        piece = std::move(it->second);
        old.erase(it);
    }
    if (!piece) {
        piece = std::make_unique<Piece>();
        piece->widget = widget;
        if (!widget) {
            piece->own = new PieceAccessible(*this, *piece);
            QAccessible::registerAccessibleInterface(piece->own);
            told.push_back({piece.get(), QAccessible::ObjectCreated, {}});
        }
    } else if (piece->own) {
        const AccessibleNode& was = piece->node;
        if (was.name != node.name) told.push_back({piece.get(), QAccessible::NameChanged, {}});
        if (was.description != node.description)
            told.push_back({piece.get(), QAccessible::DescriptionChanged, {}});
        if (was.value != node.value || was.range != node.range)
            told.push_back({piece.get(), QAccessible::ValueChanged, {}});
        if (was.states != node.states) {
            const QAccessible::State before = qt_state(was.states), now = qt_state(node.states);
            QAccessible::State changed;
            changed.focused = before.focused != now.focused;
            changed.selected = before.selected != now.selected;
            changed.disabled = before.disabled != now.disabled;
            changed.focusable = before.focusable != now.focusable;
            changed.selectable = before.selectable != now.selectable;
            told.push_back({piece.get(), QAccessible::StateChanged, changed});
        }
    }
    // A widget lies in the widget of its frame or in the window, whatever painted piece holds it
    // in the form (a picture box, a control's surface): it is listed where Qt finds its parent.
    Piece* holder = &parent;
    if (widget) {
        const auto it = m_by_widget.find(widget->parentWidget());
        holder = it == m_by_widget.end() ? &m_root : it->second;
        m_by_widget.emplace(widget, piece.get());
    }
    std::vector<AccessibleNode> children = std::move(node.children);
    piece->node = std::move(node);
    piece->parent = holder;
    piece->children.clear();
    holder->children.push_back(piece.get());
    Piece& placed = *piece;
    m_pieces.emplace(element.get(), std::move(piece));
    for (AccessibleNode& child : children) place(std::move(child), placed, old, told);
}

QAccessibleInterface* accessible_factory(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("lustrin::qt::FormWindow"))
        return new FormAccessible(static_cast<FormWindow*>(object));
    // A frame's widget has no class of its own for Qt: it is a plain widget in a form window that
    // stands for a frame of the form.
    if (class_name != QLatin1String("QWidget") || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* window = qobject_cast<FormWindow*>(p);
        if (!window) continue;
        for (Element* e : window->form().client().descendants())
            if (e->kind() == ElementKind::Frame && window->element_widget(*e) == w)
                return new FrameAccessible(w, window);
        return nullptr;
    }
    return nullptr;
}

}  // namespace

void install_accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(accessible_factory);
        return true;
    }();
    (void)installed;
}

void accessibility_changed(FormWindow& window) {
    if (!QAccessible::isActive()) return;
    if (auto* form = dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(&window)))
        form->schedule();
}

}  // namespace lustrin::qt
