/*
 * Builds the whole widget tree in the constructor and leaves showing or grabbing the window to the
 * caller. Qt parentage from m_window owns every child, so m_bars only borrows its pointers.
 */
#include "bench/QtPeerForm.h"

#include <QFrame>
#include <QProgressBar>
#include <QTabWidget>

namespace lustrin::bench {

QtPeerForm::QtPeerForm(int width_px, int height_px) {
    m_window.resize(width_px, height_px);
    auto* border = new QFrame(&m_window);
    border->setObjectName("marco");
    border->setGeometry(0, 0, width_px, height_px);
    border->setStyleSheet(
        "QFrame#marco { border-image: url(:/lustrin-bench/frame.png) 12 12 12 12 stretch; "
        "border-width: 12px; }");
    // Where the gallery has its tab container and its bars (600 x 340 at 20, 40; bars of
    // 559 x 19, 64 px apart).
    auto* tabs = new QTabWidget(&m_window);
    tabs->setGeometry(20, 40, 600, 340);
    // Pages start without a parent; addTab hands them to the tab widget.
    auto* first = new QWidget;
    tabs->addTab(first, "  Progreso  ");
    tabs->addTab(new QWidget, "  Aspecto  ");
    tabs->addTab(new QWidget, "  Acerca de  ");
    // Percentages in whole numbers: 180 of 250 gives 72, and 620 / 10 gives 62.
    const int values[] = {180 * 100 / 250, 37, 620 / 10};
    for (int i = 0; i < 3; ++i) {
        auto* bar = new QProgressBar(first);
        bar->setGeometry(8, 46 + 64 * i, 559, 19);
        bar->setRange(0, 100);
        bar->setTextVisible(true);
        bar->setValue(values[i]);
        m_bars.push_back(bar);
    }
}

}  // namespace lustrin::bench
