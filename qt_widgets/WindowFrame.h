#pragma once

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QString>

#include <memory>

#include "ControlWidget.h"

namespace lustrin {
class Region;
}

namespace Lustrin {

// clang-format off
// The window frame ("VentanasGlaucia.formulario") as a Qt widget: a glossy title bar, border,
// close button, size toggle, record buttons and inner panel, hosted through the runtime. Put it
// at the top-left corner of a window and size the window to it: the frame decorates its window
// (see decoratesWindow).
//
// | property                                | control member                          | notes |
// |-----------------------------------------|-----------------------------------------|-------|
// | `title`                                 | `Titulo`                                | |
// | `closeButton`                           | `BotonCerrar`                           | True gives the close button its resting look; False changes nothing |
// | `recordButtonsVisible`                  | `BasedatosVisible`                      | the four record buttons |
// | `panelVisible`                          | `VerPeli`                               | the inner panel |
// | `panelColor`                            | `ColordeFondo`                          | written as 0xRRGGBB; the control cannot read it back, the widget keeps the last one set |
// | `secondHeight`                          | `alto2`                                 | twips; 0 switches the size toggle off; kept by the widget |
// | `active`                                | `Activa(Valor)`                         | the active look or the inactive one; kept by the widget |
// | `activeSkin`, `inactiveSkin`, `picture` | `Dibujoactivo`, `DibujoNoActivo`, `Picture` | image files; kept by the widget |
// | `decoratesWindow`                       | none                                    | the widget's own: makes its top-level window borderless, follows the frame's size changes with it, and closes or minimises it as the frame asks |
//
// | signal                                                           | control event |
// |------------------------------------------------------------------|---------------|
// | `clicked()`, `mousePressed()`, `mouseReleased()`, `mouseMoved()` | `Click`, `MouseDown`, `MouseUp`, `MouseMove` |
// | `moveRequested()`                                                | `QuieroMoverFormulario` |
// | `resizeRequested(int& height, int& width)`                       | `QuieroCambiarteTamano(alto, Ancho)`, both by reference |
// | `closeButtonClicked()`                                           | `BotonCerrarclick`, before the window closes |
// | `heightToggling(bool& secondHeight)`                             | `Tamano(Altura2)`, by reference, before the frame changes its height |
// | `minimizeRequested()`                                            | `Minimizate` (a double click on the title) |
//
// By-reference arguments are references: a slot connected directly may change them, and the
// control sees the changed value when the signal returns.
// clang-format on
class LUSTRIN_WIDGETS_EXPORT WindowFrame : public ControlWidgetOf<WindowFrame> {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(QString title                READ title                WRITE setTitle)
    Q_PROPERTY(bool    closeButton          READ closeButton          WRITE setCloseButton)
    Q_PROPERTY(bool    recordButtonsVisible READ recordButtonsVisible WRITE setRecordButtonsVisible)
    Q_PROPERTY(bool    panelVisible         READ panelVisible         WRITE setPanelVisible)
    Q_PROPERTY(QColor  panelColor           READ panelColor           WRITE setPanelColor)
    Q_PROPERTY(int     secondHeight         READ secondHeight         WRITE setSecondHeight)
    Q_PROPERTY(bool    active               READ active               WRITE setActive)
    Q_PROPERTY(QString activeSkin           READ activeSkin           WRITE setActiveSkin)
    Q_PROPERTY(QString inactiveSkin         READ inactiveSkin         WRITE setInactiveSkin)
    Q_PROPERTY(QString picture              READ picture              WRITE setPicture)
    Q_PROPERTY(bool    decoratesWindow      READ decoratesWindow      WRITE setDecoratesWindow)
    // clang-format on

public:
    // clang-format off
    static constexpr const char* ProgId     = "VentanasGlaucia.formulario";
    static constexpr const char* ResourceId = "ventanasglaucia";
    // clang-format on

    explicit WindowFrame(QWidget* parent = nullptr);
    ~WindowFrame() override;

    // clang-format off
    QString title() const;                 void setTitle(const QString& title);
    bool    closeButton() const;           void setCloseButton(bool on);
    bool    recordButtonsVisible() const;  void setRecordButtonsVisible(bool visible);
    bool    panelVisible() const;          void setPanelVisible(bool visible);
    QColor  panelColor() const;            void setPanelColor(const QColor& color);
    int     secondHeight() const;          void setSecondHeight(int twips);
    bool    active() const;
    QString activeSkin() const;            void setActiveSkin(const QString& file);
    QString inactiveSkin() const;          void setInactiveSkin(const QString& file);
    QString picture() const;               void setPicture(const QString& file);
    bool    decoratesWindow() const;       void setDecoratesWindow(bool on);
    // clang-format on

    // The frame's outline in the pixels of the window it decorates: the window's mask (the
    // top corners rounded), where the platform can shape windows. Empty before the frame has
    // given its outline.
    QRegion windowMask() const;

    // Where the inner panel lies in the widget, in pixels: the place for the window's content.
    QRect panelGeometry() const;

    // The frame's designed size, 626 x 356 pixels at 15 twips per pixel.
    QSize sizeHint() const override;

public slots:
    void setActive(bool active);
    // Refresh: cuts every piece of the skin again.
    void refresh();
    // PonerAltura2 / PonerAltura1: the second or the first height, as the size toggle does.
    void showSecondHeight();
    void showFirstHeight();

signals:
    void clicked();
    void mousePressed();
    void mouseReleased();
    void mouseMoved();
    void moveRequested();
    void resizeRequested(int& height, int& width);
    void closeButtonClicked();
    void heightToggling(bool& secondHeight);
    void minimizeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void decorate();
    void frame_resized(QSize size);
    void shape_window(const lustrin::Region* region);
    void move_window();

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace Lustrin
