/*
 * Wraps a hosted control as a Qt widget, passing property writes down to it and turning its events
 * into signals. The caption is read from the control each time, while the active flag, colour and
 * icon files are answered from copies the setters keep. A caption change sends the text down
 * first, then takes the control's resulting width for the widget.
 */
#include "TabHeader.h"

#include <QResizeEvent>

#include "ControlHost.h"
#include "hosting/Text.h"

namespace Lustrin {

using lustrin::Variant;

namespace {

// A header's pieces are 18 pixels (270 twips) high, whatever height its layout was drawn at.
constexpr int HeaderHeight = 18;

// Packs red into the lowest byte and blue into the third, dropping alpha: red 0x12, green 0x34,
// blue 0x56 gives 0x563412.
std::int32_t host_color(const QColor& c) {
    return std::int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

}  // namespace

TabHeader::TabHeader(QWidget* parent)
    : QWidget(parent),
      m_host(std::make_unique<ControlHost>(*this, "PestanasLustrin.Pestana", "Pestana1")) {
    m_host->on_event([this](std::string_view event, std::span<Variant> args) {
        if (lustrin::equals_ignore_case(event, "TeclaPulsada") && args.size() == 1) {
            QString direction = QString::fromStdString(args[0].to_string());
            emit arrowKeyPressed(direction);
            // The signal worked on a local string, so a directly connected slot's change reaches
            // the control only through this write back.
            args[0] = Variant(direction.toStdString());
        } else if (lustrin::equals_ignore_case(event, "GotFocus")) {
            emit focused();
        }
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(m_host->designed_size().width(), HeaderHeight);
}

TabHeader::~TabHeader() = default;

QImage TabHeader::toolboxBitmap() {
    return ControlHost::toolbox_bitmap("PestanasLustrin.Pestana", "pestanas");
}

lustrin::Object& TabHeader::control() const {
    return m_host->control();
}

QString TabHeader::caption() const {
    return QString::fromStdString(control().get("LeyendaInt").to_string());
}

void TabHeader::setCaption(const QString& caption) {
    control().let("Leyenda", Variant(caption.toStdString()));
    follow_control();
}

void TabHeader::setActive(bool active) {
    control().let("Activa", Variant(active));
    m_active = active;
}

void TabHeader::setCaptionColor(const QColor& color) {
    control().let("ColorLeyenda", Variant(host_color(color)));
    m_caption_color = color;
}

void TabHeader::setActiveIcon(const QString& file) {
    control().let("IconoON", Variant(file.toStdString()));
    m_active_icon = file;
}

void TabHeader::setInactiveIcon(const QString& file) {
    control().let("IconoOff", Variant(file.toStdString()));
    m_inactive_icon = file;
}

QSize TabHeader::sizeHint() const {
    return QSize(m_host->control_size().width(), HeaderHeight);
}

void TabHeader::follow_control() {
    const QSize wanted = sizeHint();
    updateGeometry();
    // A real size change comes back through resizeEvent, which hands it to the host; an equal size
    // stops here.
    if (wanted != size()) resize(wanted);
}

void TabHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_host->resize(event->size());
}

}  // namespace Lustrin
