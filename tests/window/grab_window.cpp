// What a window shows on the X display, for the window tests: the pixels of a window grabbed
// from the screen, as one hash per rectangle asked for, so that a test can tell whether a part of
// the window changed.
//
//     grab_window WINDOW_ID [--png FILE] X,Y,W,H...
//
// prints one line per rectangle: the rectangle and a hash of its pixels (FNV-1a of 0xRRGGBB,
// row by row). `--png FILE` also writes the whole grab, to look at when a test fails.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The display of the window, never an off-screen one.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: grab_window WINDOW_ID [--png FILE] X,Y,W,H...\n");
        return 2;
    }
    bool ok = false;
    const WId id = WId(args.takeFirst().toULongLong(&ok, 0));
    if (!ok) {
        std::fprintf(stderr, "grab_window: not a window id\n");
        return 2;
    }
    QString png;
    if (args.size() >= 2 && args.front() == "--png") {
        args.removeFirst();
        png = args.takeFirst();
    }
    const QImage image = app.primaryScreen()->grabWindow(id).toImage().convertToFormat(
        QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "grab_window: nothing grabbed of window %s\n",
                     std::to_string(id).c_str());
        return 1;
    }
    if (!png.isEmpty() && !image.save(png, "PNG")) {
        std::fprintf(stderr, "grab_window: cannot write %s\n", qPrintable(png));
        return 1;
    }
    for (const QString& arg : args) {
        const QStringList n = arg.split(',');
        if (n.size() != 4) {
            std::fprintf(stderr, "grab_window: '%s' is not X,Y,W,H\n", qPrintable(arg));
            return 2;
        }
        const QRect r(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        if (!image.rect().contains(r)) {
            std::fprintf(stderr, "grab_window: %s lies outside the %dx%d grab\n", qPrintable(arg),
                         image.width(), image.height());
            return 1;
        }
        std::uint64_t h = 0xcbf29ce484222325u;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                h = (h ^ (image.pixel(x, y) & 0xFFFFFFu)) * 0x100000001b3u;
        std::printf("%s %016llx\n", qPrintable(arg), static_cast<unsigned long long>(h));
    }
    return 0;
}
