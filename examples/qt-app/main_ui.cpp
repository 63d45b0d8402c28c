#include <QApplication>

#include "Demo.h"
#include "Pages.h"
#include "ui_MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    // Designer holds no pages inside a custom container: the pages are added in code.
    add_pages(*ui.tabs);
    return run_demo(app, window, *ui.progressBar);
}
