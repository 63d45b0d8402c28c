// Pixels of a PNG file, for the window tests that read a compositor's screenshot:
//
//     png_pixels FILE [--box RRGGBB [--ignore X,Y,W,H]] [X,Y...]
//
// With --box, prints "box X Y W H", the smallest rectangle that holds every pixel of another
// colour than RRGGBB (a desktop of that colour with one window on it: the window), or "box none";
// pixels in the rectangle given with --ignore (where a compositor draws its pointer) do not
// count. The points are then counted from the box's corner. Prints "X,Y RRGGBB" for each point (the
// point as given), or "X,Y outside" for one that lies outside the picture.

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    // Reads files only: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: png_pixels FILE [--box RRGGBB] [X,Y...]\n");
        return 2;
    }
    const QImage image = QImage(args.takeFirst()).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "png_pixels: cannot read the picture\n");
        return 1;
    }
    QPoint origin(0, 0);
    if (args.size() >= 2 && args.first() == "--box") {
        args.removeFirst();
        bool ok = false;
        const QRgb background = args.takeFirst().toUInt(&ok, 16) | 0xFF000000u;
        if (!ok) {
            std::fprintf(stderr, "png_pixels: --box takes a colour as RRGGBB\n");
            return 2;
        }
        QRect ignored;
        if (args.size() >= 2 && args.first() == "--ignore") {
            args.removeFirst();
            const QStringList r = args.takeFirst().split(',');
            if (r.size() == 4)
                ignored = QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
            if (ignored.isEmpty()) {
                std::fprintf(stderr, "png_pixels: --ignore takes a rectangle as X,Y,W,H\n");
                return 2;
            }
        }
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((row[x] | 0xFF000000u) != background && !ignored.contains(x, y))
                    box |= QRect(x, y, 1, 1);
        }
        if (box.isEmpty()) {
            std::printf("box none\n");
        } else {
            std::printf("box %d %d %d %d\n", box.x(), box.y(), box.width(), box.height());
            origin = box.topLeft();
        }
    }
    for (const QString& point : args) {
        const QStringList xy = point.split(',');
        bool ok_x = false, ok_y = false;
        const int x = xy.value(0).toInt(&ok_x), y = xy.value(1).toInt(&ok_y);
        if (xy.size() != 2 || !ok_x || !ok_y) {
            std::fprintf(stderr, "png_pixels: a point is X,Y: %s\n", qPrintable(point));
            return 2;
        }
        const QPoint at = origin + QPoint(x, y);
        if (!image.rect().contains(at))
            std::printf("%d,%d outside\n", x, y);
        else
            std::printf("%d,%d %06X\n", x, y, image.pixel(at) & 0xFFFFFFu);
    }
    return 0;
}
