#pragma once

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

namespace Lustrin {

// One of the library's widgets as Qt Designer's widget box offers it: its class, header, icon
// (the control's toolbox bitmap) and the default XML that a new instance gets. Designer reads
// the properties from the widget's own meta-object.
class DesignerWidget : public QDesignerCustomWidgetInterface {
public:
    struct Description {
        QString name;          // the C++ class, as uic writes it
        QString include_file;  // as the generated code includes it
        QString tool_tip;
        QString object_name;  // of a new instance
        bool container = false;
        std::function<QImage()> toolbox_bitmap;
        std::function<QWidget*(QWidget*)> create;
    };

    explicit DesignerWidget(Description description);

    QString name() const override { return m_description.name; }
    QString group() const override { return QStringLiteral("Lustrin"); }
    QString toolTip() const override { return m_description.tool_tip; }
    QString whatsThis() const override { return m_description.tool_tip; }
    QString includeFile() const override { return m_description.include_file; }
    QIcon icon() const override;
    bool isContainer() const override { return m_description.container; }
    QWidget* createWidget(QWidget* parent) override { return m_description.create(parent); }
    bool isInitialized() const override { return m_initialized; }
    void initialize(QDesignerFormEditorInterface*) override { m_initialized = true; }
    QString domXml() const override;

private:
    Description m_description;
    mutable QIcon m_icon;  // read from the control library on first use
    bool m_initialized = false;
};

}  // namespace Lustrin
