#pragma once

#include <QImage>

#include <string>

#include "hosting/Element.h"
#include "hosting/HostForm.h"

namespace lustrin::qt {

// Screenshots of element trees, painted by the same ElementPainter as the form windows, at the
// services' twips per pixel (see DeviceScale).

// The whole client area of a form, at its size in pixels, as Format_ARGB32.
QImage render_form(HostForm& form);
// One element and everything inside it, at the element's own size in pixels (a control's
// extender draws the control's surface). What it leaves unpainted is transparent.
QImage render_element(Element& element);
// Writes a PNG through replace_file: the file at `path` is replaced whole or, on any failure (a
// full disk, a target that is no regular file, such as a FIFO, which is never opened), left as it
// was, with HostError 75 "cannot save the screenshot 'path': " and the reason.
void save_png(const QImage& image, const std::string& path);

}  // namespace lustrin::qt
