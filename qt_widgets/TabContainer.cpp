/*
 * Shows ordinary Qt widgets as the pages of a hosted tab control. The control holds the active
 * tab, while this class keeps pages and labels by zero-based index and converts to the control's
 * one-based numbers. The control's show and hide events switch the pages, and report_current
 * compares the active tab after calls and input to emit currentChanged. Pages lie over the
 * control's own panel and are placed again when the widget is resized.
 */
#include "TabContainer.h"

#include <QEvent>
#include <QResizeEvent>

#include <array>

#include "ControlHost.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "hosting/qt/DeviceScale.h"

namespace Lustrin {

using lustrin::Call;
using lustrin::Variant;

namespace {

// Packs red into the low byte, then green and blue: (255, 128, 0) gives 255 + 128 * 256 = 33023.
// Alpha is dropped.
std::int32_t host_color(const QColor& c) {
    return std::int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

Variant tab_number(int index) {
    return Variant(std::int16_t(index + 1));
}

}  // namespace

TabContainer::TabContainer(QWidget* parent)
    : QWidget(parent),
      m_host(std::make_unique<ControlHost>(*this, "SolapasLustrin.Solapa", "Solapa1")) {
    m_host->on_event([this](std::string_view event, std::span<Variant> args) {
        // Slots get the one-based tab number by reference and may change it: the result goes back
        // to the control through the argument and also picks the page to switch. Without arguments
        // the number is 0, which matches no page.
        auto with_tab = [&](void (TabContainer::*signal)(int&), bool shown) {
            int tab = args.empty() ? 0 : args[0].to_integer();
            emit(this->*signal)(tab);
            if (!args.empty()) args[0] = Variant(std::int16_t(tab));
            if (signal != &TabContainer::tabClicked) show_page(tab, shown);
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
    resize(m_host->designed_size());
    // A click on a header or an arrow key switches tabs inside the control: the active tab is
    // compared once the window has handled the input.
    m_host->window().installEventFilter(this);
}

TabContainer::~TabContainer() = default;

QImage TabContainer::toolboxBitmap() {
    return ControlHost::toolbox_bitmap("SolapasLustrin.Solapa", "tirrabel");
}

lustrin::Object& TabContainer::control() const {
    return m_host->control();
}

int TabContainer::addTab(QWidget* page, const QString& label) {
    const int index = count();
    // The control starts with one tab: the first page takes it.
    if (index > 0) control().let("Solapa", Variant(std::int16_t(index + 1)));
    // Page and label are stored before setTabText, which ignores an index outside count() and
    // writes into the stored label.
    m_pages.emplace_back(page);
    m_texts.push_back(label);
    setTabText(index, label);
    if (page) {
        // setParent hides the page, so its visibility is set afterwards, from the tab that is
        // active now; raise puts it above the control's window.
        page->setParent(this);
        page->setGeometry(pageGeometry());
        page->setVisible(index == currentIndex());
        page->raise();
    }
    report_current();
    return index;
}

QWidget* TabContainer::widget(int index) const {
    return index >= 0 && index < count() ? m_pages[std::size_t(index)].data() : nullptr;
}

int TabContainer::indexOf(const QWidget* page) const {
    for (int i = 0; i < count(); ++i)
        if (m_pages[std::size_t(i)] == page) return i;
    return -1;
}

QString TabContainer::tabText(int index) const {
    return index >= 0 && index < count() ? m_texts[std::size_t(index)] : QString();
}

void TabContainer::setTabText(int index, const QString& label) {
    if (index < 0 || index >= count()) return;
    // The label comes before the tab number here, while setTabVisible passes the number first.
    std::array<Variant, 2> args{Variant(label.toStdString()), tab_number(index)};
    control().invoke("NombreSolapa", Call::Method, args);
    // tabText answers from this copy, which is left alone when the control's call throws.
    m_texts[std::size_t(index)] = label;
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
    // The control counts from 1, so its tab 1 is index 0.
    return control().get("SolapaActiva").to_integer() - 1;
}

void TabContainer::setCurrentIndex(int index) {
    control().let("SolapaActiva", tab_number(index));
    report_current();
}

void TabContainer::setBackgroundColor(const QColor& color) {
    control().let("colorfondo", Variant(host_color(color)));
    m_background = color;
}

void TabContainer::setBorderColor(const QColor& color) {
    control().let("colorBorde", Variant(host_color(color)));
    m_border = color;
}

QRect TabContainer::pageGeometry() const {
    // The reference cast throws std::bad_cast when the control is not a UserControl. The panel's
    // box needs no offset for the pages, because the hosted window sits at this widget's top left
    // corner.
    auto& container = dynamic_cast<lustrin::UserControl&>(m_host->control());
    const lustrin::Element* panel = container.surface().find("Contenedor", 0);
    return panel ? lustrin::qt::DeviceScale::current().device_box(*panel) : QRect();
}

QSize TabContainer::sizeHint() const {
    return m_host->designed_size();
}

void TabContainer::show_page(int tab, bool shown) {
    if (QWidget* page = widget(tab - 1)) {
        page->setVisible(shown);
        if (shown) page->raise();
    }
}

void TabContainer::place_pages() {
    const QRect place = pageGeometry();
    // Hidden pages are placed too, so they already fit when their tab is shown; tabs without a
    // page are skipped.
    for (const auto& page : m_pages)
        if (page) page->setGeometry(place);
}

void TabContainer::report_current() {
    const int now = currentIndex();
    if (now == m_reported) return;
    m_reported = now;
    emit currentChanged(now);
}

void TabContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The control is sized first because the pages take their place from its panel.
    m_host->resize(event->size());
    place_pages();
}

bool TabContainer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            // A press and its release queue two checks; once one has reported the switch, the
            // other finds no difference and emits nothing.
            QMetaObject::invokeMethod(this, &TabContainer::report_current, Qt::QueuedConnection);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace Lustrin
