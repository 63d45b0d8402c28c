/*
 * Runs the demo on MainWindow and returns its exit code.
 */
#include <QApplication>

#include "Demo.h"
#include "MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    MainWindow window;
    return run_demo(app, window, *window.progressBar());
}
