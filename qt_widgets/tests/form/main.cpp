// A form made in Qt Designer with every widget of the library, compiled by uic: it builds,
// shows, and its widgets hold the properties that the form sets. Exits 0 when all is well.
#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "ui_AllWidgets.h"

// Qt's offscreen platform, which the tests run on, warns that it cannot pass a window's size
// limits on whenever a layout sets them; no real display does.
QtMessageHandler qt_handler = nullptr;
void drop_offscreen_notice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("does not support propagateSizeHints"))) return;
    qt_handler(type, context, text);
}

int main(int argc, char** argv) {
    qt_handler = qInstallMessageHandler(drop_offscreen_notice);
    QApplication app(argc, argv);
    QWidget window;
    Ui::AllWidgets ui;
    ui.setupUi(&window);
    window.show();
    bool shown = false;
    // Checked once the event loop has laid the window out; quitting closes the windows.
    QTimer::singleShot(0, &app, [&] {
        shown = ui.progressBar->isVisible() && ui.progressBar->width() > 0;
        QApplication::quit();
    });
    app.exec();

    int faults = 0;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "designer form: %s\n", what);
            ++faults;
        }
    };
    expect(ui.progressBar->maximum() == 250, "the progress bar's maximum");
    expect(ui.progressBar->showPercentage(), "the progress bar's percentage");
    expect(ui.progressBar->value() == 125, "the progress bar's value");
    expect(shown, "the progress bar shown");
    expect(ui.tabContainer->borderColor() == QColor(32, 64, 128), "the tab container's border");
    expect(ui.tabContainer->currentIndex() == 0, "the tab container's first tab");
    expect(ui.tabHeader->caption() == "  Uno  " && ui.tabHeader->active(), "the tab header");
    expect(ui.tabHeader->width() == 7 * 6 + 18, "the tab header's width");
    expect(ui.windowFrame->title() == "Registro de clientes", "the frame's title");
    expect(ui.windowFrame->recordButtonsVisible(), "the frame's record buttons");
    expect(!ui.windowFrame->decoratesWindow(), "the frame leaves the window's title bar");
    std::printf("designer form: %d faults\n", faults);
    return faults == 0 ? 0 : 1;
}
