// A switch between two tabs on a shown form with n host controls, half of them tagged with each
// tab, beside a QTabWidget switching between two pages that hold as many widgets. Both process
// the events that the switch leaves once after it, so each switch is painted.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>

#include <memory>
#include <string>

#include "hosting/HostForm.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"

namespace {

using namespace lustrin;

// The controls are 20 x 20 px, in rows of 40 over the panel.
constexpr int kColumns = 40;
constexpr float kCell = 20 * 15;

void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

void Lustrin_TabSwitch(benchmark::State& state) {
    const int n = int(state.range(0));
    qt::QtServices services;
    ScopedServices installed(services);
    auto form = std::make_shared<HostForm>("Bench");
    form->set_width(kColumns * kCell + 600);
    form->set_height(float(n / kColumns + 1) * kCell + 900);
    Element& container = form->add_control("SolapasLustrin.Solapa", "Solapa1",
                                           {0, 0, form->width(), form->height(), {}});
    Object& solapa = *container.object();
    solapa.let("Solapa", std::int16_t(2));
    for (int i = 0; i < n; ++i)
        form->add_element(ElementKind::PictureBox, "c" + std::to_string(i),
                          {60 + float(i % kColumns) * kCell, 600 + float(i / kColumns) * kCell,
                           kCell, kCell, i % 2 ? "2" : "1"});
    qt::FormWindow window(form);
    window.show();
    settle();
    const DispId active = solapa.type_info().dispid_of("SolapaActiva");
    std::int16_t tab = 1;
    for (auto _ : state) {
        tab = tab == 1 ? 2 : 1;
        Variant value(tab);
        solapa.invoke(active, Call::Let, std::span(&value, 1));
        QCoreApplication::processEvents();
    }
    state.counters["per_control"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Lustrin_TabSwitch)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void Qt_TabSwitch(benchmark::State& state) {
    const int n = int(state.range(0));
    QTabWidget tabs;
    QWidget* pages[2] = {new QWidget, new QWidget};
    for (int i = 0; i < n; ++i) {
        auto* label = new QLabel(pages[i % 2]);
        label->setGeometry(4 + (i % kColumns) * 20, 4 + (i / kColumns) * 20, 20, 20);
    }
    tabs.addTab(pages[0], "  Uno  ");
    tabs.addTab(pages[1], "  Dos  ");
    tabs.resize(kColumns * 20 + 40, (n / kColumns + 1) * 20 + 60);
    tabs.show();
    settle();
    int index = 0;
    for (auto _ : state) {
        index = 1 - index;
        tabs.setCurrentIndex(index);
        QCoreApplication::processEvents();
    }
    state.counters["per_control"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Qt_TabSwitch)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
