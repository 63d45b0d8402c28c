#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

#include "WidgetsExport.h"

namespace lustrin {
class Object;
}

namespace Lustrin {

class ControlHost;

// The progress bar ("Faldren.Progreso") as a Qt widget: a glossy bar that fills from left to
// right with its caption riding on the end of the fill. It hosts the real control through the
// runtime, so it looks and behaves as the control does on any Lustrin form.
//
// | property         | control member       |
// |------------------|----------------------|
// | `value`          | `Value` (`valor`)    |
// | `maximum`        | `Max`                |
// | `showPercentage` | `MostrarPorcentaje`  |
//
// The control's own rules hold: a maximum of 0 means "not set" and becomes 100 at the next
// value change; `showPercentage` is read at the next value change. A value change that does not
// fit (error 6, for instance a value above 21,474,836 with the percentage shown) is thrown as
// lustrin::HostError.
class LUSTRIN_WIDGETS_EXPORT ProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(bool showPercentage READ showPercentage WRITE setShowPercentage)

public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ~ProgressBar() override;

    int value() const;
    int maximum() const;
    bool showPercentage() const;
    void setMaximum(int maximum);
    void setShowPercentage(bool show);

    // The control's 16 x 15 toolbox bitmap, as designers show it.
    static QImage toolboxBitmap();

    // The real control, for its late-bound members (<lustrin/Object.h>).
    lustrin::Object& control() const;

    // The bar's designed size, 263 x 26 pixels at the runtime's 15 twips per pixel.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Moves the bar and rewrites its caption, then lets Qt process pending events so that the
    // bar repaints while the caller is busy in a loop. The current value returns at once.
    void setValue(int value);
    // The control's UserControl_Initialize: cuts the fill again and sets the value to 0.
    void reset();

signals:
    // After every change of the value: by setValue, by reset, or by a click that resets the bar.
    void valueChanged(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Emits valueChanged when the control's value differs from the one last reported.
    void report_value();

    std::unique_ptr<ControlHost> m_host;
    // The control's DISPID of its value, resolved once: setValue is called in loops.
    int m_valor;
    int m_reported = 0;
};

}  // namespace Lustrin
