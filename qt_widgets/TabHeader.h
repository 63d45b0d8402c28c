#pragma once

#include <QColor>
#include <QString>

#include <memory>

#include "ControlWidget.h"

namespace Lustrin {

// clang-format off
// One tab header ("PestanasLustrin.Pestana") as a Qt widget: a tab in an active (glossy blue,
// with a tick) or an inactive look, as wide as its caption needs.
//
// | property                     | control member           | notes                                                  |
// |------------------------------|--------------------------|--------------------------------------------------------|
// | `caption`                    | `Leyenda` / `LeyendaInt` | setting it sizes the header: 6 px a character plus 18 px |
// | `active`                     | `Activa`                 | write-only in the control; the widget keeps the last value set |
// | `captionColor`               | `ColorLeyenda`           | kept by the widget                                     |
// | `activeIcon`, `inactiveIcon` | `IconoON`, `IconoOff`    | image files; kept by the widget                        |
//
// | signal                                | control event                                                    |
// |---------------------------------------|------------------------------------------------------------------|
// | `arrowKeyPressed(QString& direction)` | `TeclaPulsada(Direccion)`, by reference: "Izquierda" or "Derecha" |
// | `focused()`                           | the extender's `GotFocus`                                        |
// clang-format on
class LUSTRIN_WIDGETS_EXPORT TabHeader : public ControlWidgetOf<TabHeader> {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(QString caption      READ caption      WRITE setCaption)
    Q_PROPERTY(bool    active       READ active       WRITE setActive)
    Q_PROPERTY(QColor  captionColor READ captionColor WRITE setCaptionColor)
    Q_PROPERTY(QString activeIcon   READ activeIcon   WRITE setActiveIcon)
    Q_PROPERTY(QString inactiveIcon READ inactiveIcon WRITE setInactiveIcon)
    // clang-format on

public:
    // clang-format off
    static constexpr const char* ProgId     = "PestanasLustrin.Pestana";
    static constexpr const char* ResourceId = "pestanas";
    // clang-format on

    explicit TabHeader(QWidget* parent = nullptr);
    ~TabHeader() override;

    // clang-format off
    QString caption() const;       void setCaption(const QString& caption);
    bool    active() const;        void setActive(bool active);
    QColor  captionColor() const;  void setCaptionColor(const QColor& color);
    QString activeIcon() const;    void setActiveIcon(const QString& file);
    QString inactiveIcon() const;  void setInactiveIcon(const QString& file);
    // clang-format on

    // As wide as the caption makes the header, 18 pixels high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void arrowKeyPressed(QString& direction);
    void focused();

private:
    // Takes the width that the control gave itself.
    void follow_control();

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace Lustrin
