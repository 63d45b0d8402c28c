#include "Render.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>

#include <cstdint>
#include <string_view>

#include "hosting/HostError.h"
#include "hosting/RegularFile.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/ElementPainter.h"

namespace lustrin::qt {

namespace {

// Screenshots share one painter, so that repeated renders keep its pictures and captions. It
// holds fonts, which must go before the application does: a post routine of the application
// drops it, and the next render after a new application makes a new one.
ElementPainter& shared_painter() {
    static ElementPainter* painter = nullptr;
    if (!painter) {
        painter = new ElementPainter;
        if (QCoreApplication::instance()) {
            qAddPostRoutine([] {
                delete painter;
                painter = nullptr;
            });
        }
    }
    return *painter;
}

}  // namespace

namespace {

// A screenshot whose pixels cannot be had: error 7, not a file error.
[[noreturn]] void throw_too_large(const QSize& size) {
    throw HostError(7, "Out of memory: a screenshot of " + std::to_string(size.width()) + " x " +
                           std::to_string(size.height()) + " pixels");
}

// Screenshots are refused beyond the largest form (the sides that PNG readers commonly take and
// 256 MiB of pixels), rather than allocated and painted for nothing.
void check_size(const QSize& size) {
    constexpr int max_side = HostForm::max_side_px;
    if (size.width() > max_side || size.height() > max_side ||
        std::int64_t(size.width()) * size.height() * 4 > HostForm::max_pixel_bytes)
        throw_too_large(size);
}

}  // namespace

QImage render_form(HostForm& form) {
    Element& client = form.client();
    const QSize size = DeviceScale::current().root_size(client);
    if (size.isEmpty()) return QImage();
    // Painted opaque (a visible client fills itself with its back colour) in the painter's
    // fastest format, then relabelled ARGB32, which for opaque pixels changes no byte.
    check_size(size);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) throw_too_large(size);
    if (!client.visible()) image.fill(Qt::white);
    {
        QPainter painter(&image);
        shared_painter().paint_form(painter, form, image.rect());
    }
    image.convertTo(QImage::Format_ARGB32);
    return image;
}

QImage render_element(Element& element) {
    const QSize size = DeviceScale::current().box(element, QPoint(0, 0)).size();
    if (size.isEmpty()) return QImage();
    check_size(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw_too_large(size);
    // What the element leaves unpainted (a transparent label) stays transparent.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        shared_painter().paint_element(painter, element, QPoint(0, 0), image.rect());
    }
    image.convertTo(QImage::Format_ARGB32);
    return image;
}

void save_png(const QImage& image, const std::string& path) {
    if (image.isNull())
        throw HostError(
            err::InvalidPropertyValue,
            "Invalid property value: an empty screenshot cannot be written to '" + path + "'");
    // Encoded in memory and handed over whole: QImage::save into the file would truncate it
    // first and report success however the writes went (a full disk left an empty file), and
    // would open a FIFO and wait for its reader.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw HostError(7, "Out of memory: the screenshot for '" + path + "' could not be encoded");
    replace_file(path, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                 "the screenshot");
}

}  // namespace lustrin::qt
