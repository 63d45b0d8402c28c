#include "QtServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "hosting/Text.h"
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

std::string QtServices::shown_text(std::string_view text) {
    // A character takes at most four bytes, so this many hold the characters shown and more; a
    // sequence that the cut splits decodes past them.
    const std::size_t enough = std::size_t(MaxShownCharacters) * 4 + 4;
    const std::string_view head = text.substr(0, enough);
    const QString decoded = QString::fromUtf8(head.data(), qsizetype(head.size()));
    qsizetype end = 0;
    int characters = 0, lines = 1;
    while (end < decoded.size() && characters < MaxShownCharacters) {
        if (decoded[end] == u'\n' && ++lines > MaxShownLines) break;
        // The two halves of a surrogate pair are one character, and stay together.
        end += decoded[end].isHighSurrogate() && end + 1 < decoded.size() ? 2 : 1;
        ++characters;
    }
    if (end == decoded.size() && head.size() == text.size()) return std::string(text);
    return decoded.left(end).toStdString() + "\n\n[... the message is cut here: it holds " +
           std::to_string(character_count(text)) +
           " characters in all, and the whole text is written to the log]";
}

void QtServices::message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) {
    const QString caption = title.empty()
                                ? QCoreApplication::applicationName()
                                : QString::fromUtf8(title.data(), qsizetype(title.size()));
    const std::string shown = shown_text(text);
    if (shown != text) {
        if (m_message_log)
            m_message_log(title, text);
        else
            qWarning("message box \"%s\": %.*s", qPrintable(caption),
                     int(std::min<std::size_t>(text.size(), INT_MAX)), text.data());
    }
    QMessageBox box(icon == MsgBoxIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, QString::fromStdString(shown), QMessageBox::Ok);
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
