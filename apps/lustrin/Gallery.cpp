#include "Gallery.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/Services.h"
#include "hosting/Text.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"
#include "hosting/qt/Render.h"

namespace lustrin {

namespace {

// A 32 x 32 swatch drawn here rather than read from a file, so that the gallery needs nothing
// beside the program: red across, blue down, and a white diagonal that shows any scaling.
PictureRef swatch() {
    constexpr int size = 32;
    std::vector<std::uint32_t> argb(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t red = std::uint32_t(x * 255 / (size - 1));
            const std::uint32_t blue = std::uint32_t(y * 255 / (size - 1));
            argb[std::size_t(y * size + x)] =
                x == y ? 0xFFFFFFFFu : 0xFF000000u | (red << 16) | (0x40u << 8) | blue;
        }
    return std::make_shared<Picture>(size, size, std::move(argb));
}

Element& label(HostForm& form, const std::string& name, const Placement& at,
               const std::string& caption, const Font& font) {
    Element& e = form.add_element(ElementKind::Label, name, at);
    e.set_caption(caption);
    e.set_font(font);
    e.set_transparent(true);
    return e;
}

std::shared_ptr<HostForm> gallery_form() {
    auto form = std::make_shared<HostForm>("Gallery");
    form->set_caption("Lustrin gallery");
    // Twips: 440 x 300 pixels at 15 twips a pixel.
    form->set_width(6600);
    form->set_height(4500);

    // A picture box clips what it holds: the label inside runs past its right edge.
    Element& box =
        form->add_element(ElementKind::PictureBox, "Picture1", {240, 240, 2880, 1200, ""});
    box.set_back_color(rgb(255, 255, 255));
    box.set_border_style(1);
    auto inside = std::make_shared<Element>(ElementKind::Label, "Label3");
    inside->move(120, 120, 4000, 300);
    inside->set_caption("Inside a picture box, cut off at the box's right edge");
    inside->set_transparent(true);
    box.add_child(inside);

    label(*form, "Label1", {240, 1620, 3600, 300, ""}, "MS Sans Serif 8.25",
          Font{"MS Sans Serif", 8.25f});
    Font narrow{"Arial Narrow", 12.0f};
    narrow.bold = true;
    label(*form, "Label2", {240, 1980, 3600, 360, ""}, "Arial Narrow 12 bold", narrow);

    const PictureRef picture = swatch();
    Element& image = form->add_element(ElementKind::Image, "Image1", {3480, 240, 0, 0, ""});
    image.set_picture(picture);
    Element& stretched =
        form->add_element(ElementKind::Image, "Image2", {4320, 240, 1920, 960, ""});
    stretched.set_stretch(true);
    stretched.set_picture(picture);

    Element& shape = form->add_element(ElementKind::Shape, "Shape1", {3480, 1620, 2760, 720, ""});
    shape.set_border_color(rgb(0, 0, 160));

    // The progress bars show the road from the registry to pixels: one with the plain value, one
    // with the percentage. A class that cannot be created fails the gallery (error 429), which
    // is not shown without them.
    label(*form, "Label4", {240, 2580, 3945, 240, ""}, "Progreso: the plain value",
          Font{"MS Sans Serif", 8.25f});
    Element& plain =
        form->add_control("Faldren.Progreso", "Progreso1", {240, 2820, 3945, 390, ""});
    plain.let("Value", Variant(std::int16_t(37)));
    label(*form, "Label5", {240, 3300, 3945, 240, ""}, "Progreso: the percentage of Max 250",
          Font{"MS Sans Serif", 8.25f});
    Element& percent =
        form->add_control("Faldren.Progreso", "Progreso2", {240, 3540, 3945, 390, ""});
    percent.let("MostrarPorcentaje", Variant(true));
    percent.let("Max", Variant(std::int16_t(250)));
    percent.let("Value", Variant(std::int16_t(180)));
    return form;
}

// In a window the bars run: a host's loop sets the value as its work goes on, and each change
// repaints through the control's own yield.
void animate(HostForm& form, QObject& owner) {
    Element* plain = form.control("Progreso1");
    Element* percent = form.control("Progreso2");
    if (!plain || !percent) return;
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, [plain, percent] {
        const std::int32_t p = plain->get("Value").to_long();
        plain->let("Value", Variant(std::int32_t(p >= 100 ? 0 : p + 1)));
        const std::int32_t q = percent->get("Value").to_long();
        percent->let("Value", Variant(std::int32_t(q >= 250 ? 0 : q + 2)));
    });
    timer->start(40);
}

}  // namespace

int run_gallery(bool show_window, const std::string& png_path) {
    qt::QtServices qt_services;
    ScopedServices installed(qt_services);
    const auto form = gallery_form();
    if (!show_window) {
        qt::save_png(qt::render_form(*form), png_path);
        std::printf("lustrin gallery: wrote %s\n", png_path.c_str());
        return 0;
    }
    int status = 0;
    {
        qt::FormWindow window(form);
        animate(*form, window);
        window.show();
        status = QApplication::exec();
    }
    form->unload();
    return status;
}

}  // namespace lustrin
