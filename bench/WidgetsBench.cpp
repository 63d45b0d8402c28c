// The progress bar widget's setValue with its repaint. Its peer in the same run is
// Qt_WidgetProgressValueChange (ProgresoBench.cpp): QProgressBar::setValue on a shown bar of the
// same size, with the event processing that paints it, once per change. The control's yield
// processes events at most every half millisecond (QtServices); both loops let that time pass
// between changes, untimed, so that each change is painted (paints_per_change).
#include <benchmark/benchmark.h>

#include <lustrin/ProgressBar.h>

#include "bench/Painting.h"

namespace {

void Lustrin_WidgetProgressValueChange(benchmark::State& state) {
    Lustrin::ProgressBar bar;
    bar.resize(263, 26);
    lustrin::bench::show_and_settle(bar);
    // The control paints in the child window that covers the widget.
    lustrin::bench::PaintCounter counter;
    bar.findChild<QWidget*>()->installEventFilter(&counter);
    const int values[] = {30, 70};
    std::size_t i = 0;
    // Each change asks for a repaint and yields to Qt, which paints: its interval is up.
    for (auto _ : state) {
        bar.setValue(values[i ^= 1]);
        lustrin::bench::let_yield_interval_pass(state);
    }
    state.counters["paints_per_change"] =
        benchmark::Counter(double(counter.paints) / double(state.iterations()));
}
BENCHMARK(Lustrin_WidgetProgressValueChange)->Unit(benchmark::kMicrosecond);

}  // namespace
