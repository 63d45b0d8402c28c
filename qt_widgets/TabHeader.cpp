/*
 * Passes a tab header's properties to the hosted control and turns the control's events into Qt
 * signals. Caption text and width are read back from the control, while the active flag, colour
 * and icon names come from the copy in Private, which each setter updates after its write to the
 * control. A caption change also refits the widget to the control's width.
 */
#include "TabHeader.h"

#include "ControlHost.h"
#include "hosting/Text.h"

namespace Lustrin {

using lustrin::Variant;

namespace {

// A header's pieces are 18 pixels (270 twips) high, whatever height its layout was drawn at.
constexpr int HeaderHeight = 18;

// Packs red into the low byte, then green, then blue, and drops alpha: QColor(255, 128, 0) gives
// 255 + 32768 + 0 = 33023, or 0x0080FF.
std::int32_t host_color(const QColor& c) {
    return std::int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

}  // namespace

// What the control cannot be asked for: the widget keeps the last value set.
struct TabHeader::Private {
    bool active = false;
    QColor caption_color;
    QString active_icon, inactive_icon;
};

TabHeader::TabHeader(QWidget* parent)
    : ControlWidgetOf(parent, "Pestana1"), d(std::make_unique<Private>()) {
    host().on_event([this](std::string_view event, std::span<Variant> args) {
        if (lustrin::equals_ignore_case(event, "TeclaPulsada") && args.size() == 1) {
            QString direction = QString::fromStdString(args[0].to_string());
            emit arrowKeyPressed(direction);
            // Hands back what the slots left in the string, so only a slot that runs before emit
            // returns can change the control's argument.
            args[0] = Variant(direction.toStdString());
        } else if (lustrin::equals_ignore_case(event, "GotFocus")) {
            emit focused();
        }
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(host().designed_size().width(), HeaderHeight);
}

TabHeader::~TabHeader() = default;

QString TabHeader::caption() const {
    return QString::fromStdString(control().get("LeyendaInt").to_string());
}

void TabHeader::setCaption(const QString& caption) {
    control().let("Leyenda", Variant(caption.toStdString()));
    follow_control();
}

bool TabHeader::active() const {
    return d->active;
}

void TabHeader::setActive(bool active) {
    control().let("Activa", Variant(active));
    d->active = active;
}

QColor TabHeader::captionColor() const {
    return d->caption_color;
}

void TabHeader::setCaptionColor(const QColor& color) {
    control().let("ColorLeyenda", Variant(host_color(color)));
    d->caption_color = color;
}

QString TabHeader::activeIcon() const {
    return d->active_icon;
}

void TabHeader::setActiveIcon(const QString& file) {
    control().let("IconoON", Variant(file.toStdString()));
    d->active_icon = file;
}

QString TabHeader::inactiveIcon() const {
    return d->inactive_icon;
}

void TabHeader::setInactiveIcon(const QString& file) {
    control().let("IconoOff", Variant(file.toStdString()));
    d->inactive_icon = file;
}

QSize TabHeader::sizeHint() const {
    return QSize(host().control_size().width(), HeaderHeight);
}

QSize TabHeader::minimumSizeHint() const {
    return sizeHint();
}

// Announces the new hint to a parent layout, then resizes directly, since without a layout nothing
// else would apply it.
void TabHeader::follow_control() {
    const QSize wanted = sizeHint();
    updateGeometry();
    if (wanted != size()) resize(wanted);
}

}  // namespace Lustrin
