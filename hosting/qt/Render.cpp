#include "Render.h"

#include <QCoreApplication>
#include <QPainter>

#include "hosting/HostError.h"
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

QImage render_form(HostForm& form) {
    Element& client = form.client();
    const QSize size = DeviceScale::current().root_size(client);
    if (size.isEmpty()) return QImage();
    // Painted opaque (a visible client fills itself with its back colour) in the painter's
    // fastest format, then relabelled ARGB32, which for opaque pixels changes no byte.
    QImage image(size, QImage::Format_RGB32);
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
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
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
    if (!image.save(QString::fromStdString(path), "PNG"))
        throw HostError(75, "Path/File access error: cannot write '" + path + "'");
}

}  // namespace lustrin::qt
