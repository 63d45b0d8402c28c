#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "hosting/HostForm.h"
#include "hosting/Services.h"
#include "hosting/qt/Render.h"
#include "hosting/tests/FakeServices.h"
#include "hosting/tests/Screenshot.h"

namespace lustrin {
namespace {

struct Shot {
    const char* name;
    float width, height;
    const char* title;
    bool record_buttons;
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
    if (shot.record_buttons) frame.let("BasedatosVisible", true);
    // Show sized the form to the frame.
    EXPECT_EQ(form->width(), shot.width);
    EXPECT_EQ(form->height(), shot.height);
    const QImage actual = qt::render_form(*form);
    ASSERT_EQ(actual.size(), QSize(int(shot.width / 15), int(shot.height / 15)));
    test::expect_matches_reference(actual, refs, shot.name);
    EXPECT_TRUE(fake.message_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formulario, FormularioRender,
    ::testing::Values(Shot{"formulario_default", 9390, 5340, "Ventanitas Glaucia", false},
                      Shot{"formulario_6000x4500", 6000, 4500, "Registro de clientes", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lustrin
