/*
 * Answers Designer from a stored description, building the icon lazily and the XML on request.
 */
#include "DesignerWidget.h"

#include <QImage>
#include <QPixmap>

namespace Lustrin {

DesignerWidget::DesignerWidget(Description description) : m_description(std::move(description)) {}

QIcon DesignerWidget::icon() const {
    if (m_icon.isNull()) {
        const QImage bitmap = m_description.toolbox_bitmap();
        // A null image leaves m_icon null, so the next call asks for the bitmap again.
        if (!bitmap.isNull()) m_icon = QIcon(QPixmap::fromImage(bitmap));
    }
    return m_icon;
}

QString DesignerWidget::domXml() const {
    return QStringLiteral(
               "<ui language=\"c++\">\n"
               "  <widget class=\"%1\" name=\"%2\"/>\n"
               "</ui>\n")
        .arg(m_description.name, m_description.object_name);
}

}  // namespace Lustrin
