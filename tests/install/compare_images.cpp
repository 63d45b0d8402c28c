// Compares a screenshot with its reference: equal sizes, and every channel within 2 (anti-aliased
// text differs a little across font builds). On a difference it writes DIFF: red where the
// images differ, the reference faded elsewhere. With LUSTRIN_UPDATE_REFS set it copies the
// screenshot over the reference instead.
//
//     compare_images ACTUAL.png REFERENCE.png DIFF.png
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: compare_images ACTUAL REFERENCE DIFF\n");
        return 2;
    }
    const QImage actual = QImage(argv[1]).convertToFormat(QImage::Format_ARGB32);
    if (actual.isNull()) {
        std::fprintf(stderr, "compare_images: cannot read %s\n", argv[1]);
        return 1;
    }
    if (std::getenv("LUSTRIN_UPDATE_REFS")) {
        QFile::remove(argv[2]);
        if (!QFile::copy(argv[1], argv[2])) return 1;
        std::printf("compare_images: rewrote %s\n", argv[2]);
        return 0;
    }
    const QImage expected = QImage(argv[2]).convertToFormat(QImage::Format_ARGB32);
    if (expected.isNull()) {
        std::fprintf(stderr, "compare_images: no reference %s\n", argv[2]);
        return 1;
    }
    if (actual.size() != expected.size()) {
        std::fprintf(stderr, "compare_images: %dx%d, the reference is %dx%d\n", actual.width(),
                     actual.height(), expected.width(), expected.height());
        return 1;
    }
    constexpr int tolerance = 2;
    QImage diff(expected.size(), QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const bool off = std::abs(qRed(a) - qRed(e)) > tolerance ||
                             std::abs(qGreen(a) - qGreen(e)) > tolerance ||
                             std::abs(qBlue(a) - qBlue(e)) > tolerance ||
                             std::abs(qAlpha(a) - qAlpha(e)) > tolerance;
            differing += off;
            const int grey = 192 + qGray(e) / 4;
            diff.setPixel(x, y, off ? qRgb(255, 0, 0) : qRgb(grey, grey, grey));
        }
    if (differing == 0) return 0;
    diff.save(argv[3]);
    std::fprintf(stderr, "compare_images: %d pixels differ from %s; see %s\n", differing, argv[2],
                 argv[3]);
    return 1;
}
