// The window frame's layout pass at a new size (a dozen pieces moved, one repaint notice), beside
// a plain QWidget whose twelve QLabel children a resize handler places the same way.
#include <benchmark/benchmark.h>

#include <QLabel>
#include <QResizeEvent>
#include <QWidget>

#include <array>
#include <memory>

#include "hosting/HostForm.h"
#include "hosting/qt/QtServices.h"

namespace {

using namespace lustrin;

// Each iteration gives the placed frame the other of two sizes, through its extender as a host
// does: the extender moves, the control takes the size, and its Resize runs the pass.
void Lustrin_FrameLayoutPass(benchmark::State& state) {
    qt::QtServices services;
    ScopedServices installed(services);
    auto form = std::make_shared<HostForm>("Bench");
    Element& frame =
        form->add_control("VentanasGlaucia.formulario", "marco", {0, 0, 9390, 5340, {}});
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        frame.move(0, 0, wide ? 9390 : 6000, wide ? 5340 : 4500);
    }
    benchmark::DoNotOptimize(frame.width());
}
BENCHMARK(Lustrin_FrameLayoutPass);

// The same twelve placements done by a QWidget's resizeEvent, on a shown window (a hidden one
// would put its resize off until it is shown).
class QtFrame : public QWidget {
public:
    QtFrame() {
        for (auto& piece : m_pieces) piece = new QLabel(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int w = event->size().width(), h = event->size().height();
        m_pieces[0]->setGeometry(1, 0, w - 9, 31);         // title bar
        m_pieces[1]->setGeometry(0, h - 11, w, 11);        // bottom edge
        m_pieces[2]->setGeometry(w - 11, 0, 10, h);        // right edge
        m_pieces[3]->setGeometry(0, 1, 10, h);             // left edge
        m_pieces[4]->setGeometry(w - 32, 5, 19, 23);       // close button
        m_pieces[5]->setGeometry(w - 23, h - 10, 13, 10);  // size toggle
        m_pieces[6]->setGeometry(w - 11, h - 11, 10, 11);  // corners
        m_pieces[7]->setGeometry(w - 12, 0, 11, 32);
        m_pieces[8]->setGeometry(0, h - 11, 10, 11);
        m_pieces[9]->setGeometry(w - 43, 1, 12, 31);        // end of the title bar
        m_pieces[10]->setGeometry(10, 31, w - 21, h - 42);  // inner panel
        m_pieces[11]->setGeometry(0, 0, 10, 31);
    }

private:
    std::array<QLabel*, 12> m_pieces{};
};

void Qt_FrameLayoutPass(benchmark::State& state) {
    QtFrame frame;
    frame.setWindowFlag(Qt::FramelessWindowHint);
    frame.show();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        frame.resize(wide ? 626 : 400, wide ? 356 : 300);
    }
    benchmark::DoNotOptimize(frame.width());
}
BENCHMARK(Qt_FrameLayoutPass);

}  // namespace
