#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Registry.h"
#include "hosting/Resources.h"
#include "hosting/Services.h"
#include "hosting/UserControl.h"
#include "tab_header/PestanasLustrin.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;
using test::error_number_of;

// A Pestana created through the registry and placed on a form as the tab container places its
// first header, 1395 x 270 twips: Initialize, Resize and Show have been sent.
struct PlacedHeader {
    // The members initialise in declaration order and each needs the one before it: the form owns
    // the placed control, the extender leads to its object, and the object is cast to its control
    // side. Reordering them would read a reference before it is bound.
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Form1");
    Element& extender =
        form->add_control("PestanasLustrin.Pestana", "Pestana1", {15, 0, 1395, 270, ""});
    Object& header = *extender.object();
    // The cast is to a reference, so an object that is no UserControl throws std::bad_cast here
    // and the test fails at construction.
    UserControl& control = dynamic_cast<UserControl&>(header);

    // Throws for an unknown name instead of returning null, so callers can chain straight onto the
    // result.
    Element& element(std::string_view name) {
        Element* e = control.surface().find_path(name);
        if (!e) throw std::runtime_error("no element " + std::string(name));
        return *e;
    }
    std::vector<std::string> events;  // TeclaPulsada as heard, with its argument
    // The handler captures this, so the struct must stay at its address while the connection
    // lives. It records the argument first and then overwrites it, which lets a test check that
    // the header ignores what a handler writes back.
    void listen() {
        header.connect([this](Object&, const EventInfo& event, std::span<Variant> args) {
            events.push_back(event.name + " " + args[0].to_string());
            args[0] = Variant("changed by the handler");
        });
    }
};

// Where the caption and the layout put the pieces, in twips.
struct Geometry {
    // The widths follow from each other. With "Hola" the caption is 4 x 90 = 360, the control is
    // 360 + 270 = 630, v is 630 - 120 = 510 and the frames are 510 + 250 = 760.
    float caption_width;  // Caption
    float control_width;  // the control's own, and its extender's on the form
    float centre_width;   // Centro and CentroOff: v
    float right_left;     // Derecha and Derechaoff: v
    float frame_width;    // FrameActiva and FrameOff: v + 250
    // Exact comparison of floats is sound here because the expected values are small whole numbers
    // of twips, which a float holds without rounding.
    friend bool operator==(const Geometry&, const Geometry&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Geometry& g) {
        return out << "{caption " << g.caption_width << ", control " << g.control_width
                   << ", centres " << g.centre_width << ", right pieces at " << g.right_left
                   << ", frames " << g.frame_width << "}";
    }
};

class PestanaTest : public ::testing::Test {
protected:
    test::FakeServices services;
    ScopedServices installed{services};
    PlacedHeader placed;
    Object& header = placed.header;

    // Each pair of elements that the layout keeps alike must agree; the geometry is read once.
    Geometry geometry() {
        // Takes the getter as a member pointer, so one helper serves widths and left edges. A
        // disagreement is reported without stopping, and the first element's value is returned, so
        // the caller still gets a full Geometry.
        auto same = [&](const char* a, const char* b, float (Element::*get)() const) {
            EXPECT_EQ((placed.element(a).*get)(), (placed.element(b).*get)()) << a << " and " << b;
            return (placed.element(a).*get)();
        };
        // The extender on the form and the control itself each report a width; a resize from
        // either side has to show in both.
        EXPECT_EQ(placed.extender.width(), placed.control.width_twips());
        return {placed.element("Caption").width(), placed.control.width_twips(),
                same("Centro", "CentroOff", &Element::width),
                same("Derecha", "Derechaoff", &Element::left),
                same("FrameActiva", "FrameOff", &Element::width)};
    }

    // Runs after each test built on this fixture, the icon tests included, so none of the keys,
    // captions or failed icon loads they try may beep.
    void TearDown() override { EXPECT_EQ(services.beeps, 0); }
};

TEST_F(PestanaTest, CaptionSetsTheWidthsAndTheLayoutPlacesThePieces) {
    struct Case {
        const char* name;
        std::string caption;
        Geometry expected;
    };
    const Case cases[] = {
        {"empty", "", {0, 270, 150, 150, 400}},
        {"four letters", "Hola", {360, 630, 510, 510, 760}},
        // Characters, not bytes: "Año" is 4 bytes.
        {"accented", "A\xC3\xB1o", {270, 540, 420, 420, 670}},
        // A byte outside well-formed UTF-8 is a character, as a text box's selection counts it.
        {"a stray byte, then three letters",
         std::string("\x80") + "abc",
         {360, 630, 510, 510, 760}},
        {"the container's default name", "  Zandor Fellamir  ", {1710, 1980, 1860, 1860, 2110}},
        {"long, accented",
         "Pesta\xC3\xB1"
         "a de configuraci\xC3\xB3n",
         {2160, 2430, 2310, 2310, 2560}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        header.let("Leyenda", c.caption);
        EXPECT_EQ(geometry(), c.expected);
        EXPECT_EQ(placed.element("Caption1").width(), c.expected.caption_width);
        EXPECT_EQ(header.get("LeyendaInt"), Variant(c.caption));
        EXPECT_EQ(placed.element("Caption").caption(), c.caption);
        EXPECT_EQ(placed.element("Caption1").caption(), c.caption);
        EXPECT_EQ(placed.extender.height(), 270) << "the height is not touched";
    }
}

TEST_F(PestanaTest, PlacingLaysThePiecesOutOverThePlacedWidth) {
    // v = 1395 - 120; the captions keep their designed widths until Leyenda is set.
    EXPECT_EQ(geometry(), (Geometry{735, 1395, 1275, 1275, 1525}));
    EXPECT_EQ(placed.element("Caption1").width(), 1005) << "designed apart from Caption's";
}

// Narrower than the right piece, v is clamped at 0: the centres vanish, both right pieces sit at
// the left edge and the frames keep their reach of 250.
TEST_F(PestanaTest, ANarrowControlClampsTheLayoutAtZero) {
    struct Case {
        float width;
        float v;
    };
    // Width 130 gives v = 10 and frames of 260; 120 is the exact boundary, v = 0; 100 would give
    // -20 and is held at 0. Setting the width on the extender is enough to run the layout again,
    // with no caption involved.
    for (const Case c : {Case{130, 10}, Case{120, 0}, Case{100, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.width);
        placed.extender.set_width(c.width);
        const Geometry g = geometry();
        EXPECT_EQ(g.control_width, c.width);
        EXPECT_EQ(g.centre_width, c.v);
        EXPECT_EQ(g.right_left, c.v);
        EXPECT_EQ(g.frame_width, c.v + 250);
    }
}

TEST_F(PestanaTest, LeyendaIntSetDirectlyChangesNothingOnScreenUntilLeyendaOverwritesIt) {
    header.let("LeyendaInt", "Guardado");
    // The different spelling is deliberate: members are found by name without regard to case.
    EXPECT_EQ(header.get("leyendaint"), Variant("Guardado"));
    // The two captions still hold their design-time texts, which differ from each other, so a
    // stray write to either one would show.
    EXPECT_EQ(placed.element("Caption").caption(), "Fellamir");
    EXPECT_EQ(placed.element("Caption1").caption(), "Zandor");
    EXPECT_EQ(geometry(), (Geometry{735, 1395, 1275, 1275, 1525}));

    header.let("Leyenda", "Uno");
    EXPECT_EQ(header.get("LeyendaInt"), Variant("Uno"));
    // A let converts what it is given to text, as the field's type says.
    header.let("LeyendaInt", std::int16_t(7));
    EXPECT_EQ(header.get("LeyendaInt"), Variant("7"));
    EXPECT_EQ(placed.element("Caption").caption(), "Uno");
}

TEST_F(PestanaTest, BothLooksKeepTheCaptionColour) {
    Element& on = placed.element("FrameActiva");
    Element& off = placed.element("FrameOff");
    // Reads both frames together, so that each step checks that one is shown and the other hidden,
    // never both or neither.
    auto looks = [&] { return std::pair(on.visible(), off.visible()); };
    EXPECT_EQ(looks(), std::pair(false, true)) << "inactive at creation";

    const std::int32_t red = 0x0000FF;
    // The colour is set once while the header is inactive and checked only after three switches of
    // Activa, on the captions of both frames.
    header.let("ColorLeyenda", red);
    header.let("Activa", true);
    EXPECT_EQ(looks(), std::pair(true, false));
    header.let("Activa", false);
    EXPECT_EQ(looks(), std::pair(false, true));
    // Any non-zero number is True.
    header.let("Activa", std::int16_t(1));
    EXPECT_EQ(looks(), std::pair(true, false));
    EXPECT_EQ(placed.element("Caption").fore_color(), red);
    EXPECT_EQ(placed.element("Caption1").fore_color(), red);
}

TEST_F(PestanaTest, OnlyTheLeftAndRightArrowsRaiseTeclaPulsada) {
    placed.listen();
    struct Case {
        std::int16_t key, shift;
        // An empty list means that the key must raise nothing.
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {37, 0, {"TeclaPulsada Izquierda"}},
        {39, 0, {"TeclaPulsada Derecha"}},
        {37, 1, {"TeclaPulsada Izquierda"}},  // the shift state is ignored
        {39, 6, {"TeclaPulsada Derecha"}},
        {38, 0, {}},  // up
        {40, 0, {}},  // down
        {36, 0, {}},  // home
        {35, 0, {}},  // end
        {13, 0, {}},
        {65, 0, {}},
    };
    // The recorded events are cleared for each row, so a row sees only what its own key raised.
    // The key and shift are compared after delivery because a handler could consume a key by
    // changing them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        placed.events.clear();
        std::vector<Variant> args{c.key, c.shift};
        placed.control.deliver("KeyDown", args);
        EXPECT_EQ(placed.events, c.events);
        EXPECT_EQ(args, (std::vector<Variant>{c.key, c.shift})) << "the key is left as it came";
    }
    EXPECT_EQ(header.get("LeyendaInt"), Variant("")) << "a changed argument is not read back";

    // Key preview: a key that reaches one of the header's elements comes to the header first.
    EXPECT_TRUE(placed.control.surface().key_preview());
    placed.events.clear();
    Element& caption = placed.element("Caption1");
    std::vector<Variant> args{std::int16_t(39), std::int16_t(0)};
    // The key goes to the sink of an inner caption rather than to the control, and the same single
    // event must come out.
    caption.event_sink()->element_event(caption, "KeyDown", args);
    EXPECT_EQ(placed.events, std::vector<std::string>{"TeclaPulsada Derecha"});
}

TEST_F(PestanaTest, TheFocusIsHeardByTheHeadersHolder) {
    struct Heard : FormObserver {
        std::vector<std::string> events;
        void element_event(HostForm&, Element& element, std::string_view event,
                           std::span<Variant>) override {
            // The form reports the event under the name of the placed control, which is how a
            // holder with several headers can tell which one got the focus.
            events.push_back(element.display_name() + "." + std::string(event));
        }
    } heard;
    placed.form->add_observer(&heard);
    placed.control.deliver("GotFocus", {});
    EXPECT_EQ(heard.events, std::vector<std::string>{"Pestana1.GotFocus"});
    // The observer is local while the form belongs to the fixture and outlives it, so it must be
    // removed before this function ends. The check above is an EXPECT, so a mismatch still reaches
    // this line.
    placed.form->remove_observer(&heard);
}

// A file that loads, one that is missing and one that is not an image, through each setter.
class PestanaIcons : public PestanaTest, public ::testing::WithParamInterface<const char*> {
protected:
    // One folder per test process: CTest runs the cases side by side, and one case rewriting
    // good.png while another reads it fails the reader.
    fs::path dir = fs::path(::testing::TempDir()) / ("pestana_icons_" + std::to_string(::getpid()));
    void SetUp() override {
        // Succeeds when the folder already exists, as it does from the second test of the same
        // process on.
        fs::create_directories(dir);
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(qRgb(0x20, 0x80, 0x20));
        ASSERT_TRUE(image.save(QString::fromStdString((dir / "good.png").string())));
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a test loads the file.
        std::ofstream(dir / "corrupt.png") << "not an image at all";
    }
    const char* member() const { return GetParam(); }
    Element& icon() {
        // The view is needed for comparing text: == on two const char pointers would compare
        // addresses.
        return placed.element(std::string_view(member()) == "IconoON" ? "IconoONPicture"
                                                                      : "IconoOffPicture");
    }
};

TEST_P(PestanaIcons, ALoadableFileBecomesTheIconAtItsOwnSize) {
    header.let(member(), (dir / "good.png").string());
    ASSERT_TRUE(icon().picture());
    EXPECT_EQ(icon().picture()->px_width(), 20);
    EXPECT_EQ(icon().picture()->pixel(3, 3), 0xFF208020u);
    // At 15 twips a pixel the 20 x 10 image becomes 300 x 150, where the designed icons are 195
    // wide.
    EXPECT_EQ(icon().width(), 300) << "the icon does not stretch";
    EXPECT_EQ(icon().height(), 150);
    EXPECT_TRUE(services.message_boxes.empty());
}

TEST_P(PestanaIcons, AFileThatDoesNotLoadIsToldAndTheIconStays) {
    for (const char* file : {"missing.png", "corrupt.png"}) {
        SCOPED_TRACE(file);
        // Cleared for each file, so the count of one below belongs to this attempt alone.
        services.message_boxes.clear();
        const PictureRef before = icon().picture();
        const float width = icon().width();
        const std::string path = (dir / file).string();
        // The setter raises no error to its caller; a failed load is told only by the message box.
        EXPECT_EQ(error_number_of([&] { header.let(member(), path); }), std::nullopt);
        // An ASSERT, because the lines below index the first box.
        ASSERT_EQ(services.message_boxes.size(), 1u);
        // Both setters say "icono ON".
        EXPECT_EQ(services.message_boxes[0].text,
                  "No se ha encontrado el fichero " + path + " para icono ON ");
        EXPECT_EQ(services.message_boxes[0].icon, MsgBoxIcon::Critical);
        EXPECT_EQ(services.message_boxes[0].title, "");
        EXPECT_EQ(icon().picture(), before);
        EXPECT_EQ(icon().width(), width);
    }
}

INSTANTIATE_TEST_SUITE_P(BothSetters, PestanaIcons, ::testing::Values("IconoON", "IconoOff"));

TEST_F(PestanaTest, CreatedTheHeaderShowsItsDesignedStateAndStacking) {
    // Not placed: no Resize has laid it out yet.
    const ObjectRef made = create_object("PestanasLustrin.Pestana");
    auto& fresh = dynamic_cast<UserControl&>(*made);
    Element& surface = fresh.surface();
    // Stacks list the front element first. In the design Caption lies in front of Derecha; a
    // header that has been laid out has Derecha first, as the end of this test checks.
    EXPECT_EQ(surface.stack(), (std::vector<std::string>{"FrameActiva", "FrameOff"}));
    EXPECT_EQ(
        surface.find("FrameActiva")->stack(),
        (std::vector<std::string>{"Caption", "Derecha", "IconoONPicture", "Centro", "Izquierda"}));
    EXPECT_EQ(surface.find("FrameOff")->stack(),
              (std::vector<std::string>{"IconoOffPicture", "Caption1", "Derechaoff", "Image1",
                                        "CentroOff"}));
    EXPECT_EQ(made->get("LeyendaInt"), Variant(""));
    EXPECT_EQ(fresh.width_twips(), 1695);
    EXPECT_EQ(fresh.height_twips(), 1080);
    EXPECT_EQ(surface.back_color(), 0x00C0C0C0);
    EXPECT_FALSE(surface.find("FrameActiva")->visible());
    EXPECT_EQ(surface.find("FrameOff")->top(), 15) << "one pixel lower than the active look";

    // The pieces at their sizes in pixels, the stretched ones over their designed boxes.
    struct Piece {
        const char* name;
        int px_width, px_height;
        float width, height;
    };
    // At 15 twips a pixel, Izquierda fills its box exactly: 10 px is 150. Centro is 37 px, or 555
    // twips, in a box of 945, so its picture is stretched.
    for (const Piece& p :
         {Piece{"Izquierda", 10, 18, 150, 270}, Piece{"Centro", 37, 18, 945, 270},
          Piece{"Derecha", 8, 18, 120, 270}, Piece{"IconoONPicture", 13, 18, 195, 270},
          Piece{"Image1", 10, 18, 150, 270}, Piece{"CentroOff", 37, 18, 870, 270},
          Piece{"Derechaoff", 8, 18, 120, 270}, Piece{"IconoOffPicture", 13, 15, 195, 225}}) {
        SCOPED_TRACE(p.name);
        const Element& e = *surface.find(p.name);
        ASSERT_TRUE(e.picture());
        EXPECT_EQ(e.picture()->px_width(), p.px_width);
        EXPECT_EQ(e.picture()->px_height(), p.px_height);
        EXPECT_EQ(e.width(), p.width);
        EXPECT_EQ(e.height(), p.height);
    }
    // The right piece goes to the front of its frame at each layout.
    EXPECT_EQ(placed.element("FrameActiva").stack().front(), "Derecha");
}

TEST_F(PestanaTest, TheToolboxBitmapIs16By15) {
    const PictureRef p = services.decode_picture(resource(pestanas::ResourceId, ToolboxBitmap));
    EXPECT_EQ(p->px_width(), 16);
    EXPECT_EQ(p->px_height(), 15);
}

TEST_F(PestanaTest, TypeInfoListsTheWriteOnlyMembersInSlotOrderAndTheEvent) {
    const TypeInfo& info = header.type_info();
    EXPECT_EQ(info.name(), "_Pestana");
    EXPECT_EQ(info.event_interface(), "__Pestana");
    // Keeps only the compared parts of a member, so that one vector comparison checks names,
    // kinds, types, readability and order at once.
    struct Member {
        std::string name;
        MemberKind kind;
        VarType type;
        bool can_get;
        bool operator==(const Member&) const = default;
    };
    std::vector<Member> members;
    for (const MemberInfo& m : info.members())
        members.push_back({m.name, m.kind, m.type, m.can_get});
    EXPECT_EQ(members, (std::vector<Member>{
                           {"LeyendaInt", MemberKind::Field, VarType::String, true},
                           {"ColorLeyenda", MemberKind::Property, VarType::Long, false},
                           {"Activa", MemberKind::Property, VarType::Boolean, false},
                           {"Leyenda", MemberKind::Property, VarType::String, false},
                           {"IconoON", MemberKind::Property, VarType::String, false},
                           {"IconoOff", MemberKind::Property, VarType::String, false},
                       }));
    ASSERT_EQ(info.events().size(), 1u);
    const EventInfo& event = info.events()[0];
    EXPECT_EQ(event.name, "TeclaPulsada");
    EXPECT_EQ(event.dispid, 1);
    ASSERT_EQ(event.params.size(), 1u);
    EXPECT_EQ(event.params[0].name, "Direccion");
    EXPECT_EQ(event.params[0].type, VarType::String);
    // By reference, which is what lets the handler in listen write to the argument.
    EXPECT_TRUE(event.params[0].by_ref);
    // Write-only members answer a read with the runtime's error.
    EXPECT_EQ(error_number_of([&] { header.get("Leyenda"); }), 394);
}

}  // namespace
}  // namespace lustrin
