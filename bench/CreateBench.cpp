// Creating progress bars on one shown form, per bar, beside as many QProgressBars on one shown
// widget: the time of the creation, the bytes each bar holds once made and once painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProgressBar>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "hosting/HostForm.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"

namespace {

using namespace lustrin;

// Bars of 263 x 26 px in a grid of 10 columns; the window shows the first rows of them.
constexpr int kColumns = 10;
// The hosted form takes these sizes times 15 (263 x 26 becomes 3945 x 390), the Qt widgets take
// them as they stand.
constexpr int kBarWidthPx = 263, kBarHeightPx = 26;

// Handlers may post further events while one pass runs, so several passes are made before bytes
// are read.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Averages over the iterations: live bytes held per bar right after the creation, and after the
// window has painted the bars.
struct BytesPerBar {
    double made = 0, painted = 0;
    // Both differences start from the same `before`, so the painted figure includes the bytes of
    // making the bars.
    void add(std::int64_t before, std::int64_t after_made, std::int64_t after_painted, int n) {
        made += double(after_made - before) / n;
        painted += double(after_painted - before) / n;
    }
    void report(benchmark::State& state, int n) {
        const double runs = double(state.iterations());
        if (bench::counting_allocations()) {
            state.counters["bytes_per_bar"] = made / runs;
            state.counters["painted_bytes_per_bar"] = painted / runs;
        }
        // The rate flag multiplies n by the iterations and divides by the time; the inversion
        // turns that into seconds per bar. 1000 bars in 20 ms show as 20 us.
        state.counters["per_bar"] = benchmark::Counter(
            double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
};

void Lustrin_CreateProgress(benchmark::State& state) {
    const int n = int(state.range(0));
    qt::QtServices services;
    ScopedServices installed(services);
    // Names are built ahead of the loop, so that making the strings counts neither as time nor as
    // bytes of a bar.
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("Progreso" + std::to_string(i));
    BytesPerBar bytes;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_shared<HostForm>("Bench");
        form->set_width(float(kColumns * kBarWidthPx * 15));
        // Twenty rows of ten fit, 200 bars; with n = 1000 the other 800 lie below the window's
        // edge.
        form->set_height(float(20 * kBarHeightPx * 15));
        auto window = std::make_unique<qt::FormWindow>(form);
        window->show();
        settle();
        const std::int64_t before = bench::live_bytes();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            // Bar 23 falls in column 3, row 2: x = 3 * 263 * 15 = 11835, y = 2 * 26 * 15 = 780.
            const float x = float((i % kColumns) * kBarWidthPx * 15);
            const float y = float((i / kColumns) * kBarHeightPx * 15);
            form->add_control("Faldren.Progreso", names[std::size_t(i)],
                              {x, y, kBarWidthPx * 15, kBarHeightPx * 15, {}});
        }
        state.PauseTiming();
        // Read before events run, so that what painting allocates shows up only in the second
        // figure.
        const std::int64_t made = bench::live_bytes();
        settle();
        bytes.add(before, made, bench::live_bytes(), n);
        window.reset();
        form.reset();
        settle();
        // The library stops the timer itself when the loop ends, so every pass has to finish with
        // it running.
        state.ResumeTiming();
    }
    bytes.report(state, n);
}
BENCHMARK(Lustrin_CreateProgress)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void Qt_CreateProgress(benchmark::State& state) {
    const int n = int(state.range(0));
    BytesPerBar bytes;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        window->resize(kColumns * kBarWidthPx, 20 * kBarHeightPx);
        window->show();
        settle();
        const std::int64_t before = bench::live_bytes();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            auto* bar = new QProgressBar(window.get());
            bar->setGeometry((i % kColumns) * kBarWidthPx, (i / kColumns) * kBarHeightPx,
                             kBarWidthPx, kBarHeightPx);
            // A child added to a parent already visible stays hidden until shown; without this
            // call the bars would never paint.
            bar->show();
        }
        state.PauseTiming();
        const std::int64_t made = bench::live_bytes();
        settle();
        bytes.add(before, made, bench::live_bytes(), n);
        // Deletes the bars too, as the window is their parent, while the timer is stopped.
        window.reset();
        settle();
        state.ResumeTiming();
    }
    bytes.report(state, n);
}
BENCHMARK(Qt_CreateProgress)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
