/*
 * Keeps a list of Qt pages in step with the tabs of the hosted control. The control's events show
 * and hide the pages, while report_current compares the active tab with the last one reported and
 * emits currentChanged when they differ. Indexes count from 0 here and the control's tab numbers
 * from 1, so values are converted where they cross. Pages are children of this widget, laid over
 * the control's Contenedor panel and placed again after a resize.
 */
#include "TabContainer.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>

#include <array>
#include <exception>
#include <vector>

#include "ControlHost.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "hosting/qt/DeviceScale.h"

namespace Lustrin {

using lustrin::Call;
using lustrin::Variant;

namespace {

// Red goes in the low byte and blue in the third: QColor(0x80, 0x40, 0x20) gives 0x204080. Alpha
// is dropped.
std::int32_t host_color(const QColor& c) {
    return std::int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

Variant tab_number(int index) {
    return Variant(std::int16_t(index + 1));
}

}  // namespace

struct TabContainer::Private {
    // A page deleted elsewhere leaves a null entry, so the pages after it keep their indexes;
    // texts runs parallel to this list.
    std::vector<QPointer<QWidget>> pages;
    std::vector<QString> texts;
    // What the control cannot be asked for: the widget keeps the last value set.
    QColor background = Qt::white;
    QColor border = QColor(0x80, 0x80, 0x80);
    // Not a real index, so the first active tab found counts as a change.
    int reported = -1;
};

TabContainer::TabContainer(QWidget* parent)
    : ControlWidgetOf(parent, "Solapa1"), d(std::make_unique<Private>()) {
    host().on_event([this](std::string_view event, std::span<Variant> args) {
        // The page follows the control's event whatever the slot does: a slot that throws fails
        // the control's step (the control decides what that means), not the page's.
        auto with_tab = [&](void (TabContainer::*signal)(int&), bool shown) {
            // A number that the slot changes is written back to the event's argument and also
            // picks the page to show or hide.
            int tab = args.empty() ? 0 : args[0].to_integer();
            std::exception_ptr failed;
            try {
                emit(this->*signal)(tab);
            } catch (...) {
                failed = std::current_exception();
            }
            if (!args.empty()) args[0] = Variant(std::int16_t(tab));
            if (signal != &TabContainer::tabClicked) show_page(tab, shown);
            if (failed) std::rethrow_exception(failed);
        };
        if (lustrin::equals_ignore_case(event, "MostrarFrameSolapa"))
            with_tab(&TabContainer::tabShown, true);
        else if (lustrin::equals_ignore_case(event, "OcultarFrameSolapa"))
            with_tab(&TabContainer::tabHidden, false);
        else if (lustrin::equals_ignore_case(event, "Click"))
            with_tab(&TabContainer::tabClicked, false);
        else if (lustrin::equals_ignore_case(event, "Inicializado"))
            emit initialized();
    });
    resize(host().designed_size());
    // A click on a header or an arrow key switches tabs inside the control: the active tab is
    // compared once the window has handled the input.
    host().window().installEventFilter(this);
}

TabContainer::~TabContainer() = default;

int TabContainer::addTab(QWidget* page, const QString& label) {
    const int index = count();
    // The control starts with one tab: the first page takes it.
    if (index > 0) control().let("Solapa", Variant(std::int16_t(index + 1)));
    // Both lists grow before setTabText, which ignores an index not below count().
    d->pages.emplace_back(page);
    d->texts.push_back(label);
    setTabText(index, label);
    if (page) {
        // setParent hides the page and makes this widget its owner, so visibility is set
        // afterwards; raise puts it above the control's window, a sibling that covers the widget.
        page->setParent(this);
        page->setGeometry(pageGeometry());
        page->setVisible(index == currentIndex());
        page->raise();
    }
    report_current();
    return index;
}

int TabContainer::count() const {
    return int(d->pages.size());
}

QWidget* TabContainer::widget(int index) const {
    return index >= 0 && index < count() ? d->pages[std::size_t(index)].data() : nullptr;
}

int TabContainer::indexOf(const QWidget* page) const {
    for (int i = 0; i < count(); ++i)
        if (d->pages[std::size_t(i)] == page) return i;
    return -1;
}

QString TabContainer::tabText(int index) const {
    return index >= 0 && index < count() ? d->texts[std::size_t(index)] : QString();
}

void TabContainer::setTabText(int index, const QString& label) {
    if (index < 0 || index >= count()) return;
    std::array<Variant, 2> args{Variant(label.toStdString()), tab_number(index)};
    control().invoke("NombreSolapa", Call::Method, args);
    d->texts[std::size_t(index)] = label;
}

bool TabContainer::isTabVisible(int index) const {
    std::array<Variant, 1> args{tab_number(index)};
    return control().invoke("PestanaEsvisible", Call::Method, args).to_boolean() != lustrin::False;
}

void TabContainer::setTabVisible(int index, bool visible) {
    std::array<Variant, 2> args{tab_number(index), Variant(visible)};
    control().invoke("PestanaVisible", Call::Method, args);
}

int TabContainer::currentIndex() const {
    return control().get("SolapaActiva").to_integer() - 1;
}

// Pages are not touched here; they follow the control's show and hide events.
void TabContainer::setCurrentIndex(int index) {
    control().let("SolapaActiva", tab_number(index));
    report_current();
}

QColor TabContainer::backgroundColor() const {
    return d->background;
}

void TabContainer::setBackgroundColor(const QColor& color) {
    control().let("colorfondo", Variant(host_color(color)));
    d->background = color;
}

QColor TabContainer::borderColor() const {
    return d->border;
}

void TabContainer::setBorderColor(const QColor& color) {
    control().let("colorBorde", Variant(host_color(color)));
    d->border = color;
}

QRect TabContainer::pageGeometry() const {
    // The reference cast throws std::bad_cast for a control that is not a UserControl; a missing
    // panel gives an empty rectangle.
    auto& container = dynamic_cast<lustrin::UserControl&>(control());
    const lustrin::Element* panel = container.surface().find("Contenedor", 0);
    return panel ? lustrin::qt::DeviceScale::current().device_box(*panel) : QRect();
}

QSize TabContainer::sizeHint() const {
    return host().designed_size();
}

// Tab 1 is page 0; a number without a page, such as 0, does nothing since widget() returns null.
void TabContainer::show_page(int tab, bool shown) {
    if (QWidget* page = widget(tab - 1)) {
        page->setVisible(shown);
        if (shown) page->raise();
    }
}

void TabContainer::place_pages() {
    const QRect place = pageGeometry();
    for (const auto& page : d->pages)
        if (page) page->setGeometry(place);
}

void TabContainer::report_current() {
    const int now = currentIndex();
    if (now == d->reported) return;
    // Stored before the emit: a slot that calls setCurrentIndex comes back through here and must
    // compare with the new value.
    d->reported = now;
    emit currentChanged(now);
}

void TabContainer::resizeEvent(QResizeEvent* event) {
    // The base call resizes the control first, as pageGeometry reads the panel's place from it.
    ControlWidget::resizeEvent(event);
    place_pages();
}

bool TabContainer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            // The filter runs before the window sees the event, when the active tab may still be
            // the old one; the queued call reads it afterwards.
            QMetaObject::invokeMethod(this, &TabContainer::report_current, Qt::QueuedConnection);
            break;
        default:
            break;
    }
    return ControlWidget::eventFilter(watched, event);
}

}  // namespace Lustrin
