#include "bench/GalleryForm.h"

#include <stdexcept>
#include <string>

#include "apps/lustrin/Gallery.h"
#include "hosting/FormFile.h"

namespace lustrin::bench {

GalleryForm::GalleryForm(int width_px, int height_px) {
    const FormSource source = gallery_source();
    const FormFileDocument doc = form_file::parse(source.form_text, source.form_name);
    // As the form runner: a form that runs on records nothing.
    m_log.set_recording(false);
    m_host = std::make_unique<ScriptHost>(m_log, m_unused);
    m_host->enter_form_mode();
    m_form = m_host->open_form(doc, source.code_text, source.code_name);
    m_form->element_event(control("cmdDetener"), "Click", {});
    const float width = float(width_px) * 15, height = float(height_px) * 15;
    m_form->set_width(width);
    m_form->set_height(height);
    control("marco").move(0, 0, width, height);
}

GalleryForm::~GalleryForm() {
    // The host unloads its forms; the form goes once nothing else holds it.
    m_form.reset();
    m_host.reset();
}

Element& GalleryForm::control(std::string_view name) const {
    Element* found = m_form->control(name);
    if (!found) throw std::runtime_error("the gallery has no control " + std::string(name));
    return *found;
}

}  // namespace lustrin::bench
