/*
 * Builds a fixed set of widget entries in the constructor and lists them to Designer as plain
 * pointers. Each entry pairs descriptive text with two callables, one yielding the icon image and
 * one creating an instance.
 */
#include "DesignerCollection.h"

#include <lustrin/ProgressBar.h>
#include <lustrin/TabContainer.h>
#include <lustrin/TabHeader.h>
#include <lustrin/WindowFrame.h>

#include "DesignerWidget.h"

namespace Lustrin {

DesignerCollection::DesignerCollection(QObject* parent) : QObject(parent) {
    // The description is filled by position, so values must keep the struct's member order; two
    // swapped strings would still compile. Entries are listed in the order they are added here.
    m_widgets.push_back(std::make_unique<DesignerWidget>(DesignerWidget::Description{
        "Lustrin::ProgressBar", "lustrin/ProgressBar.h",
        "Glossy progress bar whose caption rides on the end of the fill", "progressBar", false,
        &ProgressBar::toolboxBitmap, [](QWidget* parent) { return new ProgressBar(parent); }}));
    m_widgets.push_back(std::make_unique<DesignerWidget>(DesignerWidget::Description{
        "Lustrin::TabContainer", "lustrin/TabContainer.h",
        "Glossy tab container with a Qt page per tab, standing in for QTabWidget", "tabContainer",
        false, &TabContainer::toolboxBitmap,
        [](QWidget* parent) { return new TabContainer(parent); }}));
    m_widgets.push_back(std::make_unique<DesignerWidget>(DesignerWidget::Description{
        "Lustrin::TabHeader", "lustrin/TabHeader.h",
        "Glossy tab header, active or inactive, as wide as its caption", "tabHeader", false,
        &TabHeader::toolboxBitmap, [](QWidget* parent) { return new TabHeader(parent); }}));
    m_widgets.push_back(std::make_unique<DesignerWidget>(DesignerWidget::Description{
        "Lustrin::WindowFrame", "lustrin/WindowFrame.h",
        "Glossy window frame: title bar, border, close button, size toggle and inner panel",
        "windowFrame", false, &WindowFrame::toolboxBitmap, [](QWidget* parent) {
            auto* frame = new WindowFrame(parent);
            // Designer's own form window keeps its title bar.
            frame->setDecoratesWindow(false);
            return frame;
        }}));
}

// Defaulted here because the header only forward-declares DesignerWidget, and unique_ptr needs the
// complete type to delete it.
DesignerCollection::~DesignerCollection() = default;

QList<QDesignerCustomWidgetInterface*> DesignerCollection::customWidgets() const {
    QList<QDesignerCustomWidgetInterface*> out;
    // Ownership stays with m_widgets, so these pointers are valid only while the collection lives.
    for (const auto& w : m_widgets) out.append(w.get());
    return out;
}

}  // namespace Lustrin
