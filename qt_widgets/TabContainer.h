#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <memory>

#include "ControlWidget.h"

namespace Lustrin {

// clang-format off
// The tab container ("SolapasLustrin.Solapa") as a Qt widget that stands in for a QTabWidget: a
// row of glossy tab headers over a content panel, with one Qt page per tab. The pages lie over
// the panel and are shown and hidden by the container's own events, in their order: leaving a
// tab hides its page (OcultarFrameSolapa), entering one shows its page (MostrarFrameSolapa).
//
// Qt's indexes count from 0, the control's tab numbers from 1: index i is tab i + 1.
//
// | Qt member                                   | control member                                              |
// |---------------------------------------------|-------------------------------------------------------------|
// | `addTab(page, label)`                       | `Solapa` (the tab count) and `NombreSolapa(Nombre, Numero)` |
// | property `count`                            | the tab count (read-only here; it follows addTab)           |
// | property `currentIndex`                     | `SolapaActiva`                                              |
// | `setTabText`, `tabText`                     | `NombreSolapa`; the widget keeps the texts                  |
// | `setTabVisible`, `isTabVisible`             | `PestanaVisible(index, Valor)`, `PestanaEsvisible(index)`   |
// | property `backgroundColor`, `borderColor`   | `colorfondo`, `colorBorde`; kept by the widget              |
//
// | signal                         | control event                                                |
// |--------------------------------|--------------------------------------------------------------|
// | `tabShown(int& tab)`           | `MostrarFrameSolapa(Numero)`, by reference, a tab number     |
// | `tabHidden(int& tab)`          | `OcultarFrameSolapa(Numero)`, by reference                   |
// | `tabClicked(int& previousTab)` | `Click(PreviousTab)`, by reference                           |
// | `initialized()`                | `Inicializado`                                               |
// | `currentChanged(int index)`    | none: after every change of the active tab, as QTabWidget tells it |
//
// A slot connected directly may change a by-reference tab number: the page of the number it
// leaves is the one shown or hidden, and the control goes on with that number.
// clang-format on
class LUSTRIN_WIDGETS_EXPORT TabContainer : public ControlWidgetOf<TabContainer> {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(int    count           READ count)
    Q_PROPERTY(int    currentIndex    READ currentIndex    WRITE setCurrentIndex    NOTIFY currentChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor borderColor     READ borderColor     WRITE setBorderColor)
    // clang-format on

public:
    // clang-format off
    static constexpr const char* ProgId     = "SolapasLustrin.Solapa";
    static constexpr const char* ResourceId = "tirrabel";
    // clang-format on

    explicit TabContainer(QWidget* parent = nullptr);
    ~TabContainer() override;

    // Adds a tab with `page` as its content (the container takes it as a child); its index.
    int addTab(QWidget* page, const QString& label);
    int count() const;
    QWidget* widget(int index) const;
    int indexOf(const QWidget* page) const;

    // clang-format off
    QString tabText(int index) const;        void setTabText(int index, const QString& label);
    bool    isTabVisible(int index) const;   void setTabVisible(int index, bool visible);
    int     currentIndex() const;
    QColor  backgroundColor() const;         void setBackgroundColor(const QColor& color);
    QColor  borderColor() const;             void setBorderColor(const QColor& color);
    // clang-format on

    // Where the pages lie, in the widget's pixels: the container's content panel.
    QRect pageGeometry() const;

    // The container's designed size, 735 x 472 pixels.
    QSize sizeHint() const override;

public slots:
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);
    void tabShown(int& tab);
    void tabHidden(int& tab);
    void tabClicked(int& previousTab);
    void initialized();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_page(int tab, bool shown);
    void place_pages();
    void report_current();

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace Lustrin
