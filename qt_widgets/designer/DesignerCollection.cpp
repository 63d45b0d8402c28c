#include "DesignerCollection.h"

#include <lustrin/ProgressBar.h>

#include "DesignerWidget.h"

namespace Lustrin {

DesignerCollection::DesignerCollection(QObject* parent) : QObject(parent) {
    m_widgets.push_back(std::make_unique<DesignerWidget>(DesignerWidget::Description{
        "Lustrin::ProgressBar", "lustrin/ProgressBar.h",
        "Glossy progress bar whose caption rides on the end of the fill", "progressBar", false,
        &ProgressBar::toolboxBitmap, [](QWidget* parent) { return new ProgressBar(parent); }}));
}

DesignerCollection::~DesignerCollection() = default;

QList<QDesignerCustomWidgetInterface*> DesignerCollection::customWidgets() const {
    QList<QDesignerCustomWidgetInterface*> out;
    for (const auto& w : m_widgets) out.append(w.get());
    return out;
}

}  // namespace Lustrin
