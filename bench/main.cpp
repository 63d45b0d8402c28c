// The benchmarks' entry point. One QApplication (offscreen unless a platform is set) serves every
// benchmark that paints or processes events.
#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// The offscreen platform cannot cut a window to a region and says so at each shaped window the
// benchmarks show; that says nothing about what is measured. Everything else is passed on.
QtMessageHandler qt_handler = nullptr;
void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support setting window masks")) return;
    if (qt_handler) qt_handler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_handler = qInstallMessageHandler(message_handler);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
