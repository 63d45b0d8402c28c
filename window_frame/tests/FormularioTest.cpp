#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosting/Element.h"
#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/PictureClip.h"
#include "hosting/Services.h"
#include "hosting/UserControl.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"
#include "window_frame/formulario.h"

namespace lustrin {
namespace {

using test::error_number_of;

constexpr const char* Caption = "Zandor Fellamir - Vantanitas Glaucia";

// A frame created through the registry and placed on a form as a host places it: Initialize,
// the placed size with the first Resize, then Show.
struct PlacedFrame {
    explicit PlacedFrame(float width = 6000, float height = 4500)
        : extender(form->add_control("VentanasGlaucia.formulario", "marco",
                                     {0, 0, width, height, ""})) {}
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Principal");
    Element& extender;
    Object& frame = *extender.object();
    UserControl& control = dynamic_cast<UserControl&>(frame);

    Element& element(std::string_view display_name) {
        Element* e = control.surface().find_path(display_name);
        if (!e) throw std::runtime_error("no element " + std::string(display_name));
        return *e;
    }
    PictureClip& strip(std::string_view display_name) {
        return dynamic_cast<PictureClip&>(*element(display_name).object());
    }
    void resize(float width, float height) { extender.move(0, 0, width, height); }
};

class FormularioTest : public ::testing::Test, public test::WithFakeServices {};

// The pixels of a picture, for comparing two pictures that are not the same object.
std::vector<std::uint32_t> pixels(const PictureRef& p) {
    return p ? p->pixels() : std::vector<std::uint32_t>{};
}

TEST_F(FormularioTest, TypeInfoListsEveryMemberInSlotOrderWithItsTypeAndTheTenEvents) {
    PlacedFrame f;
    const TypeInfo& info = f.frame.type_info();
    EXPECT_EQ(info.name(), "_formulario");
    EXPECT_EQ(info.event_interface(), "__formulario");
    struct Member {
        const char* name;
        MemberKind kind;
        VarType type;
        bool get, let;
    };
    using K = MemberKind;
    using T = VarType;
    const std::vector<Member> expected = {
        {"PadreHwnd", K::Field, T::Long, true, true},
        {"PadreHdc", K::Field, T::Long, true, true},
        {"Ancho2", K::Field, T::Long, true, true},
        {"SevelaPeliRemote", K::Field, T::Boolean, true, true},
        {"Movie", K::Property, T::String, true, true},
        {"Peliremote", K::Property, T::String, true, true},
        {"Pelilocal", K::Property, T::String, true, true},
        {"VerPeliRemote", K::Method, T::Empty, true, false},
        {"VerPeli", K::Property, T::Boolean, true, true},
        {"Titulo", K::Property, T::String, true, true},
        {"Dibujoactivo", K::Property, T::String, false, true},
        {"alto2", K::Property, T::Long, false, true},
        {"DibujoNoActivo", K::Property, T::String, false, true},
        {"MueveFormulario", K::Method, T::Empty, true, false},
        {"Refresh", K::Method, T::Empty, true, false},
        {"Activa", K::Method, T::Empty, true, false},
        {"Picture", K::Property, T::String, false, true},
        {"PonerAltura2", K::Method, T::Empty, true, false},
        {"PonerAltura1", K::Method, T::Empty, true, false},
        {"UserControl_Resize", K::Method, T::Empty, true, false},
        {"BotonCerrar", K::Property, T::Boolean, true, true},
        {"Rewind", K::Method, T::Empty, true, false},
        {"Looping", K::Property, T::Boolean, true, true},
        {"BasedatosVisible", K::Property, T::Boolean, true, true},
        {"ColordeFondo", K::Property, T::Long, false, true},
    };
    ASSERT_EQ(info.members().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const MemberInfo& m = info.members()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(m.name, expected[i].name);
        EXPECT_EQ(m.dispid, DispId(i + 1));
        EXPECT_EQ(m.kind, expected[i].kind);
        EXPECT_EQ(m.type, expected[i].type);
        EXPECT_EQ(m.can_get, expected[i].get);
        EXPECT_EQ(m.can_let, expected[i].let);
    }
    const auto params = [&](const char* name) {
        std::vector<std::pair<VarType, bool>> out;
        for (const ParamInfo& p : info.find(name)->params) out.push_back({p.type, p.by_ref});
        return out;
    };
    EXPECT_EQ(params("MueveFormulario"), (std::vector<std::pair<VarType, bool>>{{T::Long, false}}));
    EXPECT_EQ(params("Activa"), (std::vector<std::pair<VarType, bool>>{{T::Boolean, false}}));
    EXPECT_EQ(params("Rewind"), (std::vector<std::pair<VarType, bool>>{{T::Boolean, false}}));

    const std::vector<std::string> events = {"Click",
                                             "MouseDown",
                                             "MouseUp",
                                             "MouseMove",
                                             "QuieroMoverFormulario",
                                             "QuieroCambiarteTamano",
                                             "BotonCerrarclick",
                                             "Tamano",
                                             "Minimizate",
                                             "NoseVelaPeliRemote"};
    ASSERT_EQ(info.events().size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(info.events()[i].name, events[i]);
        EXPECT_EQ(info.events()[i].dispid, DispId(i + 1));
    }
    ASSERT_EQ(info.find_event("QuieroCambiarteTamano")->params.size(), 2u);
    EXPECT_EQ(info.find_event("QuieroCambiarteTamano")->params[0].name, "alto");
    ASSERT_EQ(info.find_event("Tamano")->params.size(), 1u);
    EXPECT_EQ(info.find_event("Tamano")->params[0].type, VarType::Boolean);
    EXPECT_TRUE(info.find_event("Tamano")->params[0].by_ref);
    EXPECT_EQ(info.find_event("NoseVelaPeliRemote")->params[0].type, VarType::String);
}

TEST_F(FormularioTest, LayoutHoldsEveryElementStackedAsDesigned) {
    PlacedFrame f;
    const Element& surface = f.control.surface();
    EXPECT_EQ(surface.back_color(), 0x00E0E0E0);
    EXPECT_EQ(surface.fore_color(), std::int32_t(0x8000000Eu));
    EXPECT_TRUE(surface.auto_redraw());
    EXPECT_TRUE(surface.key_preview());
    // Windowed first: the panel, then the strips, which never show; then the light elements.
    EXPECT_EQ(surface.stack(),
              (std::vector<std::string>{
                  "peli", "recorte", "RecorteActivo", "RecorteNoActivo", "Botones", "Opciones(0)",
                  "Opciones(1)",
                  // Cerrar was raised to the top at start-up and at Show.
                  "Cerrar", "Basedatos(3)", "Basedatos(2)", "Basedatos(1)", "Basedatos(0)",
                  "Label1(0)", "Label1(2)", "Label1(1)", "Esquina4", "Esquina2", "Finalmenu",
                  "Esquina1", "InicioBarra", "derecha", "Esquina3", "Tamano", "Grande", "Pequeno",
                  "TamanoFantasma", "Pequenoon", "GrandeOn", "Superior", "Inferior", "izquierda"}));
    for (const char* strip :
         {"recorte", "RecorteActivo", "RecorteNoActivo", "Botones", "Opciones(0)", "Opciones(1)"}) {
        EXPECT_FALSE(f.element(strip).visible()) << strip;
        EXPECT_EQ(f.element(strip).progid(), "PicClip.PictureClip") << strip;
    }
    struct Size {
        const char* strip;
        int w, h;
    };
    for (const Size& s :
         {Size{"recorte", 30, 50}, Size{"RecorteActivo", 30, 50}, Size{"RecorteNoActivo", 30, 50},
          Size{"Botones", 57, 23}, Size{"Opciones(0)", 92, 43}, Size{"Opciones(1)", 92, 43}}) {
        const PictureRef& p = f.strip(s.strip).picture();
        ASSERT_TRUE(p) << s.strip;
        EXPECT_EQ(p->px_width(), s.w) << s.strip;
        EXPECT_EQ(p->px_height(), s.h) << s.strip;
    }
    for (const char* holder : {"Grande", "Pequeno", "TamanoFantasma", "Pequenoon", "GrandeOn"}) {
        Element& e = f.element(holder);
        EXPECT_FALSE(e.visible()) << holder;
        ASSERT_TRUE(e.picture()) << holder;
        EXPECT_EQ(e.picture()->px_width(), 13) << holder;
        EXPECT_EQ(e.picture()->px_height(), 10) << holder;
        EXPECT_EQ(e.width(), 195) << holder;
    }
    const char* tips[] = {"Añade un nuevo registro", "Guarda el Registro activo",
                          "Permite modificar el registro activo", "Elimina el registro activo"};
    for (int i = 0; i < 4; ++i) {
        Element& b = f.element("Basedatos(" + std::to_string(i) + ")");
        EXPECT_EQ(b.tooltip(), tips[i]);
        EXPECT_EQ(b.top(), 60);
        EXPECT_EQ(b.left(), 195 + 375 * i);
    }
    const std::int32_t label_colours[] = {0x00FFFFFF, 0x00404040, 0x00404040};
    const float label_places[][3] = {{360, 105, 255}, {345, 90, 375}, {375, 120, 255}};
    for (int i = 0; i < 3; ++i) {
        Element& l = f.element("Label1(" + std::to_string(i) + ")");
        EXPECT_EQ(l.fore_color(), label_colours[i]);
        EXPECT_EQ(l.left(), label_places[i][0]);
        EXPECT_EQ(l.top(), label_places[i][1]);
        EXPECT_EQ(l.height(), label_places[i][2]);
        EXPECT_TRUE(l.transparent());
        EXPECT_EQ(l.alignment(), 0);
        EXPECT_EQ(l.font(), (Font{"MS Sans Serif", 9.75f, true, false, false}));
    }
    Element& peli = f.element("peli");
    EXPECT_EQ(peli.back_color(), std::int32_t(0x80000004u));
    EXPECT_EQ(peli.fore_color(), std::int32_t(0x80000008u));
    EXPECT_EQ(peli.border_style(), 0);
    EXPECT_EQ(peli.left(), 150);
    EXPECT_EQ(peli.top(), 465);
    EXPECT_EQ(peli.scale_mode(), ScaleMode::Twips);
    EXPECT_FALSE(f.element("InicioBarra").picture());
    EXPECT_FALSE(f.element("Finalmenu").picture());
}

// Start-up runs at the designed size, 9390 x 5340, before the host gives the placed size: the
// labels take 9390 - 150 and keep it, whatever size the frame is placed at or grows to.
TEST_F(FormularioTest, StartUpRunsAtTheDesignedSizeAndSetsTheLabelsOnce) {
    PlacedFrame f(6000, 4500);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.element("Label1(" + std::to_string(i) + ")").width(), 9240) << i;
    f.resize(12000, 6000);
    EXPECT_EQ(f.element("Label1(0)").width(), 9240);
    // The title is empty until it is written; the toggle is off.
    EXPECT_EQ(f.element("Label1(0)").caption(), "");
    EXPECT_EQ(f.element("Tamano").picture(), f.element("TamanoFantasma").picture());
    EXPECT_FALSE(f.element("Tamano").enabled());
    EXPECT_EQ(f.frame.get("Ancho2").to_long(), 0);
    EXPECT_TRUE(fake.message_boxes.empty());
}

// What the layout pass places, read after each step.
struct Placed {
    float superior_w, derecha_l, cerrar_l, tamano_l, tamano_t, esquina4_l, esquina4_t, esquina2_l,
        finalmenu_l, esquina3_t, inferior_w, inferior_t, izquierda_h, peli_w, peli_h;
    friend bool operator==(const Placed&, const Placed&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Placed& p) {
        return out << "{Superior.W " << p.superior_w << ", derecha.L " << p.derecha_l
                   << ", Cerrar.L " << p.cerrar_l << ", Tamano " << p.tamano_l << "/" << p.tamano_t
                   << ", Esquina4 " << p.esquina4_l << "/" << p.esquina4_t << ", Esquina2.L "
                   << p.esquina2_l << ", Finalmenu.L " << p.finalmenu_l << ", Esquina3.T "
                   << p.esquina3_t << ", Inferior " << p.inferior_w << "/" << p.inferior_t
                   << ", izquierda.H " << p.izquierda_h << ", peli " << p.peli_w << " x "
                   << p.peli_h << "}";
    }
};
Placed placed(PlacedFrame& f) {
    auto e = [&](const char* n) -> Element& { return f.element(n); };
    return {e("Superior").width(),   e("derecha").left(),   e("Cerrar").left(),
            e("Tamano").left(),      e("Tamano").top(),     e("Esquina4").left(),
            e("Esquina4").top(),     e("Esquina2").left(),  e("Finalmenu").left(),
            e("Esquina3").top(),     e("Inferior").width(), e("Inferior").top(),
            e("izquierda").height(), e("peli").width(),     e("peli").height()};
}

// W x H with the close button at its state size of 285 x 345, 15 twips a pixel.
Placed worked(float w, float h) {
    return {w - 135, w - 158, w - 475, w - 345, h - 150, w - 160, h - 165, w - 175,
            w - 650, h - 165, w,       h - 165, h,       w - 310, h - 630};
}

TEST_F(FormularioTest, LayoutPassPlacesThePiecesByTheWorkedValues) {
    PlacedFrame f(9390, 5340);
    // Show gave the close button its state size without moving it.
    EXPECT_EQ(f.element("Cerrar").width(), 285);
    EXPECT_EQ(f.element("Cerrar").height(), 345);
    f.resize(6000, 4500);
    const Placed at_6000 = {5865, 5842, 5525, 5655, 4350, 5840, 4335, 5825,
                            5350, 4335, 6000, 4335, 4500, 5690, 3870};
    EXPECT_EQ(placed(f), at_6000);
    EXPECT_EQ(placed(f), worked(6000, 4500));
    for (const auto& [w, h] : std::vector<std::pair<float, float>>{{800, 700}, {15000, 11000}}) {
        f.resize(w, h);
        EXPECT_EQ(placed(f), worked(w, h)) << w << " x " << h;
    }
    // Neither the title-bar tops nor the labels and record buttons follow the size.
    EXPECT_EQ(f.element("Esquina2").top(), 0);
    EXPECT_EQ(f.element("Cerrar").top(), 75);
    EXPECT_EQ(f.element("Superior").height(), 465);
    EXPECT_EQ(f.element("Basedatos(0)").left(), 195);
}

// The first pass after start-up lays out both halves, with the close button still at its
// designed 255 twips: Cerrar at W - 445, Finalmenu at W - 590.
TEST_F(FormularioTest, FirstPassLaysOutEverythingWithTheDesignedCloseButton) {
    PlacedFrame f(6000, 4500);
    Placed expected = worked(6000, 4500);
    expected.cerrar_l = 6000 - 445;
    expected.finalmenu_l = 6000 - 590;
    EXPECT_EQ(placed(f), expected);
}

// A pass at the remembered size moves nothing but the panel.
TEST_F(FormularioTest, PassAtTheSameSizeResizesOnlyThePanel) {
    PlacedFrame f(6000, 4500);
    f.element("derecha").set_left(100);
    f.element("Esquina3").set_top(100);
    f.element("peli").set_width(50);
    f.frame.call("UserControl_Resize");
    EXPECT_EQ(f.element("derecha").left(), 100);
    EXPECT_EQ(f.element("Esquina3").top(), 100);
    EXPECT_EQ(f.element("peli").width(), 5690);
}

// Below 310 twips wide (or 630 high) the panel's size is negative, which the host refuses: the
// pass ends silently after the steps of the size that changed, which stand for the size that
// failed. The pass forgets the remembered size, so the next one lays out everything again, also
// at the size remembered before the failure.
TEST_F(FormularioTest, PassThatFailsOnThePanelLaysOutEverythingAtTheNextSize) {
    PlacedFrame f(6000, 4500);
    f.resize(200, 4500);
    EXPECT_EQ(f.element("Superior").width(), 65);
    EXPECT_EQ(f.element("Cerrar").left(), -275);
    EXPECT_EQ(f.element("derecha").left(), 42);
    EXPECT_EQ(f.element("peli").height(), 3870);
    EXPECT_EQ(f.element("peli").width(), 5690) << "the pass ended at the panel's width";
    f.resize(6000, 4500);
    EXPECT_EQ(placed(f), worked(6000, 4500));

    f.resize(6000, 500);
    EXPECT_EQ(f.element("Esquina3").top(), 335);
    EXPECT_EQ(f.element("peli").height(), 3870);
    f.resize(6000, 4500);
    EXPECT_EQ(placed(f), worked(6000, 4500));
    EXPECT_TRUE(fake.message_boxes.empty());
}

// At 12 twips a pixel the pieces that take their cell's size shrink with it, and the pass
// uses the sizes they have.
TEST_F(FormularioTest, OtherTwipsPerPixelScaleTheCutPieces) {
    fake.tpp_x = 12;
    fake.tpp_y = 12;
    PlacedFrame f(6000, 4500);
    EXPECT_EQ(f.element("Esquina3").width(), 120);
    EXPECT_EQ(f.element("Esquina3").height(), 132);
    EXPECT_EQ(f.element("Basedatos(0)").width(), 276);
    EXPECT_EQ(f.element("Cerrar").width(), 228);
    EXPECT_EQ(f.element("Cerrar").height(), 276);
    f.resize(7000, 5000);
    EXPECT_EQ(f.element("Esquina4").left(), 7000 - 120 - 10);
    EXPECT_EQ(f.element("Esquina4").top(), 5000 - 132);
    EXPECT_EQ(f.element("Cerrar").left(), 7000 - 165 - 228 - 25);
    EXPECT_EQ(f.element("Tamano").left(), 7000 - 120 - 156);
    EXPECT_EQ(f.element("peli").height(), 5000 - 465 - 165) << "Inferior stretches: it keeps 165";
}

// Each piece shows the pixels of its cell of the strip in use.
TEST_F(FormularioTest, EachPieceReceivesItsCellOfTheStrip) {
    PlacedFrame f;
    struct Cell {
        const char* element;
        const char* strip;
        int x, y, w, h;
    };
    const Cell cells[] = {
        {"Esquina1", "recorte", 0, 0, 10, 21},
        {"Superior", "recorte", 10, 0, 9, 21},
        {"Esquina2", "recorte", 19, 0, 11, 21},
        {"izquierda", "recorte", 0, 23, 10, 15},
        {"derecha", "recorte", 20, 21, 10, 18},
        {"Esquina3", "recorte", 0, 39, 10, 11},
        {"Inferior", "recorte", 10, 39, 9, 11},
        {"Esquina4", "recorte", 20, 39, 10, 11},
        {"Basedatos(0)", "Opciones(0)", 0, 0, 23, 22},
        {"Basedatos(1)", "Opciones(0)", 23, 0, 23, 22},
        {"Basedatos(2)", "Opciones(0)", 46, 0, 23, 22},
        {"Basedatos(3)", "Opciones(0)", 69, 0, 23, 22},
        {"Cerrar", "Botones", 19, 0, 19, 23},  // the resting state after Show
    };
    for (const Cell& c : cells) {
        const PictureRef& source = f.strip(c.strip).picture();
        EXPECT_EQ(pixels(f.element(c.element).picture()), pixels(source->cut(c.x, c.y, c.w, c.h)))
            << c.element;
    }
    // The active strip is in use: recorte starts with the active bitmap.
    EXPECT_EQ(pixels(f.strip("recorte").picture()), pixels(f.strip("RecorteActivo").picture()));
    EXPECT_NE(pixels(f.strip("recorte").picture()), pixels(f.strip("RecorteNoActivo").picture()));
    // Stretched pieces keep their boxes; the corners below take the cell's size.
    EXPECT_EQ(f.element("Esquina1").width(), 150);
    EXPECT_EQ(f.element("Esquina1").height(), 465);
    EXPECT_EQ(f.element("Esquina4").width(), 150);
    EXPECT_EQ(f.element("Esquina4").height(), 165);
    EXPECT_EQ(f.element("Basedatos(2)").width(), 345);
    EXPECT_EQ(f.element("Basedatos(2)").height(), 330);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(f.element("Basedatos(" + std::to_string(i) + ")").visible()) << i;
}

TEST_F(FormularioTest, RefreshCutsAgainAndHidesTheRecordButtons) {
    PlacedFrame f;
    f.frame.let("BasedatosVisible", true);
    EXPECT_TRUE(f.element("Basedatos(3)").visible());
    // Another bitmap in the strip in use: Refresh cuts the pieces from it.
    f.strip("recorte").set_picture(f.strip("RecorteNoActivo").picture());
    f.frame.call("Refresh");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(f.element("Basedatos(" + std::to_string(i) + ")").visible()) << i;
    EXPECT_EQ(f.frame.get("BasedatosVisible").to_boolean(), True);
    EXPECT_EQ(pixels(f.element("Superior").picture()),
              pixels(f.strip("RecorteNoActivo").picture()->cut(10, 0, 9, 21)));
    EXPECT_TRUE(fake.message_boxes.empty());
}

// A strip without a picture: the cutting stops at the first piece from it, with the message;
// what was cut before keeps its new picture, what comes after keeps its old one.
TEST_F(FormularioTest, PonergraficosShowsItsMessageWhenAStripHasNoPicture) {
    PlacedFrame f;
    f.frame.let("BasedatosVisible", true);
    const PictureRef button_before = f.element("Basedatos(0)").picture();
    f.strip("recorte").set_picture(f.strip("RecorteNoActivo").picture());
    f.strip("Opciones(0)").set_picture(nullptr);
    f.frame.call("Refresh");
    ASSERT_EQ(fake.message_boxes.size(), 1u);
    EXPECT_EQ(fake.message_boxes[0].text,
              "Error al Dibujar ventana BarraLustrin, Procedimiento Private Ponergraficos: "
              "Invalid property value: the picture strip has no picture");
    EXPECT_EQ(fake.message_boxes[0].icon, MsgBoxIcon::Critical);
    EXPECT_EQ(fake.message_boxes[0].title, Caption);
    EXPECT_EQ(pixels(f.element("Esquina4").picture()),
              pixels(f.strip("RecorteNoActivo").picture()->cut(20, 39, 10, 11)));
    EXPECT_EQ(f.element("Basedatos(0)").picture(), button_before);
    EXPECT_TRUE(f.element("Basedatos(0)").visible());
}

// The panel's colour: 0xRRGGBB read into the host's 0x00BBGGRR, red saturating at 255 past
// 0xFFFFFF, and nothing at all for a negative value.
std::int32_t by_the_loops(std::int32_t v) {
    int r = 0, g = 0;
    while (v >= 65536) {
        v -= 65536;
        if (r < 255) ++r;
    }
    while (v >= 256) {
        v -= 256;
        if (g < 255) ++g;
    }
    if (v < 0) return -1;
    return r + 256 * g + 65536 * v;
}

TEST_F(FormularioTest, ColordeFondoReadsRRGGBBAndSaturatesRed) {
    PlacedFrame f;
    Element& peli = f.element("peli");
    struct Row {
        std::int32_t value, host;
    };
    const Row rows[] = {
        {0x0000FF, 0xFF0000},          {0xFF0000, 0x0000FF},   {0x123456, 0x563412},
        {0x000000, 0x000000},          {0xFFFFFF, 0xFFFFFF},   {0x01FFFFFF, 0xFFFFFF},
        {0x01000000, 0x0000FF},        {0x0100FF00, 0x00FFFF}, {0x7FFFFFFF, 0xFFFFFF},
        {0x00FFFF00 + 0xFF, 0xFFFFFF}, {0x00010203, 0x030201},
    };
    for (const Row& r : rows) {
        f.frame.let("ColordeFondo", r.value);
        EXPECT_EQ(peli.back_color(), r.host) << std::hex << r.value;
        EXPECT_EQ(formulario::host_colour_of_rrggbb(r.value), by_the_loops(r.value))
            << std::hex << r.value;
    }
    for (const std::int32_t negative : {-1, INT32_MIN, -65536}) {
        f.frame.let("ColordeFondo", 0x123456);
        f.frame.let("ColordeFondo", negative);
        EXPECT_EQ(peli.back_color(), 0x563412) << negative;
        EXPECT_EQ(formulario::host_colour_of_rrggbb(negative), by_the_loops(negative));
    }
    // The closed form against the loops across the range, in steps that hit every byte value.
    for (std::int64_t v = 0; v <= INT32_MAX; v += 65537 * 13 + 7)
        ASSERT_EQ(formulario::host_colour_of_rrggbb(std::int32_t(v)), by_the_loops(std::int32_t(v)))
            << v;
    EXPECT_TRUE(fake.message_boxes.empty());
    EXPECT_EQ(error_number_of([&] { f.frame.get("ColordeFondo"); }), 394);
}

TEST_F(FormularioTest, MovieMembersStoreTheirSourcesAndIgnoreTheRest) {
    PlacedFrame f;
    Object& frame = f.frame;
    EXPECT_EQ(frame.get("VerPeli").to_boolean(), False) << "false at start";
    EXPECT_TRUE(f.element("peli").visible()) << "although the panel shows";
    frame.let("VerPeli", false);
    EXPECT_FALSE(f.element("peli").visible());
    frame.let("VerPeli", true);
    EXPECT_EQ(frame.get("VerPeli").to_boolean(), True);
    EXPECT_TRUE(f.element("peli").visible());

    frame.let("Movie", "x");
    EXPECT_EQ(frame.get("Movie").to_string(), "");
    frame.let("Looping", true);
    EXPECT_EQ(frame.get("Looping").to_boolean(), False);
    std::vector<Variant> play{Variant(true)};
    frame.call("Rewind", play);
    frame.let("Peliremote", "rtsp://a");
    frame.let("Pelilocal", "b.avi");
    EXPECT_EQ(frame.get("Peliremote").to_string(), "rtsp://a");
    EXPECT_EQ(frame.get("Pelilocal").to_string(), "b.avi");

    int events = 0;
    frame.connect([&](Object&, const EventInfo&, std::span<Variant>) { ++events; });
    EXPECT_EQ(frame.get("SevelaPeliRemote").to_boolean(), False);
    const float panel_width = f.element("peli").width();
    frame.call("VerPeliRemote");
    EXPECT_EQ(frame.get("SevelaPeliRemote").to_boolean(), True);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(f.element("peli").visible());
    EXPECT_EQ(f.element("peli").width(), panel_width);
    EXPECT_EQ(frame.get("Movie").to_string(), "");
    frame.let("SevelaPeliRemote", false);
    EXPECT_EQ(frame.get("SevelaPeliRemote").to_boolean(), False);
}

// Counts the change notices that reach the form's observer, by element.
struct NoticeCounter : ElementObserver {
    std::map<std::string, int> by_element;
    int total = 0;
    void element_changed(Element& e, bool) override {
        ++by_element[e.display_name()];
        ++total;
    }
};

// A pass at a new size moves a dozen pieces; the form hears the control's surface once, not
// each piece.
TEST_F(FormularioTest, LayoutPassAtANewSizeIsOneRepaintNotTwelve) {
    PlacedFrame f;
    NoticeCounter counter;
    f.form->client().set_observer(&counter);
    f.frame.call("UserControl_Resize");  // the remembered size: the panel keeps its size
    EXPECT_EQ(counter.total, 0);
    counter = {};
    f.resize(7000, 5000);
    // The extender and the surface each before and after their move, then the pass's one notice.
    EXPECT_EQ(counter.by_element, (std::map<std::string, int>{{"marco", 2}, {"UserControl", 3}}));
    f.form->client().set_observer(nullptr);
    // The pieces did move.
    EXPECT_EQ(f.element("derecha").left(), 7000 - 158);
}

// Key preview: a key on any element of the frame reaches the frame's own handlers first.
TEST_F(FormularioTest, EveryKeyNoticeBeepsOnceAlsoFromAnElement) {
    PlacedFrame f;
    std::vector<Variant> key{std::int16_t(65), std::int16_t(0)};
    f.control.deliver("KeyDown", key);
    std::vector<Variant> ascii{std::int16_t(97)};
    f.control.deliver("KeyPress", ascii);
    f.control.deliver("KeyUp", key);
    EXPECT_EQ(fake.beeps, 3);
    Element& peli = f.element("peli");
    peli.event_sink()->element_event(peli, "KeyDown", key);
    EXPECT_EQ(fake.beeps, 4);
    EXPECT_EQ(key[0].to_integer(), 65) << "the frame does not swallow the key";
}

}  // namespace
}  // namespace lustrin
