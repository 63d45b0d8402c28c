// A full repaint of a form of N progress bars (10 to 10,000, in rows of 20 of 263 x 26 px), per
// bar, beside QWidget::render of a widget holding as many QProgressBars. Both windows are shown.
// The form is painted piece by piece, each piece of 800 x 600 pixels into one image of the
// window's format, as a window of that size shows a form larger than itself: every pixel is
// painted once, into memory that stays in the cache, so that what grows with N is the work per
// bar and not the cost of an image of N bars that no cache holds (10,000 bars are 273 MB of
// pixels). The cost per bar should not grow with N (the table's growth of per_bar says whether it
// does); creating the bars is CreateProgress/N.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "bench/Painting.h"
#include "hosting/HostForm.h"
#include "hosting/qt/ElementPainter.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"

namespace {

using namespace lustrin;

constexpr int kColumns = 20, kBarWidthPx = 263, kBarHeightPx = 26;
const QSize kPiece(800, 600);

QSize form_size(int n) {
    const int columns = n < kColumns ? n : kColumns;
    return {columns * kBarWidthPx, (n + kColumns - 1) / kColumns * kBarHeightPx};
}

QPoint bar_place(int i) {
    return {(i % kColumns) * kBarWidthPx, (i / kColumns) * kBarHeightPx};
}

// The pieces that cover a form of `size`, row by row.
std::vector<QRect> pieces(QSize size) {
    std::vector<QRect> out;
    for (int y = 0; y < size.height(); y += kPiece.height())
        for (int x = 0; x < size.width(); x += kPiece.width())
            out.push_back(QRect(QPoint(x, y), kPiece) & QRect(QPoint(0, 0), size));
    return out;
}

void report_per_bar(benchmark::State& state, int n) {
    state.counters["per_bar"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Lustrin_RepaintProgress(benchmark::State& state) {
    const int n = int(state.range(0));
    qt::QtServices services;
    ScopedServices installed(services);
    const QSize size = form_size(n);
    auto form = std::make_shared<HostForm>("Bench");
    form->set_width(float(size.width() * 15));
    form->set_height(float(size.height() * 15));
    for (int i = 0; i < n; ++i) {
        const QPoint at = bar_place(i);
        Element& bar = form->add_control("Faldren.Progreso", "Progreso" + std::to_string(i),
                                         {float(at.x() * 15), float(at.y() * 15),
                                          kBarWidthPx * 15, kBarHeightPx * 15, {}});
        bar.let("Value", Variant(std::int16_t(i % 101)));
    }
    qt::FormWindow window(form);
    bench::show_and_settle(window);
    qt::ElementPainter painter;
    QImage target(kPiece, QImage::Format_ARGB32_Premultiplied);
    const std::vector<QRect> cover = pieces(size);
    for (auto _ : state) {
        for (const QRect& piece : cover) {
            QPainter p(&target);
            painter.paint_element(p, form->client(), -piece.topLeft(),
                                  QRect(QPoint(0, 0), piece.size()));
            p.end();
            benchmark::DoNotOptimize(target.constBits());
        }
    }
    report_per_bar(state, n);
}
BENCHMARK(Lustrin_RepaintProgress)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void Qt_RepaintProgress(benchmark::State& state) {
    const int n = int(state.range(0));
    QWidget window;
    window.resize(form_size(n));
    for (int i = 0; i < n; ++i) {
        auto* bar = new QProgressBar(&window);
        bar->setGeometry(QRect(bar_place(i), QSize(kBarWidthPx, kBarHeightPx)));
        bar->setRange(0, 100);
        bar->setTextVisible(true);
        bar->setValue(i % 101);
    }
    bench::show_and_settle(window);
    QImage target(kPiece, QImage::Format_ARGB32_Premultiplied);
    const std::vector<QRect> cover = pieces(window.size());
    for (auto _ : state) {
        for (const QRect& piece : cover) {
            window.render(&target, QPoint(0, 0), QRegion(piece));
            benchmark::DoNotOptimize(target.constBits());
        }
    }
    report_per_bar(state, n);
}
BENCHMARK(Qt_RepaintProgress)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
