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

// What every widget of this library is: a QWidget that hosts one real control through the
// runtime, created by its ProgID, so that the same library and skins draw it as on any Lustrin
// form. The control's host is the library's own, behind a pointer, as each widget's state is:
// what they hold may change without changing the size or layout of the classes.
class LUSTRIN_WIDGETS_EXPORT ControlWidget : public QWidget {
    Q_OBJECT

public:
    ~ControlWidget() override;

    // The real control, for its late-bound members (<lustrin/Object.h>).
    lustrin::Object& control() const;

protected:
    // Hosts a new control of `progid`, named `name` on a form of its own. Fails with the
    // runtime's error (429 when the ProgID is not registered).
    ControlWidget(QWidget* parent, const char* progid, const char* name);

    ControlHost& host() const;
    // The control follows the widget's size.
    void resizeEvent(QResizeEvent* event) override;

    // The 16 x 15 toolbox bitmap of the library that serves `progid`, whose embedded files are
    // registered under `resource_id`; a null image when the library cannot be had.
    static QImage toolbox_bitmap(const char* progid, const char* resource_id);

private:
    std::unique_ptr<ControlHost> m_host;
};

// The base of the widget class `Widget`, which names its control: `Widget::ProgId`, and
// `Widget::ResourceId`, the id that the control's library registers its embedded files under.
template <class Widget>
class ControlWidgetOf : public ControlWidget {
public:
    // The control's 16 x 15 toolbox bitmap, as designers show it.
    static QImage toolboxBitmap() { return toolbox_bitmap(Widget::ProgId, Widget::ResourceId); }

protected:
    ControlWidgetOf(QWidget* parent, const char* name)
        : ControlWidget(parent, Widget::ProgId, name) {}
};

}  // namespace Lustrin
