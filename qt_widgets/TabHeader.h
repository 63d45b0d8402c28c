#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

#include "WidgetsExport.h"

namespace lustrin {
class Object;
}

namespace Lustrin {

class ControlHost;

// One tab header ("PestanasLustrin.Pestana") as a Qt widget: a tab in an active (glossy blue,
// with a tick) or an inactive look, as wide as its caption needs.
//
// | property       | control member          | notes |
// |----------------|-------------------------|-------|
// | `caption`      | `Leyenda` / `LeyendaInt` | setting it sizes the header: 6 px a character plus
// 18 px | | `active`       | `Activa`                | write-only in the control; the widget keeps
// the last value set | | `captionColor` | `ColorLeyenda`          | kept by the widget | |
// `activeIcon`, `inactiveIcon` | `IconoON`, `IconoOff` | image files; kept by the widget |
//
// | signal                              | control event |
// |-------------------------------------|---------------|
// | `arrowKeyPressed(QString& direction)` | `TeclaPulsada(Direccion)`, by reference: "Izquierda" or
// "Derecha" | | `focused()`                         | the extender's `GotFocus` |
class LUSTRIN_WIDGETS_EXPORT TabHeader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool active READ active WRITE setActive)
    Q_PROPERTY(QColor captionColor READ captionColor WRITE setCaptionColor)
    Q_PROPERTY(QString activeIcon READ activeIcon WRITE setActiveIcon)
    Q_PROPERTY(QString inactiveIcon READ inactiveIcon WRITE setInactiveIcon)

public:
    explicit TabHeader(QWidget* parent = nullptr);
    ~TabHeader() override;

    QString caption() const;
    void setCaption(const QString& caption);
    bool active() const { return m_active; }
    void setActive(bool active);
    QColor captionColor() const { return m_caption_color; }
    void setCaptionColor(const QColor& color);
    QString activeIcon() const { return m_active_icon; }
    void setActiveIcon(const QString& file);
    QString inactiveIcon() const { return m_inactive_icon; }
    void setInactiveIcon(const QString& file);

    static QImage toolboxBitmap();
    lustrin::Object& control() const;

    // As wide as the caption makes the header, 18 pixels high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void arrowKeyPressed(QString& direction);
    void focused();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Takes the width that the control gave itself.
    void follow_control();

    std::unique_ptr<ControlHost> m_host;
    bool m_active = false;
    QColor m_caption_color;
    QString m_active_icon, m_inactive_icon;
};

}  // namespace Lustrin
