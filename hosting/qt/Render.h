#pragma once

#include <QImage>

#include <string>

#include "hosting/Element.h"
#include "hosting/HostForm.h"

namespace lustrin::qt {

// Draws element trees with QPainter. Containers are drawn first, then their windowless children,
// then their windowed children, each layer bottom to top and each child clipped to its
// container. Places in twips become device pixels here and only here, at the services' twips per
// pixel.

// The whole client area of a form, at its size in pixels.
QImage render_form(HostForm& form);
// One element and everything inside it, at the element's own size in pixels (a control's
// extender draws the control's surface).
QImage render_element(Element& element);
// Writes a PNG; a file that cannot be written fails with HostError 75 naming it.
void save_png(const QImage& image, const std::string& path);

}  // namespace lustrin::qt
