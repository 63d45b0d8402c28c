#include "QtServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <cmath>

#include "hosting/Variant.h"
#include "hosting/qt/ImageFiles.h"

namespace lustrin::qt {

std::int32_t QtServices::screen_height_twips() const {
    // Without a screen (no application yet, or none attached) a 768-pixel one is assumed.
    const QScreen* screen =
        QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    const int px_height = screen ? screen->geometry().height() : 768;
    // Truncated, as the runtime's screen height is; error 6 for metrics that no Long holds.
    return round_to_long(std::trunc(double(px_height) * double(twips_per_pixel_y())));
}

void QtServices::message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) {
    const QString caption = title.empty()
                                ? QCoreApplication::applicationName()
                                : QString::fromUtf8(title.data(), qsizetype(title.size()));
    QMessageBox box(icon == MsgBoxIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, QString::fromUtf8(text.data(), qsizetype(text.size())),
                    QMessageBox::Ok);
    box.exec();
}

void QtServices::beep() {
    QApplication::beep();
}

void QtServices::yield() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_last_yield < YieldInterval) return;
    QCoreApplication::processEvents();
    // Measured after the events ran, so that slow handlers do not make every yield process.
    m_last_yield = std::chrono::steady_clock::now();
}

PictureRef QtServices::load_picture(const std::string& path) {
    return load_picture_file(path);
}

PictureRef QtServices::decode_picture(std::span<const std::uint8_t> bytes) {
    return decode_picture_bytes(bytes);
}

}  // namespace lustrin::qt
