#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>

#include "hosting/qt/QtServices.h"

namespace lustrin::bench {

// Counts the paint events that reach a widget, to show that each change repaints once.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Shows a window and lets it take its first paint, so that the loop measures changes only.
inline void show_and_settle(QWidget& window) {
    window.show();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// Lets the host's yield interval pass outside the timing. A control's yield processes events at
// most once per QtServices::YieldInterval, so in a tight loop of changes most changes would only
// ask for a paint that a later one does; with the interval gone by, the next change's yield
// processes its events and paints it. Both sides of a pair wait the same way, so that each
// iteration is one change, its events and its paint. The wait spins rather than sleeps: a sleep
// gives the core to the other processes of a shared machine, and the thread comes back to caches
// they filled (on this machine that more than doubled a 15 us change and hardly moved Qt's
// 200 us one), which measures the machine, not the change.
inline void let_yield_interval_pass(benchmark::State& state) {
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < qt::QtServices::YieldInterval) {
    }
    state.ResumeTiming();
}

}  // namespace lustrin::bench
