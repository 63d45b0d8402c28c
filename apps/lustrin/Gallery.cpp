#include "Gallery.h"

#include <string>

#include "FormRunner.h"
#include "hosting/Resources.h"

namespace lustrin {

namespace {

// The gallery is the form file examples/gallery/gallery.json with its code, compiled into the
// command so that it runs from anywhere.
constexpr const char* Resources = "lustrin-gallery";
constexpr const char* FormPath = "../../examples/gallery/gallery.json";
constexpr const char* CodePath = "../../examples/gallery/gallery.lua";

}  // namespace

FormSource gallery_source() {
    FormSource source;
    source.form_text = std::string(resource_text(Resources, FormPath));
    source.form_name = "gallery.json";
    source.code_text = std::string(resource_text(Resources, CodePath));
    source.code_name = "gallery.lua";
    return source;
}

int run_gallery(bool show_window, const std::string& png_path) {
    return run_form(gallery_source(), show_window ? std::string() : png_path, "gallery");
}

}  // namespace lustrin
