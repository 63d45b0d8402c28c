#include <QApplication>

#include "Demo.h"
#include "ui_MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    return run_demo(app, window, *ui.progressBar);
}
