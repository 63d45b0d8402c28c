// The progress bar widget's value change with its repaint, beside QProgressBar::setValue on a
// bar of the same size in the same run. Both are shown; every change paints once.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QProgressBar>

#include <lustrin/ProgressBar.h>

namespace {

struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

void settle(QWidget& widget) {
    widget.show();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

void BM_LustrinProgressBarSetValue(benchmark::State& state) {
    Lustrin::ProgressBar bar;
    bar.resize(263, 26);
    settle(bar);
    // The control paints in the child window that covers the widget.
    QWidget* painted = bar.findChild<QWidget*>();
    Paints paints;
    painted->installEventFilter(&paints);
    const int values[] = {30, 70};
    std::size_t i = 0;
    // The control yields to Qt at each change (processEvents), which paints.
    for (auto _ : state) bar.setValue(values[i ^= 1]);
    state.counters["paints_per_change"] =
        benchmark::Counter(double(paints.count) / double(state.iterations()));
}
BENCHMARK(BM_LustrinProgressBarSetValue)->Unit(benchmark::kMicrosecond);

void BM_QProgressBarSetValue(benchmark::State& state) {
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.resize(263, 26);
    settle(bar);
    Paints paints;
    bar.installEventFilter(&paints);
    const int values[] = {30, 70};
    std::size_t i = 0;
    for (auto _ : state) {
        bar.setValue(values[i ^= 1]);
        QCoreApplication::processEvents();
    }
    state.counters["paints_per_change"] =
        benchmark::Counter(double(paints.count) / double(state.iterations()));
}
BENCHMARK(BM_QProgressBarSetValue)->Unit(benchmark::kMicrosecond);

}  // namespace
