#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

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

}  // namespace lustrin::bench
