#pragma once

#include <QWidget>

#include <vector>

class QProgressBar;

namespace lustrin::bench {

// The form a Qt programmer would build for the gallery's first tab, as the peer of its figures:
// a window of the given size framed by a border-image style sheet (bench/peer/frame.png, a Qt
// resource), a QTabWidget of three pages where the gallery has its tab container, and on its
// first page three QProgressBars with their text, of the gallery's bars' size.
class QtPeerForm {
public:
    QtPeerForm(int width_px, int height_px);
    QWidget& window() { return m_window; }
    QProgressBar& bar(int i) { return *m_bars.at(std::size_t(i)); }

private:
    QWidget m_window;
    std::vector<QProgressBar*> m_bars;
};

}  // namespace lustrin::bench
