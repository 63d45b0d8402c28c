// The window frame as a Qt widget decorating a plain Qt window, for the window tests: the frame
// at the window's corner and the window sized to it, at 100, 100 on the screen. Prints each of
// the frame's signals that a drag or a click raises on a line of its own, and ends with the
// event loop's status once the frame's close button has closed the window.
//
//     frame_widget

#include <QApplication>
#include <QWidget>

#include <cstdio>

#include <lustrin/WindowFrame.h>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Marco en Qt");
    auto* frame = new Lustrin::WindowFrame(&window);
    frame->setTitle("Marco en Qt");
    window.resize(frame->sizeHint());
    window.move(100, 100);
    QObject::connect(frame, &Lustrin::WindowFrame::mousePressed, [] { say("mousePressed"); });
    QObject::connect(frame, &Lustrin::WindowFrame::mouseReleased, [] { say("mouseReleased"); });
    QObject::connect(frame, &Lustrin::WindowFrame::closeButtonClicked,
                     [] { say("closeButtonClicked"); });
    window.show();
    say("shown");
    return app.exec();
}
