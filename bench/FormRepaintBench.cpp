// An 800 x 600 form of the kind the gallery shows (a window frame, two tab headers, three progress
// bars) painted whole into an image, beside QWidget::grab of a Qt form of the same size (a
// border-image style-sheet frame, a QTabWidget of two pages, three QProgressBars with their text);
// and the pixels one value change of a progress bar repaints on each side, counted from the paint
// events every widget receives.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

#include "bench/Painting.h"
#include "hosting/HostForm.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"
#include "hosting/qt/ElementPainter.h"

namespace {

using namespace lustrin;

constexpr int kWidthPx = 800, kHeightPx = 600, kTwips = 15;

// Where the bars sit on both forms, in pixels.
constexpr int kBarX = 40, kBarY[] = {420, 470, 520}, kBarWidthPx = 263, kBarHeightPx = 26;

struct LustrinForm {
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Bench");
    std::vector<Element*> bars;

    LustrinForm() {
        form->set_width(kWidthPx * kTwips);
        form->set_height(kHeightPx * kTwips);
        form->add_control("VentanasGlaucia.formulario", "marco",
                          {0, 0, kWidthPx * kTwips, kHeightPx * kTwips, {}});
        for (int i = 0; i < 2; ++i)
            form->add_control("PestanasLustrin.Pestana", "Pestana" + std::to_string(i),
                              {float((20 + i * 120) * kTwips), 40 * kTwips, 120 * kTwips,
                               24 * kTwips, {}});
        for (int i = 0; i < 3; ++i) {
            Element& bar = form->add_control(
                "Faldren.Progreso", "Progreso" + std::to_string(i),
                {kBarX * kTwips, float(kBarY[i] * kTwips), kBarWidthPx * kTwips,
                 kBarHeightPx * kTwips, {}});
            bar.let("Value", Variant(std::int16_t(20 + 30 * i)));
            bars.push_back(&bar);
        }
    }
};

// The Qt form, its frame image written once into a temporary folder for the style sheet.
struct QtForm {
    QTemporaryDir folder;
    QWidget window;
    std::vector<QProgressBar*> bars;

    QtForm() {
        QImage frame(64, 64, QImage::Format_ARGB32);
        frame.fill(QColor(40, 80, 160));
        {
            QPainter p(&frame);
            p.fillRect(12, 12, 40, 40, QColor(230, 236, 245));
        }
        const QString path = folder.filePath("frame.png");
        frame.save(path);
        window.resize(kWidthPx, kHeightPx);
        auto* border = new QFrame(&window);
        border->setObjectName("marco");
        border->setGeometry(0, 0, kWidthPx, kHeightPx);
        border->setStyleSheet("QFrame#marco { border-image: url(" + path +
                              ") 12 12 12 12 stretch; border-width: 12px; }");
        auto* tabs = new QTabWidget(&window);
        tabs->setGeometry(20, 40, 760, 360);
        tabs->addTab(new QWidget, "Pestana0");
        tabs->addTab(new QWidget, "Pestana1");
        for (int i = 0; i < 3; ++i) {
            auto* bar = new QProgressBar(&window);
            bar->setGeometry(kBarX, kBarY[i], kBarWidthPx, kBarHeightPx);
            bar->setRange(0, 100);
            bar->setTextVisible(true);
            bar->setValue(20 + 30 * i);
            bars.push_back(bar);
        }
    }
};

void Lustrin_Repaint800x600(benchmark::State& state) {
    qt::QtServices services;
    ScopedServices installed(services);
    LustrinForm made;
    qt::FormWindow window(made.form);
    bench::show_and_settle(window);
    // Into an image of the window's own format, as its backing store is painted; the gallery's
    // screenshot (render_form) converts its result to ARGB32 on top of this, which costs about as
    // much as the painting itself.
    qt::ElementPainter painter;
    QImage target(kWidthPx, kHeightPx, QImage::Format_ARGB32_Premultiplied);
    const QRect all(0, 0, kWidthPx, kHeightPx);
    for (auto _ : state) {
        QPainter p(&target);
        painter.paint_form(p, *made.form, all);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(Lustrin_Repaint800x600)->Unit(benchmark::kMicrosecond);

void Qt_Repaint800x600(benchmark::State& state) {
    QtForm made;
    bench::show_and_settle(made.window);
    for (auto _ : state) {
        QPixmap image = made.window.grab();
        benchmark::DoNotOptimize(image.cacheKey());
    }
}
BENCHMARK(Qt_Repaint800x600)->Unit(benchmark::kMicrosecond);

// Sums the area of every paint event any widget receives: the pixels a change makes repaint.
struct PaintedPixels : QObject {
    double pixels = 0;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += double(r.width()) * r.height();
        }
        return false;
    }
};

void report_pixels(benchmark::State& state, const PaintedPixels& counter) {
    state.counters["painted_px"] = counter.pixels / double(state.iterations());
    state.counters["paints_per_change"] = double(counter.paints) / double(state.iterations());
    state.counters["bar_px"] = double(kBarWidthPx * kBarHeightPx);
}

void Lustrin_IncrementalRepaint(benchmark::State& state) {
    qt::QtServices services;
    ScopedServices installed(services);
    LustrinForm made;
    qt::FormWindow window(made.form);
    bench::show_and_settle(window);
    PaintedPixels counter;
    qApp->installEventFilter(&counter);
    Element& bar = *made.bars[1];
    std::int16_t values[] = {30, 70};
    std::size_t i = 0;
    // The change yields through QtServices (processEvents), which paints.
    for (auto _ : state) {
        bar.let("Value", Variant(values[i ^= 1]));
        bench::let_yield_interval_pass(state);
    }
    qApp->removeEventFilter(&counter);
    report_pixels(state, counter);
}
BENCHMARK(Lustrin_IncrementalRepaint)->Unit(benchmark::kMicrosecond);

void Qt_IncrementalRepaint(benchmark::State& state) {
    QtForm made;
    bench::show_and_settle(made.window);
    PaintedPixels counter;
    qApp->installEventFilter(&counter);
    QProgressBar& bar = *made.bars[1];
    const int values[] = {30, 70};
    std::size_t i = 0;
    for (auto _ : state) {
        bar.setValue(values[i ^= 1]);
        QCoreApplication::processEvents();
        bench::let_yield_interval_pass(state);
    }
    qApp->removeEventFilter(&counter);
    report_pixels(state, counter);
}
BENCHMARK(Qt_IncrementalRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
