// The gallery's own form (its form file and code, opened as `lustrin gallery` opens it) at
// 800 x 600, painted whole into an image, beside QWidget::grab of the Qt form a programmer would
// build for it (a border-image style-sheet frame, a QTabWidget, three QProgressBars with their
// text); and the pixels one value change of a progress bar repaints on each side, counted from the
// paint events every widget receives.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>

#include <exception>
#include <memory>
#include <string>

#include "bench/GalleryForm.h"
#include "bench/Painting.h"
#include "bench/QtPeerForm.h"
#include "hosting/HostForm.h"
#include "hosting/qt/ElementPainter.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"

namespace {

using namespace lustrin;

constexpr int kWidthPx = 800, kHeightPx = 600;

// The gallery's form, or nullptr with the benchmark marked failed when it cannot be opened (a
// gallery whose form or code changed under the benchmark), so that the other figures still run.
std::unique_ptr<bench::GalleryForm> open_gallery(benchmark::State& state) {
    try {
        return std::make_unique<bench::GalleryForm>(kWidthPx, kHeightPx);
    } catch (const std::exception& error) {
        state.SkipWithError((std::string("the gallery's form: ") + error.what()).c_str());
        return nullptr;
    }
}

void Lustrin_Repaint800x600(benchmark::State& state) {
    qt::QtServices services;
    ScopedServices installed(services);
    const auto gallery = open_gallery(state);
    if (!gallery) return;
    qt::FormWindow window(gallery->form());
    bench::show_and_settle(window);
    // Into an image of the window's own format, as its backing store is painted; the gallery's
    // screenshot (render_form) converts its result to ARGB32 on top of this, which costs about as
    // much as the painting itself.
    qt::ElementPainter painter;
    QImage target(kWidthPx, kHeightPx, QImage::Format_ARGB32_Premultiplied);
    const QRect all(0, 0, kWidthPx, kHeightPx);
    for (auto _ : state) {
        QPainter p(&target);
        painter.paint_form(p, *gallery->form(), all);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(Lustrin_Repaint800x600)->Unit(benchmark::kMicrosecond);

void Qt_Repaint800x600(benchmark::State& state) {
    bench::QtPeerForm made(kWidthPx, kHeightPx);
    bench::show_and_settle(made.window());
    for (auto _ : state) {
        QPixmap image = made.window().grab();
        benchmark::DoNotOptimize(image.cacheKey());
    }
}
BENCHMARK(Qt_Repaint800x600)->Unit(benchmark::kMicrosecond);

// Sums the area of every paint event any widget receives: the pixels a change makes repaint; and
// of those, the pixels inside the bar's rectangle (in the window's coordinates), which show that
// the bar itself was repainted and not only something near it.
struct PaintedPixels : QObject {
    PaintedPixels(QWidget& window, QRect bar) : window(window), bar(bar) {}
    QWidget& window;
    QRect bar;
    double pixels = 0, bar_pixels = 0;
    int paints = 0;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::Paint || !receiver->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(receiver);
        if (widget->window() != &window) return false;
        ++paints;
        const QPoint offset = widget->mapTo(&window, QPoint(0, 0));
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
            pixels += double(r.width()) * r.height();
            const QRect in_bar = r.translated(offset) & bar;
            bar_pixels += double(in_bar.width()) * in_bar.height();
        }
        return false;
    }
    void report(benchmark::State& state) const {
        const double changes = double(state.iterations());
        state.counters["painted_px"] = pixels / changes;
        state.counters["bar_painted_px"] = bar_pixels / changes;
        state.counters["paints_per_change"] = double(paints) / changes;
        state.counters["bar_px"] = double(bar.width()) * bar.height();
    }
};

// The element's rectangle in the form's pixels, through the containers that hold it.
QRect form_rect(const Element& element) {
    float left = 0, top = 0;
    for (const Element* e = &element; e && e->parent(); e = e->parent()) {
        left += e->left();
        top += e->top();
    }
    return {int(left / 15), int(top / 15), int(element.width() / 15), int(element.height() / 15)};
}

void Lustrin_IncrementalRepaint(benchmark::State& state) {
    qt::QtServices services;
    ScopedServices installed(services);
    const auto gallery = open_gallery(state);
    if (!gallery) return;
    // The second bar of the first tab (Max 100).
    Element* const found = gallery->form()->control("barraValor");
    if (!found) {
        state.SkipWithError("the gallery has no bar barraValor");
        return;
    }
    Element& bar = *found;
    qt::FormWindow window(gallery->form());
    bench::show_and_settle(window);
    PaintedPixels counter(window, form_rect(bar));
    qApp->installEventFilter(&counter);
    std::int16_t values[] = {30, 70};
    std::size_t i = 0;
    // The change yields through QtServices (processEvents), which paints.
    for (auto _ : state) {
        bar.let("Value", Variant(values[i ^= 1]));
        bench::let_yield_interval_pass(state);
    }
    qApp->removeEventFilter(&counter);
    counter.report(state);
}
BENCHMARK(Lustrin_IncrementalRepaint)->Unit(benchmark::kMicrosecond);

void Qt_IncrementalRepaint(benchmark::State& state) {
    bench::QtPeerForm made(kWidthPx, kHeightPx);
    bench::show_and_settle(made.window());
    QProgressBar& bar = made.bar(1);
    PaintedPixels counter(made.window(),
                          QRect(bar.mapTo(&made.window(), QPoint(0, 0)), bar.size()));
    qApp->installEventFilter(&counter);
    const int values[] = {30, 70};
    std::size_t i = 0;
    for (auto _ : state) {
        bar.setValue(values[i ^= 1]);
        QCoreApplication::processEvents();
        bench::let_yield_interval_pass(state);
    }
    qApp->removeEventFilter(&counter);
    counter.report(state);
}
BENCHMARK(Qt_IncrementalRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
