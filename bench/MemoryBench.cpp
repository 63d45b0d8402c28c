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

#include <functional>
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

// Live bytes per instance, averaged over the iterations. Untimed, `prepare` shows a window with
// one instance on it and returns what adds the n others (and holds the window); the adding is
// timed with the paint that follows it, and the window closes with what `prepare` returned.
template <typename Prepare>
void bytes_per_instance(benchmark::State& state, int n, Prepare prepare) {
    double sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::function<void()> add = prepare();
        settle();
        const std::int64_t start = bench::live_bytes();
        state.ResumeTiming();
        add();
        settle();
        state.PauseTiming();
        sum += double(bench::live_bytes() - start) / n;
        add = nullptr;
        settle();
        state.ResumeTiming();
    }
    if (bench::counting_allocations())
        state.counters["bytes_per_instance"] = sum / double(state.iterations());
}

// A shown form of the given size in pixels.
struct ShownForm {
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Bench");
    std::shared_ptr<qt::FormWindow> window;
    ShownForm(int width_px, int height_px) {
        form->set_width(float(width_px * 15));
        form->set_height(float(height_px * 15));
        window = std::make_shared<qt::FormWindow>(form);
        window->show();
    }
};

void Lustrin_MemoryProgressBar(benchmark::State& state) {
    const int n = int(state.range(0));
    qt::QtServices services;
    ScopedServices installed(services);
    std::vector<std::string> names;
    for (int i = 0; i <= n; ++i) names.push_back("Progreso" + std::to_string(i));
    bytes_per_instance(state, n, [&]() -> std::function<void()> {
        ShownForm shown(kColumns * kBarWidthPx, 20 * kBarHeightPx);
        auto place = [&names, form = shown.form](int i) {
            form->add_control("Faldren.Progreso", names[std::size_t(i)],
                              {float((i % kColumns) * kBarWidthPx * 15),
                               float((i / kColumns) * kBarHeightPx * 15),
                               kBarWidthPx * 15,
                               kBarHeightPx * 15,
                               {}});
        };
        place(n);  // the first bar, which decodes the skin
        return [shown, place, n] {
            for (int i = 0; i < n; ++i) place(i);
        };
    });
}
BENCHMARK(Lustrin_MemoryProgressBar)->Arg(1000)->Unit(benchmark::kMillisecond);

void Qt_MemoryProgressBar(benchmark::State& state) {
    const int n = int(state.range(0));
    bytes_per_instance(state, n, [&]() -> std::function<void()> {
        auto window = std::make_shared<QWidget>();
        window->resize(kColumns * kBarWidthPx, 20 * kBarHeightPx);
        auto place = [parent = window.get()](int i) {
            auto* bar = new QProgressBar(parent);
            bar->setGeometry((i % kColumns) * kBarWidthPx, (i / kColumns) * kBarHeightPx,
                             kBarWidthPx, kBarHeightPx);
            bar->show();
        };
        place(n);
        window->show();
        return [window, place, n] {
            for (int i = 0; i < n; ++i) place(i);
        };
    });
}
BENCHMARK(Qt_MemoryProgressBar)->Arg(1000)->Unit(benchmark::kMillisecond);

// The container's count of tabs grows from 1 to n + 1: n headers made through the registry,
// each with the name a new tab takes.
void Lustrin_MemoryTabHeader(benchmark::State& state) {
    const int n = int(state.range(0));
    qt::QtServices services;
    ScopedServices installed(services);
    bytes_per_instance(state, n, [&]() -> std::function<void()> {
        ShownForm shown(800, 400);
        ObjectRef solapa =
            shown.form
                ->add_control("SolapasLustrin.Solapa", "Solapa1", {0, 0, 800 * 15, 400 * 15, {}})
                .object();
        return [shown, solapa, n] { solapa->let("Solapa", std::int16_t(n + 1)); };
    });
}
BENCHMARK(Lustrin_MemoryTabHeader)->Arg(1000)->Unit(benchmark::kMillisecond);

void Qt_MemoryTabHeader(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString name = QStringLiteral(" Zandor Fellamir  ");
    bytes_per_instance(state, n, [&]() -> std::function<void()> {
        auto window = std::make_shared<QWidget>();
        window->resize(800, 400);
        auto* tabs = new QTabBar(window.get());
        tabs->setGeometry(0, 0, 800, 30);
        tabs->addTab(name);
        window->show();
        return [window, tabs, name, n] {
            for (int i = 0; i < n; ++i) tabs->addTab(name);
        };
    });
}
BENCHMARK(Qt_MemoryTabHeader)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
