#pragma once

// What both versions of the example do once their window is made: a QTimer drives the progress
// bar. With --screenshot FILE --at N the program saves the window as a PNG when the bar reaches N
// and quits (the test of the installed package runs it so, headless).
#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <lustrin/ProgressBar.h>

#include <cstdio>

inline int run_demo(QApplication& app, QWidget& window, Lustrin::ProgressBar& bar) {
    QString screenshot;
    int at = -1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--screenshot") screenshot = args[i + 1];
        if (args[i] == "--at") at = args[i + 1].toInt();
    }
    window.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        bar.setValue(bar.value() >= 100 ? 0 : bar.value() + 5);
        if (!screenshot.isEmpty() && bar.value() == at) {
            timer.stop();
            if (!window.grab().save(screenshot)) {
                std::fprintf(stderr, "qt-app: cannot write %s\n", qPrintable(screenshot));
                app.exit(1);
                return;
            }
            app.quit();
        }
    });
    timer.start(40);
    return app.exec();
}
