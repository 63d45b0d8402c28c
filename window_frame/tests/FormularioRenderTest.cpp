#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "hosting/HostForm.h"
#include "hosting/Services.h"
#include "hosting/qt/Render.h"
#include "testing/FakeServices.h"
#include "testing/Screenshot.h"

namespace lustrin {
namespace {

struct Shot {
    const char* name;
    float width, height;
    const char* title;
    bool record_buttons;
    // What else the host does before the screenshot.
    void (*setup)(Object& frame) = nullptr;
};
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

class FormularioRender : public ::testing::TestWithParam<Shot>, public test::WithFakeServices {
protected:
    void SetUp() override { test::ensure_qt_application(); }
};

// The frame on a borderless form of its own size, as a host shows it after setting the title.
TEST_P(FormularioRender, MatchesItsReference) {
    const auto refs = test::reference_folder("window_frame/tests/ref");
    if (refs.empty())
        GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set, so the references are not found";
    const Shot& shot = GetParam();
    auto form = std::make_shared<HostForm>("Principal");
    form->set_borderless(true);
    Element& extender = form->add_control("VentanasGlaucia.formulario", "marco",
                                          {0, 0, shot.width, shot.height, ""});
    Object& frame = *extender.object();
    frame.let("Titulo", shot.title);
    if (shot.setup) shot.setup(frame);
    if (shot.record_buttons) frame.let("BasedatosVisible", true);
    // Show sized the form to the frame.
    EXPECT_EQ(form->width(), shot.width);
    EXPECT_EQ(form->height(), shot.height);
    const QImage actual = qt::render_form(*form);
    ASSERT_EQ(actual.size(), QSize(int(shot.width / 15), int(shot.height / 15)));
    test::expect_matches_reference(actual, refs, shot.name);
    EXPECT_TRUE(fake.message_boxes.empty());
}

void inactive(Object& frame) {
    std::vector<Variant> off{Variant(false)};
    frame.call("Activa", off);
}

void chosen_close_button(Object& frame) {
    frame.let("BotonCerrar", true);
}

// A green active look made from the built-in strip (red and green swapped) and a background
// picture where the inner panel is hidden, both loaded from files.
void skins_from_files(Object& frame) {
    const QImage active(QString::fromStdString(
        test::reference_folder("window_frame/skin/frame_active.png").string()));
    ASSERT_FALSE(active.isNull());
    QImage green = active.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < green.height(); ++y)
        for (int x = 0; x < green.width(); ++x) {
            const QRgb p = green.pixel(x, y);
            green.setPixel(x, y, qRgba(qGreen(p), qRed(p), qBlue(p), qAlpha(p)));
        }
    // The background is drawn once from the frame's top-left corner: as large as the frame.
    QImage background(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            background.setPixel(
                x, y, (x + y) % 24 < 12 ? qRgb(0xFF, 0xFF, 0xFF) : qRgb(0xDA, 0xEC, 0xFF - y / 6));
    const std::string dir = ::testing::TempDir();
    qt::save_png(green, dir + "/glaucia_green_strip.png");
    qt::save_png(background, dir + "/glaucia_background.png");
    frame.let("Dibujoactivo", dir + "/glaucia_green_strip.png");
    frame.let("VerPeli", false);
    frame.let("Picture", dir + "/glaucia_background.png");
}

INSTANTIATE_TEST_SUITE_P(
    Formulario, FormularioRender,
    ::testing::Values(
        Shot{"formulario_default", 9390, 5340, "Ventanitas Glaucia", false},
        Shot{"formulario_6000x4500", 6000, 4500, "Registro de clientes", true},
        Shot{"formulario_inactive", 6000, 4500, "Registro de clientes", false, inactive},
        Shot{"formulario_chosen_close", 6000, 3000, "Botón elegido", true, chosen_close_button},
        Shot{"formulario_long_title", 6000, 3000,
             "Un título tan largo que pasa por debajo del botón de cerrar y sigue", false},
        Shot{"formulario_skins_from_files", 6000, 4500, "Pieles de archivos", false,
             skins_from_files}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lustrin
