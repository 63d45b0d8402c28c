// A full repaint of a form of N progress bars (10 to 10,000, in rows of 20 of 263 x 26 px), per
// bar: the form painted whole in one paint, as its window paints it, into an image of its size in
// the window's format, beside QWidget::render of a widget holding as many QProgressBars into an
// image of the same kind. Both windows are shown. The cost per bar should not grow with N (the
// table's growth of per_bar says whether it does); creating the bars is CreateProgress/N. At
// 10,000 bars the image is 273 MB, which no cache holds: some of the growth there is the memory's,
// on both sides; fill_per_bar shows what one pass of filling that image costs per bar.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>

#include "bench/Painting.h"
#include "hosting/HostForm.h"
#include "hosting/qt/ElementPainter.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"

namespace {

using namespace lustrin;

constexpr int kColumns = 20, kBarWidthPx = 263, kBarHeightPx = 26;

QSize form_size(int n) {
    const int columns = n < kColumns ? n : kColumns;
    return {columns * kBarWidthPx, (n + kColumns - 1) / kColumns * kBarHeightPx};
}

QPoint bar_place(int i) {
    return {(i % kColumns) * kBarWidthPx, (i / kColumns) * kBarHeightPx};
}

// Seconds per bar of one QImage::fill of `target`, the least of a few, timed apart from the figure.
double fill_per_bar(QImage& target, int n) {
    double least = 0;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        target.fill(Qt::white);
        benchmark::DoNotOptimize(target.constBits());
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (i == 0 || took < least) least = took;
    }
    return least / n;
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
        Element& bar = form->add_control(
            "Faldren.Progreso", "Progreso" + std::to_string(i),
            {float(at.x() * 15), float(at.y() * 15), kBarWidthPx * 15, kBarHeightPx * 15, {}});
        bar.let("Value", Variant(std::int16_t(i % 101)));
    }
    qt::FormWindow window(form);
    bench::show_and_settle(window);
    qt::ElementPainter painter;
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    const QRect all(QPoint(0, 0), size);
    for (auto _ : state) {
        QPainter p(&target);
        painter.paint_form(p, *form, all);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    report_per_bar(state, n);
    state.counters["fill_per_bar"] = fill_per_bar(target, n);
}
// 10, 100, 1,000 and 10,000 bars.
BENCHMARK(Lustrin_RepaintProgress)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMillisecond);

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
    QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        window.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    report_per_bar(state, n);
}
// 10, 100, 1,000 and 10,000 bars.
BENCHMARK(Qt_RepaintProgress)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMillisecond);

}  // namespace
