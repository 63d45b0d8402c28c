// The Qt peer of `lustrin gallery --png FILE` for the start-up figure: a Qt program that builds
// the Qt form of the gallery (QtPeerForm, 800 x 600), grabs it and writes it to FILE as a PNG.
#include <QApplication>
#include <QPixmap>

#include <cstdio>

#include "bench/QtPeerForm.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lustrin-bench-qt-peer FILE.png\n");
        return 2;
    }
    lustrin::bench::QtPeerForm form(800, 600);
    if (!form.window().grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "lustrin-bench-qt-peer: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("lustrin-bench-qt-peer: wrote %s\n", argv[1]);
    return 0;
}
