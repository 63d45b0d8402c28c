// Progreso's value change: a repeated value (the early return) by the calls hosts make, and a
// real change with its yield and repaint on a shown window, beside a QProgressBar of the same
// size driven the same way.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QProgressBar>

#include <memory>

#include "bench/Painting.h"
#include "hosting/HostForm.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"

namespace {

using namespace lustrin;

// The bar at its designed size, 3945 x 390 twips (263 x 26 px), alone on its form.
struct PlacedBar {
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Bench");
    Object* bar = nullptr;
    DispId valor = DispIdUnknown;

    PlacedBar() {
        form->set_width(3945);
        form->set_height(390);
        bar = form->add_control("Faldren.Progreso", "Progreso1", {0, 0, 3945, 390, {}})
                  .object()
                  .get();
        valor = bar->type_info().dispid_of("valor");
    }
};

using bench::PaintCounter;
using bench::show_and_settle;

// A host that resolved the DISPID once, as one bound to the type library does.
void Lustrin_ProgressRepeatedValue(benchmark::State& state) {
    qt::QtServices services;
    ScopedServices installed(services);
    PlacedBar placed;
    Variant value(std::int32_t(50));
    placed.bar->invoke(placed.valor, Call::Let, std::span(&value, 1));
    for (auto _ : state) {
        placed.bar->invoke(placed.valor, Call::Let, std::span(&value, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Lustrin_ProgressRepeatedValue);

// A script host, which finds the member by its name at every call.
void Lustrin_ProgressRepeatedValueByName(benchmark::State& state) {
    qt::QtServices services;
    ScopedServices installed(services);
    PlacedBar placed;
    placed.bar->let("valor", std::int32_t(50));
    for (auto _ : state) {
        placed.bar->let("valor", std::int32_t(50));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Lustrin_ProgressRepeatedValueByName);

// QProgressBar::setValue returns early for its current value too.
void Qt_ProgressRepeatedValue(benchmark::State& state) {
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setValue(50);
    for (auto _ : state) {
        bar.setValue(50);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Qt_ProgressRepeatedValue);

void Lustrin_ProgressValueChange(benchmark::State& state) {
    qt::QtServices services;
    ScopedServices installed(services);
    PlacedBar placed;
    qt::FormWindow window(placed.form);
    PaintCounter counter;
    window.installEventFilter(&counter);
    show_and_settle(window);
    counter.paints = 0;
    Variant values[] = {std::int32_t(30), std::int32_t(70)};
    std::size_t i = 0;
    // The value change yields through QtServices, that is processEvents, which paints.
    for (auto _ : state) {
        placed.bar->invoke(placed.valor, Call::Let, std::span(&values[i ^= 1], 1));
        bench::let_yield_interval_pass(state);
    }
    state.counters["paints_per_change"] =
        benchmark::Counter(double(counter.paints) / double(state.iterations()));
}
BENCHMARK(Lustrin_ProgressValueChange)->Unit(benchmark::kMicrosecond);

void Qt_ProgressValueChange(benchmark::State& state) {
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setTextVisible(true);
    bar.resize(263, 26);
    PaintCounter counter;
    bar.installEventFilter(&counter);
    show_and_settle(bar);
    counter.paints = 0;
    const int values[] = {30, 70};
    std::size_t i = 0;
    for (auto _ : state) {
        bar.setValue(values[i ^= 1]);
        QCoreApplication::processEvents();
        bench::let_yield_interval_pass(state);
    }
    state.counters["paints_per_change"] =
        benchmark::Counter(double(counter.paints) / double(state.iterations()));
}
BENCHMARK(Qt_ProgressValueChange)->Unit(benchmark::kMicrosecond);
// The same peer under the name of the progress bar widget's figure (WidgetsBench.cpp), so that the
// table pairs it too.
benchmark::internal::Benchmark* const widget_peer =
    benchmark::RegisterBenchmark("Qt_WidgetProgressValueChange", Qt_ProgressValueChange)
        ->Unit(benchmark::kMicrosecond);

}  // namespace
