#pragma once

#include <QWidget>

namespace Lustrin {
class ProgressBar;
class WindowFrame;
}  // namespace Lustrin

// The example's window made in code: a skinned frame that decorates the window, and inside its
// panel a tab container with three Qt pages over a progress bar.
class MainWindow : public QWidget {
public:
    MainWindow();
    Lustrin::ProgressBar* progressBar() const { return m_bar; }

private:
    Lustrin::WindowFrame* m_frame;
    Lustrin::ProgressBar* m_bar;
};
