#pragma once

#include <memory>

#include "ControlWidget.h"

namespace Lustrin {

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
class LUSTRIN_WIDGETS_EXPORT ProgressBar : public ControlWidgetOf<ProgressBar> {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(int  value          READ value          WRITE setValue          NOTIFY valueChanged)
    Q_PROPERTY(int  maximum        READ maximum        WRITE setMaximum)
    Q_PROPERTY(bool showPercentage READ showPercentage WRITE setShowPercentage)
    // clang-format on

public:
    // clang-format off
    static constexpr const char* ProgId     = "Faldren.Progreso";
    static constexpr const char* ResourceId = "faldren";
    // clang-format on

    explicit ProgressBar(QWidget* parent = nullptr);
    ~ProgressBar() override;

    // clang-format off
    int  value() const;
    int  maximum() const;         void setMaximum(int maximum);
    bool showPercentage() const;  void setShowPercentage(bool show);
    // clang-format on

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Emits valueChanged when the control's value differs from the one last reported.
    void report_value();

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace Lustrin
