/*
 * Builds the window from the frame outwards to its content: the frame comes first, because its
 * size hint sets the window's size and its panel bounds the content.
 */
#include "MainWindow.h"

#include "Pages.h"

#include <QVBoxLayout>

#include <lustrin/ProgressBar.h>
#include <lustrin/TabContainer.h>
#include <lustrin/WindowFrame.h>

MainWindow::MainWindow() {
    setWindowTitle("Lustrin in Qt");
    m_frame = new Lustrin::WindowFrame(this);
    m_frame->setTitle("Copying files");
    m_frame->setPanelColor(QColor(0xF4, 0xF7, 0xFC));
    resize(m_frame->sizeHint());

    // The content goes where the frame's inner panel is.
    auto* content = new QWidget(this);
    // Each edge moves 8 pixels inward, so a panel 300 wide leaves the content 284.
    content->setGeometry(m_frame->panelGeometry().adjusted(8, 8, -8, -8));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);  // as Designer lays out a plain widget
    auto* tabs = new Lustrin::TabContainer;
    add_pages(*tabs);
    // Stretch 1 hands the spare height to the tabs; the bar has none.
    layout->addWidget(tabs, 1);
    m_bar = new Lustrin::ProgressBar;
    m_bar->setShowPercentage(true);
    layout->addWidget(m_bar);
}
