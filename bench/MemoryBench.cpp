// What one more instance holds: 1,000 tab headers in one tab container beside 1,000 tabs of one
// QTabBar, and 1,000 progress bars on one form beside 1,000 QProgressBars on one widget. Each side
// is shown and painted before and after, so that the bytes are those a shown form keeps (skins
// are decoded once per process and shared; the first instance pays for them, before the count
// starts). Counted by the program's own malloc (AllocationCounter), which Qt's allocations go
// through too; the time is that of making the instances and painting them once.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProgressBar>
#include <QTabBar>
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

constexpr int kBarWidthPx = 263, kBarHeightPx = 26, kColumns = 10;

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Live bytes per instance made between before() and after(), averaged over the iterations.
struct BytesPerInstance {
    double sum = 0;
    std::int64_t start = 0;
    // Called with the timing paused; starts it.
    void before(benchmark::State& state) {
        settle();
        start = bench::live_bytes();
        state.ResumeTiming();
    }
    // Ends with the timing paused.
    void after(benchmark::State& state, int made) {
        settle();  // the paint, timed
        state.PauseTiming();
        sum += double(bench::live_bytes() - start) / made;
    }
    void report(benchmark::State& state) const {
        if (bench::counting_allocations())
            state.counters["bytes_per_instance"] = sum / double(state.iterations());
    }
};

void Lustrin_MemoryProgressBar(benchmark::State& state) {
    const int n = int(state.range(0));
    qt::QtServices services;
    ScopedServices installed(services);
    std::vector<std::string> names;
    for (int i = 0; i <= n; ++i) names.push_back("Progreso" + std::to_string(i));
    BytesPerInstance bytes;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_shared<HostForm>("Bench");
        form->set_width(float(kColumns * kBarWidthPx * 15));
        form->set_height(float(20 * kBarHeightPx * 15));
        auto window = std::make_unique<qt::FormWindow>(form);
        window->show();
        auto place = [&](int i) {
            form->add_control("Faldren.Progreso", names[std::size_t(i)],
                              {float((i % kColumns) * kBarWidthPx * 15),
                               float((i / kColumns) * kBarHeightPx * 15), kBarWidthPx * 15,
                               kBarHeightPx * 15, {}});
        };
        place(n);  // the first bar, which decodes the skin
        bytes.before(state);
        for (int i = 0; i < n; ++i) place(i);
        bytes.after(state, n);
        window.reset();
        form.reset();
        settle();
        state.ResumeTiming();
    }
    bytes.report(state);
}
BENCHMARK(Lustrin_MemoryProgressBar)->Arg(1000)->Unit(benchmark::kMillisecond);

void Qt_MemoryProgressBar(benchmark::State& state) {
    const int n = int(state.range(0));
    BytesPerInstance bytes;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        window->resize(kColumns * kBarWidthPx, 20 * kBarHeightPx);
        auto place = [&](int i) {
            auto* bar = new QProgressBar(window.get());
            bar->setGeometry((i % kColumns) * kBarWidthPx, (i / kColumns) * kBarHeightPx,
                             kBarWidthPx, kBarHeightPx);
            bar->show();
        };
        place(n);
        window->show();
        bytes.before(state);
        for (int i = 0; i < n; ++i) place(i);
        bytes.after(state, n);
        window.reset();
        settle();
        state.ResumeTiming();
    }
    bytes.report(state);
}
BENCHMARK(Qt_MemoryProgressBar)->Arg(1000)->Unit(benchmark::kMillisecond);

// The container's count of tabs grows from 1 to n + 1: n headers made through the registry,
// each with the name a new tab takes.
void Lustrin_MemoryTabHeader(benchmark::State& state) {
    const int n = int(state.range(0));
    qt::QtServices services;
    ScopedServices installed(services);
    BytesPerInstance bytes;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_shared<HostForm>("Bench");
        form->set_width(800 * 15);
        form->set_height(400 * 15);
        Object& solapa =
            *form->add_control("SolapasLustrin.Solapa", "Solapa1", {0, 0, 800 * 15, 400 * 15, {}})
                 .object();
        auto window = std::make_unique<qt::FormWindow>(form);
        window->show();
        bytes.before(state);
        solapa.let("Solapa", std::int16_t(n + 1));
        bytes.after(state, n);
        window.reset();
        form.reset();
        settle();
        state.ResumeTiming();
    }
    bytes.report(state);
}
BENCHMARK(Lustrin_MemoryTabHeader)->Arg(1000)->Unit(benchmark::kMillisecond);

void Qt_MemoryTabHeader(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString name = QStringLiteral(" Zandor Fellamir  ");
    BytesPerInstance bytes;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        window->resize(800, 400);
        auto* tabs = new QTabBar(window.get());
        tabs->setGeometry(0, 0, 800, 30);
        tabs->addTab(name);
        window->show();
        bytes.before(state);
        for (int i = 0; i < n; ++i) tabs->addTab(name);
        bytes.after(state, n);
        window.reset();
        settle();
        state.ResumeTiming();
    }
    bytes.report(state);
}
BENCHMARK(Qt_MemoryTabHeader)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
