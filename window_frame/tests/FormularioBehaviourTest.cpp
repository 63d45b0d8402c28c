// The frame driving its form: showing, the outline, dragging, the close button, the title, the
// two looks, files, the size toggle and the record buttons.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/PictureClip.h"
#include "hosting/Region.h"
#include "hosting/UserControl.h"
#include "hosting/WindowSystem.h"
#include "hosting/qt/Render.h"
#include "testing/FakeServices.h"
#include "testing/Screenshot.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;
using test::error_number_of;

// Title expected on the message boxes that carry the frame's own caption. The tests write the
// message texts out in full, because a text does not always spell the name the way this title
// does.
constexpr const char* Caption = "Zandor Fellamir - Vantanitas Glaucia";

// Counts what the frame asks of its window.
struct WindowEvents : FormObserver {
    // A drag is observed as a press on the window's caption, so this count stands for "the window
    // was told to move"; the form's position is not checked for it.
    int caption_presses = 0;
    int unloads = 0;
    void form_caption_pressed(HostForm&) override { ++caption_presses; }
    void form_unloaded(HostForm&) override { ++unloads; }
};

// A frame placed at 6000 x 3000 twips on a form of its own, with the frame's events recorded.
class Frame : public ::testing::Test, public test::WithFakeServices {
protected:
    // The form is given the address of a member of this fixture. Members are destroyed in reverse
    // order, so window goes before form; the destructor therefore removes the observer while both
    // are still there.
    Frame() {
        form->add_observer(&window);
        frame.connect([this](Object&, const EventInfo& e, std::span<Variant> args) {
            // Only the first argument is kept: an event with True is stored as "Tamano(True)", one
            // without arguments as its bare name. The entry is made before the hook runs, so an
            // event stays on the list even when on_event throws.
            events.push_back(e.name + (args.empty() ? "" : "(" + args[0].to_string() + ")"));
            // An empty std::function throws when called, hence the check. What the hook throws
            // passes through here into the frame's code that raised the event.
            if (on_event) on_event(e);
        });
    }
    ~Frame() override { form->remove_observer(&window); }

    // Looks only inside the fixture's own frame, never in a second frame that a test places on
    // another form. A wrong name throws, which gtest reports as a failure with the name in it.
    Element& element(std::string_view display_name) {
        Element* e = control.surface().find_path(display_name);
        if (!e) throw std::runtime_error("no element " + std::string(display_name));
        return *e;
    }
    PictureClip& strip(std::string_view name) {
        // Casting to a reference throws std::bad_cast if the element is not a picture strip, so a
        // wrong name cannot yield a null strip.
        return dynamic_cast<PictureClip&>(*element(name).object());
    }
    // An event of one of the frame's elements, as the host delivers it.
    void notify(std::string_view name, std::string_view event, std::vector<Variant> args = {}) {
        Element& e = element(name);
        // Goes through the element's event sink, so the frame's handler runs inside this call. An
        // error the handler lets out arrives at the caller, which the drag test relies on.
        e.event_sink()->element_event(e, event, args);
    }
    void mouse(std::string_view name, std::string_view event, std::int16_t button) {
        // Only the button varies between tests. It is a bit mask with 1 for left and 2 for right,
        // so 3 means both are held.
        notify(name, event, {button, std::int16_t(0), 30.0f, 30.0f});
    }
    std::vector<std::uint32_t> cell(std::string_view strip_name, int x, int y, int w, int h) {
        // Returns pixel values, so a look can be compared with a freshly cut cell although the two
        // are different pictures. Coordinates are in pixels, unlike element sizes, which are in
        // twips. The close button's cells in Botones are 19 wide: x = 0 is the state BotonCerrar
        // sets, 19 the resting look, 38 the pressed one.
        return strip(strip_name).picture()->cut(x, y, w, h)->pixels();
    }
    std::vector<std::uint32_t> pixels_of(std::string_view name) {
        return element(name).picture()->pixels();
    }
    std::string file(const char* name) { return (fs::path(dir) / name).string(); }

    // The initialisers below build on each other (form, extender, frame, control), and members are
    // initialised in the order of declaration, so this order must stay.
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Principal");
    WindowEvents window;
    // The extender is the frame's place on the form: tests read and set the outer size here.
    Element& extender =
        form->add_control("VentanasGlaucia.formulario", "marco", {0, 0, 6000, 3000, ""});
    Object& frame = *extender.object();
    // The same object as frame, seen as a user control. frame gives the properties and methods a
    // program uses; control gives the surface with the inner elements and lets a test deliver host
    // events such as Show.
    UserControl& control = dynamic_cast<UserControl&>(frame);
    std::vector<std::string> events;
    // Lets a test look at the state in the middle of an event, or fail there.
    std::function<void(const EventInfo&)> on_event;
    std::string dir = ::testing::TempDir();
};

TEST_F(Frame, ShowSizesTheFormRecordsItsHandlesAndGivesTheCloseButtonItsRestingLook) {
    auto other = std::make_shared<HostForm>("Grande");
    // Twice the frame's width, so that the check for 6000 proves the form was resized to the
    // frame. No Show is delivered by hand: placing the control is enough.
    other->set_width(12000);
    Element& ext =
        other->add_control("VentanasGlaucia.formulario", "marco", {0, 0, 6000, 4500, ""});
    Object& f = *ext.object();
    EXPECT_EQ(other->width(), 6000);
    EXPECT_EQ(other->height(), 4500);
    EXPECT_EQ(f.get("PadreHwnd").to_long(), other->hwnd());
    EXPECT_EQ(f.get("PadreHdc").to_long(), other->hdc());
    // The outline of a 6000 x 4500 frame at 15 twips a pixel: the rounded part reaches one
    // pixel past the window's 400 columns.
    ASSERT_TRUE(other->window_region());
    // 6000 and 4500 are the frame's size in twips used as region coordinates, so the rectangle
    // reaches far beyond a window of 400 x 300 pixels and cuts nothing at the sides or bottom. It
    // starts at row 25 and covers the lower half of the 50-row rounded part, which leaves just the
    // top corners rounded.
    const Region expected = unite(Region::rectangle(0, 25, 6000, 4500),
                                  Region::rounded_rectangle(0, 0, 401, 50, 15, 15));
    EXPECT_EQ(*other->window_region(), expected);
    // From here the checks read the fixture's own frame, since element and cell do not look into
    // the one on "Grande".
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 19, 0, 19, 23));
    // The size of the 19 x 23 pixel cell at 15 twips a pixel: 19 * 15 = 285 and 23 * 15 = 345.
    EXPECT_EQ(element("Cerrar").width(), 285);
    EXPECT_EQ(element("Cerrar").height(), 345);
    EXPECT_EQ(control.surface().stack()[7], "Cerrar") << "above the labels and record buttons";
    EXPECT_TRUE(fake.message_boxes.empty());
}

// Without a form the first step fails, and Show ends there without a word.
TEST_F(Frame, ShowWithoutAFormEndsSilently) {
    control.attach(nullptr);
    // A marker value. Had Show gone on to record the form's handles, the 7 would be overwritten.
    frame.let("PadreHwnd", 7);
    control.deliver("Show", {});
    EXPECT_EQ(frame.get("PadreHwnd").to_long(), 7);
    EXPECT_TRUE(fake.message_boxes.empty());
}

// The outline of an unloaded form fails at SetWindowRgn: the message, and no region left
// behind; the steps after it still run.
TEST_F(Frame, OutlineOfAWindowThatIsGoneShowsItsMessageAndFreesItsRegions) {
    // Compared as a before-and-after count, because regions may already be live when the test
    // starts.
    const std::size_t regions = win32::live_regions();
    form->unload();
    // Puts the button in its pressed look first. Without this it would already be at rest, and the
    // last check would pass even if Show had skipped the repainting.
    mouse("Cerrar", "MouseDown", 1);
    control.deliver("Show", {});
    ASSERT_EQ(fake.message_boxes.size(), 1u);
    EXPECT_EQ(fake.message_boxes[0].text,
              "Zandor Fellamir Ventanitas Glaucia: error al recortar Fromulario");
    EXPECT_EQ(fake.message_boxes[0].icon, MsgBoxIcon::Critical);
    EXPECT_EQ(fake.message_boxes[0].title, Caption);
    EXPECT_EQ(win32::live_regions(), regions);
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 19, 0, 19, 23)) << "PintarBoton still ran";
}

TEST_F(Frame, DraggingTheTitleWithTheLeftButtonAloneMovesTheWindowOfPadreHwnd) {
    struct Row {
        const char* element;
        std::int16_t button;
        int presses;
    };
    // Button 3 includes the left button and still must not drag, so the handler has to compare
    // with 1 and not test the bit. Inferior does not drag even with the left button.
    for (const Row& r : {Row{"Superior", 1, 1}, Row{"Superior", 3, 0}, Row{"Superior", 0, 0},
                         Row{"Label1(0)", 1, 1}, Row{"Label1(2)", 1, 1}, Row{"Label1(1)", 2, 0},
                         Row{"Inferior", 1, 0}}) {
        window.caption_presses = 0;
        mouse(r.element, "MouseMove", r.button);
        EXPECT_EQ(window.caption_presses, r.presses) << r.element << " button " << r.button;
    }
    // Another window's handle in PadreHwnd: that window moves.
    auto other = std::make_shared<HostForm>("Otra");
    WindowEvents other_window;
    other->add_observer(&other_window);
    // The drag reads the property when the mouse moves, so the window that moves need not be the
    // one holding the frame.
    frame.let("PadreHwnd", other->hwnd());
    window.caption_presses = 0;
    mouse("Superior", "MouseMove", 1);
    EXPECT_EQ(other_window.caption_presses, 1);
    EXPECT_EQ(window.caption_presses, 0);
    // MueveFormulario moves the window it is given, without any test; a bad handle is error 5.
    std::vector<Variant> hwnd{Variant(form->hwnd())};
    // PadreHwnd still names the other window here, so the press on form shows that the argument
    // decides, not the property.
    frame.call("MueveFormulario", hwnd);
    EXPECT_EQ(window.caption_presses, 1);
    std::vector<Variant> bad{Variant(std::int32_t(3))};
    EXPECT_EQ(error_number_of([&] { frame.call("MueveFormulario", bad); }), 5);
    // Assigning a bad handle raises nothing; the error appears when the drag uses it.
    frame.let("PadreHwnd", 3);
    EXPECT_EQ(error_number_of([&] { mouse("Superior", "MouseMove", 1); }), 5)
        << "dragging passes the failure to the host";
    // other_window is declared after other and is destroyed first, so it has to be taken off the
    // form by hand.
    other->remove_observer(&other_window);
}

TEST_F(Frame, CloseButtonClickRaisesBotonCerrarclickWhilePressedAndThenUnloadsTheForm) {
    // Button 2 shows that the pressed look follows either button, unlike dragging, which needs the
    // left one alone.
    mouse("Cerrar", "MouseDown", 2);
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 38, 0, 19, 23));
    mouse("Cerrar", "MouseUp", 2);
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 19, 0, 19, 23));
    // Taken inside the event, because after the click the picture is back at rest and the form is
    // gone. Together they fix the order: pressed look, event, then unloading.
    std::vector<std::uint32_t> during;
    bool loaded_during = false;
    on_event = [&](const EventInfo&) {
        during = pixels_of("Cerrar");
        loaded_during = !form->unloaded();
    };
    notify("Cerrar", "Click");
    EXPECT_EQ(events, std::vector<std::string>{"BotonCerrarclick"});
    EXPECT_EQ(during, cell("Botones", 38, 0, 19, 23));
    EXPECT_TRUE(loaded_during);
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 19, 0, 19, 23));
    EXPECT_TRUE(form->unloaded());
    EXPECT_TRUE(fake.message_boxes.empty());
}

// A failure before the unloading (here the handler's own) shows the message, and the form
// stays loaded; the double click names itself. A host's own exception in the handler reaches the
// frame as the runtime's error, with its message as the description.
TEST_F(Frame, CloseButtonFailureShowsItsMessageAndKeepsTheForm) {
    const std::function<void()> failures[] = {
        [] { throw HostError(11, "Division by zero"); },
        [] { throw std::runtime_error("Division by zero"); },
    };
    for (const auto& fail : failures) {
        on_event = [&](const EventInfo&) { fail(); };
        for (const auto& [event, text] :
             {std::pair{"Click", "Error Cerrar_click: Division by zero"},
              std::pair{"DblClick", "Error Cerrar_Dblclick: Division by zero"}}) {
            fake.message_boxes.clear();
            notify("Cerrar", event);
            ASSERT_EQ(fake.message_boxes.size(), 1u) << event;
            EXPECT_EQ(fake.message_boxes[0].text, text);
            EXPECT_EQ(fake.message_boxes[0].icon, MsgBoxIcon::Critical);
            EXPECT_EQ(fake.message_boxes[0].title, Caption);
            EXPECT_FALSE(form->unloaded()) << event;
        }
    }
    on_event = nullptr;
    notify("Cerrar", "DblClick");
    EXPECT_TRUE(form->unloaded());
}

// The property works in one direction: True sets it and paints cell 0, and a later False changes
// neither the value nor the picture.
TEST_F(Frame, BotonCerrarTrueChoosesStateZeroAndFalseDoesNothing) {
    EXPECT_EQ(frame.get("BotonCerrar").to_boolean(), False);
    frame.let("BotonCerrar", false);
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 19, 0, 19, 23)) << "false does nothing";
    frame.let("BotonCerrar", true);
    EXPECT_EQ(frame.get("BotonCerrar").to_boolean(), True);
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 0, 0, 19, 23));
    frame.let("BotonCerrar", false);
    EXPECT_EQ(frame.get("BotonCerrar").to_boolean(), True);
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 0, 0, 19, 23));
    // It shows until the button is next pressed.
    mouse("Cerrar", "MouseDown", 1);
    mouse("Cerrar", "MouseUp", 1);
    EXPECT_EQ(pixels_of("Cerrar"), cell("Botones", 19, 0, 19, 23));
}

TEST_F(Frame, DoubleClickOnATitleLabelRaisesMinimizateOnly) {
    for (const char* label : {"Label1(0)", "Label1(1)", "Label1(2)"}) notify(label, "DblClick");
    // The fourth double click, on the title bar itself, adds no event: four clicks, three entries.
    notify("Superior", "DblClick");
    EXPECT_EQ(events, (std::vector<std::string>{"Minimizate", "Minimizate", "Minimizate"}));
    EXPECT_FALSE(form->unloaded());
    EXPECT_EQ(window.caption_presses, 0);
}

TEST_F(Frame, TituloGoesToTheThreeLabelsAndFocusCopiesItAgain) {
    frame.let("Titulo", "Clientes");
    EXPECT_EQ(frame.get("Titulo").to_string(), "Clientes");
    for (const char* label : {"Label1(0)", "Label1(1)", "Label1(2)"})
        EXPECT_EQ(element(label).caption(), "Clientes") << label;
    // Puts one label out of step, so that the focus event has something to restore from the stored
    // title.
    element("Label1(1)").set_caption("otro");
    control.deliver("GotFocus", {});
    EXPECT_EQ(element("Label1(1)").caption(), "Clientes");
}

TEST_F(Frame, ActivaSwitchesTheLookAndHidesTheRecordButtons) {
    // The record buttons must be showing first, or the check that Activa(False) hides them would
    // prove nothing.
    frame.let("BasedatosVisible", true);
    std::vector<Variant> off{Variant(false)}, on{Variant(true)};
    frame.call("Activa", off);
    EXPECT_EQ(pixels_of("Esquina1"), cell("RecorteNoActivo", 0, 0, 10, 21));
    for (const char* hidden : {"Cerrar", "Tamano", "InicioBarra", "Finalmenu", "Basedatos(0)"})
        EXPECT_FALSE(element(hidden).visible()) << hidden;
    // The property keeps what was asked for, not what can be seen: it stays True while the buttons
    // are hidden.
    EXPECT_EQ(frame.get("BasedatosVisible").to_boolean(), True);
    // Active again: the close button belongs to it only once BotonCerrar was set.
    frame.call("Activa", on);
    EXPECT_EQ(pixels_of("Esquina1"), cell("RecorteActivo", 0, 0, 10, 21));
    for (const char* shown : {"Tamano", "InicioBarra", "Finalmenu"})
        EXPECT_TRUE(element(shown).visible()) << shown;
    EXPECT_FALSE(element("Cerrar").visible());
    frame.let("BotonCerrar", true);
    frame.call("Activa", on);
    EXPECT_TRUE(element("Cerrar").visible());
    EXPECT_TRUE(fake.message_boxes.empty());
}

// Writes a 30 x 50 strip of one colour, for the looks loaded from files.
std::string strip_file(const std::string& path, QRgb colour) {
    QImage image(30, 50, QImage::Format_ARGB32);
    image.fill(colour);
    qt::save_png(image, path);
    return path;
}

TEST_F(Frame, LooksAndPictureLoadFromFilesOrSayWhyNot) {
    const std::string red = strip_file(file("glaucia_red.png"), qRgb(200, 0, 0));
    const std::string green = strip_file(file("glaucia_green.png"), qRgb(0, 160, 0));
    std::vector<Variant> off{Variant(false)};
    frame.call("Activa", off);
    // A new active strip shows at once, even in the inactive look.
    frame.let("Dibujoactivo", red);
    // Opaque qRgb(200, 0, 0): 200 is C8 in hexadecimal. The green below has 160, which is A0.
    EXPECT_EQ(element("Superior").picture()->pixel(0, 0), 0xFFC80000u);
    EXPECT_EQ(strip("RecorteActivo").picture(), strip("recorte").picture());
    // The inactive one waits for the next Activa(False).
    frame.let("DibujoNoActivo", green);
    EXPECT_EQ(element("Superior").picture()->pixel(0, 0), 0xFFC80000u);
    frame.call("Activa", off);
    EXPECT_EQ(element("Superior").picture()->pixel(0, 0), 0xFF00A000u);
    EXPECT_TRUE(fake.message_boxes.empty());

    const std::string missing = file("glaucia_missing.png");
    const PictureRef before = strip("RecorteActivo").picture();
    // None of the three assignments throws; each reports its failure in a message box of its own,
    // and the boxes are checked in this order.
    frame.let("Dibujoactivo", missing);
    frame.let("DibujoNoActivo", missing);
    frame.let("Picture", missing);
    ASSERT_EQ(fake.message_boxes.size(), 3u);
    EXPECT_EQ(fake.message_boxes[0].text, "no se encuentra el archivo " + missing);
    EXPECT_EQ(fake.message_boxes[0].icon, MsgBoxIcon::None);
    EXPECT_EQ(fake.message_boxes[0].title, Caption);
    EXPECT_EQ(fake.message_boxes[1].text,
              "Zandor Fellamir - Vantanitas Glaucia: error al buscar dibujo no activo");
    EXPECT_EQ(fake.message_boxes[1].icon, MsgBoxIcon::Critical);
    EXPECT_EQ(fake.message_boxes[1].title, Caption);
    // rfind with position 0 tests only the beginning, so whatever follows "File not found" is left
    // open.
    EXPECT_EQ(fake.message_boxes[2].text.rfind("Error VentanasGlaucia : File not found", 0), 0u)
        << fake.message_boxes[2].text;
    EXPECT_EQ(fake.message_boxes[2].icon, MsgBoxIcon::None);
    EXPECT_EQ(fake.message_boxes[2].title, "") << "the host's default caption";
    EXPECT_EQ(strip("RecorteActivo").picture(), before) << "the look stays";
    EXPECT_EQ(element("Superior").picture()->pixel(0, 0), 0xFF00A000u);

    frame.let("Picture", red);
    ASSERT_TRUE(control.surface().picture());
    EXPECT_EQ(control.surface().picture()->px_width(), 30);
}

// The toggle with alto1 = 3000 and alto2 = 5000: Tamano is raised before each switch; frame
// and form change height together; the pictures and tool tips announce the next direction.
TEST_F(Frame, SizeToggleSwitchesBetweenTheTwoHeights) {
    frame.let("alto2", 5000);
    EXPECT_TRUE(element("Tamano").enabled());
    EXPECT_EQ(element("Tamano").picture(), element("Grande").picture());
    EXPECT_EQ(element("Tamano").tooltip(), "Muestra más Opciones");
    std::vector<float> heights_in_event;
    // Reads the outer height while the event is being raised, which shows whether the event comes
    // before or after the change.
    on_event = [&](const EventInfo&) { heights_in_event.push_back(extender.height()); };
    notify("Tamano", "Click");
    // True announces a switch to alto2, False one back to alto1.
    EXPECT_EQ(events, std::vector<std::string>{"Tamano(True)"});
    EXPECT_EQ(extender.height(), 5000);
    EXPECT_EQ(form->height(), 5000);
    // The bottom corner sits 165 twips, or 11 pixels, above the new lower edge.
    EXPECT_EQ(element("Esquina3").top(), 5000 - 165) << "the layout pass ran";
    EXPECT_EQ(element("Tamano").picture(), element("Pequeno").picture());
    EXPECT_EQ(element("Tamano").tooltip(), "Oculta Opciones");
    notify("Tamano", "Click");
    EXPECT_EQ(events, (std::vector<std::string>{"Tamano(True)", "Tamano(False)"}));
    EXPECT_EQ(heights_in_event, (std::vector<float>{3000, 5000})) << "raised before the change";
    EXPECT_EQ(form->height(), 3000);
    EXPECT_EQ(element("Tamano").picture(), element("Grande").picture());
    EXPECT_EQ(element("Tamano").tooltip(), "Muestra más Opciones");
    // PonerAltura2 and PonerAltura1 switch only from the other height.
    frame.call("PonerAltura1");
    EXPECT_EQ(extender.height(), 3000);
    frame.call("PonerAltura2");
    EXPECT_EQ(extender.height(), 5000);
    frame.call("PonerAltura2");
    EXPECT_EQ(extender.height(), 5000);
    frame.call("PonerAltura1");
    EXPECT_EQ(extender.height(), 3000);
    // Two events from the clicks and two from the calls that really switched; the two calls made
    // at the target height raised none.
    EXPECT_EQ(events.size(), 4u);
    // A height the host set goes back to alto1.
    extender.set_height(4000);
    notify("Tamano", "Click");
    EXPECT_EQ(events.back(), "Tamano(False)");
    EXPECT_EQ(extender.height(), 3000);
}

// A Tamano handler may write alto2: the frame goes to the height written, and the picture and
// tool tip announce the direction between the heights as they are after the switch.
TEST_F(Frame, SizeTogglePicksItsNextPictureFromTheHeightsAfterTheEvent) {
    frame.let("alto2", 5000);
    std::int32_t written = 2000;
    on_event = [&](const EventInfo& e) {
        if (e.name == "Tamano") frame.let("alto2", written);
    };
    notify("Tamano", "Click");
    EXPECT_EQ(events, std::vector<std::string>{"Tamano(True)"});
    EXPECT_EQ(extender.height(), 2000);
    EXPECT_EQ(form->height(), 2000);
    EXPECT_EQ(element("Tamano").picture(), element("Grande").picture()) << "3000 is taller";
    EXPECT_EQ(element("Tamano").tooltip(), "Muestra más Opciones");

    written = 5000;
    notify("Tamano", "Click");
    EXPECT_EQ(events.back(), "Tamano(False)");
    EXPECT_EQ(extender.height(), 3000);
    EXPECT_EQ(element("Tamano").picture(), element("Grande").picture()) << "5000 is taller";
    EXPECT_EQ(element("Tamano").tooltip(), "Muestra más Opciones");
    on_event = nullptr;
    notify("Tamano", "Click");
    EXPECT_EQ(extender.height(), 5000);
    EXPECT_EQ(element("Tamano").picture(), element("Pequeno").picture());
    EXPECT_EQ(element("Tamano").tooltip(), "Oculta Opciones");
}

TEST_F(Frame, SizeToggleWithASmallerSecondHeightSwapsThePictures) {
    frame.let("alto2", 2000);
    // The picture follows the direction of the next change, not which height is in force: from
    // 3000 to 2000 the frame shrinks, so Pequeno is shown, and at 2000 it becomes Grande.
    EXPECT_EQ(element("Tamano").picture(), element("Pequeno").picture());
    EXPECT_EQ(element("Tamano").tooltip(), "Oculta Opciones");
    notify("Tamano", "Click");
    EXPECT_EQ(extender.height(), 2000);
    EXPECT_EQ(element("Tamano").picture(), element("Grande").picture());
    // Pressed looks, by picture identity.
    mouse("Tamano", "MouseDown", 1);
    EXPECT_EQ(element("Tamano").picture(), element("GrandeOn").picture());
    mouse("Tamano", "MouseUp", 1);
    EXPECT_EQ(element("Tamano").picture(), element("Grande").picture());
    notify("Tamano", "Click");
    EXPECT_EQ(element("Tamano").picture(), element("Pequeno").picture());
    mouse("Tamano", "MouseDown", 2);
    EXPECT_EQ(element("Tamano").picture(), element("Pequenoon").picture());
    mouse("Tamano", "MouseUp", 2);
    EXPECT_EQ(element("Tamano").picture(), element("Pequeno").picture());
}

TEST_F(Frame, SizeToggleOffDoesNothingAndEqualHeightsRaiseTrue) {
    frame.let("alto2", 0);
    // The click is handed straight to the sink although Tamano is disabled, so the handler itself
    // has to ignore it while alto2 is 0.
    notify("Tamano", "Click");
    frame.call("PonerAltura1");
    frame.call("PonerAltura2");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(extender.height(), 3000);
    EXPECT_FALSE(element("Tamano").enabled());
    EXPECT_EQ(element("Tamano").picture(), element("TamanoFantasma").picture());
    frame.let("alto2", 3000);
    // The height equals both values. PonerAltura1 goes ahead as if from alto2, yet the event says
    // True, as for a frame leaving alto1, and the height stays the same.
    frame.call("PonerAltura1");
    EXPECT_EQ(events, std::vector<std::string>{"Tamano(True)"});
    EXPECT_EQ(extender.height(), 3000);
}

// A form at top 9000 on a screen 11520 twips high growing to 4000: its top becomes
// 11520 - 4260 = 7260.
TEST_F(Frame, SizeToggleKeepsTheFormOnTheScreen) {
    // 9000 + 4000 = 13000 would pass the lower edge at 11520. At 7260 the form ends at 11260,
    // which leaves 260 twips free below it.
    form->set_top(9000);
    frame.let("alto2", 4000);
    notify("Tamano", "Click");
    EXPECT_EQ(form->top(), 7260);
    notify("Tamano", "Click");
    EXPECT_EQ(form->top(), 7260) << "going back does not move it";
}

// With the close button at left L the buttons stand side by side, the row ending 125 twips left
// of it.
TEST_F(Frame, BasedatosVisiblePlacesTheButtonsFromTheCloseButton) {
    const float l = element("Cerrar").left();
    frame.let("BasedatosVisible", true);
    // Each step is 345 twips: 470 is one step plus the gap of 125, then 815, 1160 and 1505. Button
    // 0 is nearest the close button, and the row grows to the left.
    const float lefts[] = {l - 470, l - 815, l - 1160, l - 1505};
    for (int i = 0; i < 4; ++i) {
        Element& b = element("Basedatos(" + std::to_string(i) + ")");
        EXPECT_TRUE(b.visible()) << i;
        EXPECT_EQ(b.left(), lefts[i]) << i;
        EXPECT_EQ(b.top(), 60) << i;
    }
    frame.let("BasedatosVisible", false);
    EXPECT_FALSE(element("Basedatos(2)").visible());
    EXPECT_EQ(frame.get("BasedatosVisible").to_boolean(), False);
    // The layout pass does not move them.
    frame.let("BasedatosVisible", true);
    extender.set_width(8000);
    // lefts was worked out before the widening, so an equal value means the button kept its old
    // place.
    EXPECT_EQ(element("Basedatos(0)").left(), lefts[0]);
}

}  // namespace
}  // namespace lustrin
