// Form files: what loading creates and in which order the controls hear it, what saving writes,
// the faults that are refused with their place in the file, and saves that fail without losing
// the old file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosting/Dispatch.h"
#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/Picture.h"
#include "hosting/Registry.h"
#include "hosting/UserControl.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;
using test::thrown_error;

// Every call the host makes, in one list shared by all instances.
std::vector<std::string>& journal() {
    // Built on the first call and kept until the process ends, so entries of one test would run
    // into the next; SetUp empties it before each.
    static std::vector<std::string> j;
    return j;
}

// A control that persists one value ("Cuenta") and records its lifecycle.
class Grabador : public UserControl {
public:
    // The table is built once, on the first call, and shared by all instances, which is why the
    // accessors take the instance as an argument. Cuenta goes through member functions, Nota and
    // Dibujo through lambdas on the fields; the numbers 1, 2 and 3 are the ids that invoke
    // receives.
    static const Dispatch<Grabador>& table() {
        static const Dispatch<Grabador> t =
            Dispatch<Grabador>("_Grabador", "__Grabador")
                .property<&Grabador::Cuenta, &Grabador::set_Cuenta>("Cuenta", 1)
                .property_fn<std::string>(
                    "Nota", 2, [](Grabador& g) { return g.nota; },
                    [](Grabador& g, std::string v) {
                        // The journal entry is made first because the next line moves the text out
                        // of v.
                        journal().push_back("let Nota=" + v);
                        g.nota = std::move(v);
                    })
                .property_fn<PictureRef>(
                    "Dibujo", 3, [](Grabador& g) { return g.dibujo; },
                    [](Grabador& g, PictureRef p) { g.dibujo = std::move(p); });
        return t;
    }
    const TypeInfo& type_info() const override { return table().type_info(); }
    // Passes this instance along with the call, since the shared table holds none of its own.
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;

    std::int32_t Cuenta() const { return cuenta; }
    // Records the call before storing. on_read_properties assigns the field directly, so a value
    // that comes from the bag shows as "ReadProperties" in the journal and not as "let Cuenta".
    void set_Cuenta(std::int32_t v) {
        journal().push_back("let Cuenta=" + std::to_string(v));
        cuenta = v;
    }

    // Sets no value: a control that never reads a bag keeps Cuenta at 0, not at the 7 that
    // on_read_properties falls back on.
    void on_initialize() override { journal().push_back("Initialize"); }
    // A bag without "Cuenta" gives 7. The entry is written after the read, so the journal shows
    // the value that the control ended up with.
    void on_read_properties(PropertyBag& bag) override {
        cuenta = bag.read("Cuenta", Variant(std::int32_t(7))).to_long();
        journal().push_back("ReadProperties Cuenta=" + std::to_string(cuenta));
    }
    // Passes the same default of 7 as the read does; the two must agree, or a value left out of
    // the bag for equalling the default would come back as another. Nota is not written here, so
    // it survives a save only through the file's settings. Dibujo is written only when there is
    // one.
    void on_write_properties(PropertyBag& bag) override {
        bag.write("Cuenta", Variant(cuenta), Variant(std::int32_t(7)));
        if (dibujo) bag.write("Dibujo", Variant(dibujo));
    }
    void on_resize() override { journal().push_back("Resize"); }
    void on_show() override { journal().push_back("Show"); }

    // Deliberately unlike the bag's default of 7, so that the tests can tell an instance that read
    // a bag from one that did not.
    std::int32_t cuenta = 0;
    std::string nota;
    // Null until a test sets it, and on_write_properties skips it while it is null.
    PictureRef dibujo;
};

// Gives each test a registered Grabador, an empty journal, fake services and a folder of its own,
// so that a test can check the folder's whole content after a save.
class FormFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The form texts create the control by this progid. One of them spells it
        // "prueba.grabador" and must find the same class.
        register_builtin_class("Prueba.Grabador", [] { return std::make_shared<Grabador>(); });
        journal().clear();
        // The process id keeps runs that go on at the same time apart, and the test's name keeps
        // the tests of one run apart.
        folder = fs::temp_directory_path() /
                 ("lustrin-formfile-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would add files to the listings
        // that the tests compare, so it is emptied first.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. An existing file of that name is replaced.
    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = folder / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Returns the whole text unchanged; a file that cannot be opened gives an empty string, not an
    // error.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sorted because a directory is walked in no set order. Folders and FIFOs are listed too, so
    // anything that a save leaves beside its target shows up here.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Declared before the object that installs it, so it is built earlier and destroyed later: the
    // installed services outlive their installation.
    test::FakeServices services;
    ScopedServices installed{services};
    fs::path folder;
};

const char* const kForm = R"({
  "form": { "name": "Pedidos", "caption": "Pedidos de hoy", "left": 300, "top": 150,
            "width": 6000, "height": 4000, "border": "none", "scale": "twips" },
  "controls": [
    { "progid": "Prueba.Grabador", "name": "guardado", "left": 120, "top": 240,
      "width": 1500, "height": 600, "tag": "2", "settings": { "Nota": "hola" },
      "bag": { "Cuenta": 42 } },
    { "progid": "prueba.grabador", "name": "nuevo", "left": 0, "top": 0,
      "width": 900, "height": 300 },
    { "kind": "TextBox", "name": "txtNombre", "left": 120, "top": 1200, "width": 2000,
      "height": 300, "settings": { "Text": "Ana", "Enabled": false } }
  ]
})";

// Controls are handled one after the other in file order: the first one's settings are applied
// after its Show and before the second one is initialized. The text box adds nothing to the
// journal.
TEST_F(FormFiles, LoadingPlacesEachControlWithItsLifecycleThenItsSettings) {
    const auto form = form_file::load(write("pedidos.json", kForm));
    // A stored instance reads its bag between Initialize and Resize; a new one does not.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"Initialize", "ReadProperties Cuenta=42", "Resize", "Show",
                                        "let Nota=hola", "Initialize", "Resize", "Show"}));
    EXPECT_EQ(form->name(), "Pedidos");
    EXPECT_EQ(form->caption(), "Pedidos de hoy");
    EXPECT_TRUE(form->borderless());
    EXPECT_EQ(form->left(), 300);
    EXPECT_EQ(form->top(), 150);
    EXPECT_EQ(form->width(), 6000);
    EXPECT_EQ(form->height(), 4000);
    ASSERT_EQ(form->controls().size(), 3u);

    Element& stored = *form->controls()[0];
    EXPECT_EQ(stored.progid(), "Prueba.Grabador");
    EXPECT_EQ(stored.tag(), "2");
    EXPECT_EQ(stored.left(), 120);
    EXPECT_EQ(stored.height(), 600);
    EXPECT_EQ(stored.get("Cuenta"), Variant(std::int32_t(42)));
    // The new control read no bag, so it has the field's 0 and not the bag's default of 7.
    EXPECT_EQ(form->controls()[1]->get("Cuenta"), Variant(std::int32_t(0)));

    Element& text = *form->controls()[2];
    EXPECT_EQ(text.kind(), ElementKind::TextBox);
    EXPECT_EQ(text.get("Text"), Variant("Ana"));
    EXPECT_FALSE(text.enabled());
    EXPECT_EQ(text.width(), 2000);
}

// Changes one value of each sort (bag, setting, position, caption), saves over the file that was
// loaded, and looks at the result twice: as a parsed document and as a form loaded again.
TEST_F(FormFiles, SavingWritesBagsAndSettingsAsTheyAreNowAndReloadsTheSame) {
    const std::string path = write("pedidos.json", kForm);
    auto form = form_file::load(path);
    form->controls()[0]->let("Cuenta", Variant(std::int32_t(5)));
    form->controls()[0]->let("Nota", Variant("adiós"));
    form->controls()[2]->let("Text", Variant("Bea"));
    form->controls()[2]->move(60, 60, 2400, 315);
    form->set_caption("Pedidos de mañana");
    form_file::save(*form, path);

    // parse gives the file's content without creating the controls, so what was written can be
    // checked apart from what loading makes of it.
    const auto doc = form_file::parse(read(path), "pedidos.json");
    EXPECT_EQ(doc.caption, "Pedidos de mañana");
    ASSERT_EQ(doc.controls.size(), 3u);
    EXPECT_TRUE(doc.controls[0].stored);
    // The control holds a 32-bit number and the value expected from the file is a 16-bit one.
    // on_read_properties converts with to_long, so the width in the bag does not matter to it.
    EXPECT_EQ(doc.controls[0].bag.read("Cuenta", Variant()), Variant(std::int16_t(5)));
    // One setting only, Nota: Cuenta went into the bag and is not repeated among the settings.
    ASSERT_EQ(doc.controls[0].settings.size(), 1u);
    EXPECT_EQ(doc.controls[0].settings[0].value, Variant("adiós"));
    // A control placed new is a stored instance once saved; its bag holds only what differs
    // from the defaults (0 is not 7).
    EXPECT_TRUE(doc.controls[1].stored);
    EXPECT_EQ(doc.controls[1].bag.read("Cuenta", Variant()), Variant(std::int16_t(0)));
    EXPECT_EQ(doc.controls[2].kind, ElementKind::TextBox);
    EXPECT_EQ(doc.controls[2].at.width, 2400);
    EXPECT_EQ(doc.controls[2].settings[0].value, Variant("Bea"));

    // The let calls above were recorded as well; without this the indexes below would count from
    // the first load.
    journal().clear();
    auto again = form_file::load(path);
    EXPECT_EQ(journal()[1], "ReadProperties Cuenta=5");
    // Index 6 because the first control now takes entries 0 to 4 (Initialize, ReadProperties,
    // Resize, Show, let Nota) and the second starts at 5. The second reads a bag this time, since
    // the save made it a stored instance.
    EXPECT_EQ(journal()[6], "ReadProperties Cuenta=0");
    // Saving what was loaded gives the same text.
    const std::string first = read(path);
    form_file::save(*again, path);
    EXPECT_EQ(read(path), first);
    // The save left no second file beside the one it replaced.
    EXPECT_EQ(files(), std::vector<std::string>{"pedidos.json"});
}

// A place is line and column, both counted from 1, and for a bad value it is where the value
// starts, not its key: in the "width": -5 case the key starts at column 13 and the message says
// 22. A control without a name has no such value, so its own opening brace is named, at column 17.
TEST_F(FormFiles, RefusedDocumentsNameTheFileLineAndColumnAndStayAsTheyWere) {
    struct Case {
        const char* text;
        int number;
        // Only the beginning of the expected description; the real one may go on after it.
        const char* message;
    };
    // These go through load rather than parse because some come up only when the controls are made
    // and given their settings: 429 for an unregistered progid, 13 for a value of the wrong type,
    // 438 for a property the control lacks. Those too must carry the place in the file.
    const Case cases[] = {
        {"{ \"form\": { \"width\": 10,, } }", 380, "bad.json:1:25: not JSON: syntax error"},
        {"{\n  \"form\": {\n    \"width\": \"ancho\"\n  }\n}", 380,
         "bad.json:3:14: 'width' is \"ancho\", not a number of twips that is not negative"},
        {"{ \"form\": { \"width\": -5 } }", 380, "bad.json:1:22: 'width' is -5"},
        {"{ \"form\": { \"border\": \"thick\" } }", 380,
         "bad.json:1:23: 'border' is \"thick\", not \"fixed\" or \"none\""},
        {"{ \"controls\": {} }", 380, "bad.json:1:15: 'controls' is {}, not a list of controls"},
        {"{ \"controls\": [ { \"kind\": \"Spinner\", \"name\": \"a\" } ] }", 380,
         "bad.json:1:27: unknown kind 'Spinner'"},
        {"{ \"controls\": [ { \"kind\": \"Label\" } ] }", 380,
         "bad.json:1:17: a control has a \"name\""},
        {"{ \"controls\": [ { \"kind\": \"Label\", \"name\": \"a\", \"tag\": 3 } ] }", 380,
         "bad.json:1:56: 'tag' is 3, not a text"},
        {"{ \"controls\": [ { \"kind\": \"Label\", \"name\": \"a\" },\n"
         "                { \"kind\": \"Label\", \"name\": \"A\" } ] }",
         380, "bad.json:2:44: a second control named 'A'"},
        {"{ \"controls\": [ { \"kind\": \"Label\", \"name\": \"a\", \"bag\": {} } ] }", 380,
         "bad.json:1:56: only a user control has a property bag"},
        {"{ \"controls\": [ { \"progid\": \"Nadie.Registrado\", \"name\": \"a\" } ] }", 429,
         "bad.json:1:29: Can't create object 'Nadie.Registrado'"},
        {"{ \"controls\": [ { \"progid\": \"Prueba.Grabador\", \"name\": \"a\",\n"
         "    \"settings\": { \"Cuenta\": \"muchos\" } } ] }",
         13, "bad.json:2:29: Type mismatch"},
        {"{ \"controls\": [ { \"kind\": \"Label\", \"name\": \"a\", \"settings\": { \"Nada\": 1 } "
         "} ] }",
         438, "bad.json:1:71: Object doesn't support this property or method"},
        {"{ \"controls\": [ { \"kind\": \"Label\", \"name\": \"a\", \"controls\": [] } ] }", 380,
         "bad.json:1:61: only a frame or a picture box holds controls"},
        {"{ \"controls\": [ { \"progid\": \"Prueba.Grabador\", \"name\": \"a\", \"controls\": [] "
         "} ] }",
         380, "bad.json:1:73: only a frame or a picture box holds controls"},
        {"{ \"controls\": [ { \"kind\": \"Frame\", \"name\": \"f\", \"controls\": {} } ] }", 380,
         "bad.json:1:61: 'controls' is {}, not a list of controls"},
        {"{ \"controls\": [ { \"kind\": \"Frame\", \"name\": \"a\",\n"
         "    \"controls\": [ { \"kind\": \"Label\", \"name\": \"A\" } ] } ] }",
         380, "bad.json:2:46: a second control named 'A'"},
        {"{ \"controls\": [ { \"kind\": \"Frame\", \"name\": \"f\",\n"
         "    \"controls\": [ { \"kind\": \"Label\", \"name\": \"a\", \"top\": \"x\" } ] } ] }",
         380, "bad.json:2:58: 'top' is \"x\", not a number of twips"},
        {"{ \"form\": { \"widht\": 10 } }", 380, "bad.json:1:22: unknown key 'widht'"},
        {"[1, 2]", 380, "bad.json:1:1: 'the document' is [1,2], not an object"},
        {"", 380, "bad.json:1:1: not JSON: syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = write("bad.json", c.text);
        const HostError e = thrown_error([&] { form_file::load(path); });
        EXPECT_EQ(e.number(), c.number);
        // A reverse search limited to position 0 can match only at the start, so this asks whether
        // the description begins with the message.
        EXPECT_EQ(e.description().rfind(c.message, 0), 0u) << e.description();
        // Refusing a document must not touch the file it came from.
        EXPECT_EQ(read(path), c.text);
    }
}

// A frame holding a label, a user control and a picture box that holds a text box of its own.
const char* const kNested = R"({
  "form": { "name": "Anidado", "width": 6000, "height": 4000 },
  "controls": [
    { "kind": "Frame", "name": "fraUno", "left": 300, "top": 600, "width": 4000,
      "height": 2400, "tag": "1", "settings": { "Caption": "Uno", "BorderStyle": 1 },
      "controls": [
        { "kind": "Label", "name": "lblNota", "left": 120, "top": 240, "width": 1500,
          "height": 255, "settings": { "Caption": "Nota" } },
        { "progid": "Prueba.Grabador", "name": "grabador", "left": 120, "top": 600,
          "width": 1500, "height": 600, "bag": { "Cuenta": 3 } },
        { "kind": "PictureBox", "name": "picCaja", "left": 1800, "top": 600, "width": 2000,
          "height": 1500,
          "controls": [
            { "kind": "TextBox", "name": "txtDentro", "left": 60, "top": 60, "width": 1500,
              "height": 300, "settings": { "Text": "dentro" } } ] } ] },
    { "kind": "Label", "name": "lblFuera", "left": 300, "top": 3300, "width": 2000,
      "height": 255 }
  ]
})";

// Checks the two views of a nested form against each other: the form lists its controls flat, with
// a parent for each, while the file and its parsed document hold them inside one another.
TEST_F(FormFiles, ControlsInsideContainersAreLoadedInsideThemAndSavedNestedAsTheyWere) {
    const std::string path = write("anidado.json", kNested);
    auto form = form_file::load(path);
    // Every control is the form's, in the order listed, whatever holds it.
    std::vector<std::string> names;
    for (Element* c : form->controls()) names.push_back(c->display_name());
    // A container comes before what it holds, and all that it holds comes before its next sibling;
    // so txtDentro, two levels down, precedes lblFuera.
    EXPECT_EQ(names, (std::vector<std::string>{"fraUno", "lblNota", "grabador", "picCaja",
                                               "txtDentro", "lblFuera"}));
    struct Held {
        const char* control;
        // For a control at the top level this is the form's own name, since the form is its
        // parent.
        const char* holder;
    };
    for (const Held& h :
         {Held{"fraUno", "Anidado"}, Held{"lblNota", "fraUno"}, Held{"grabador", "fraUno"},
          Held{"picCaja", "fraUno"}, Held{"txtDentro", "picCaja"}, Held{"lblFuera", "Anidado"}}) {
        SCOPED_TRACE(h.control);
        ASSERT_NE(form->control(h.control), nullptr);
        ASSERT_NE(form->control(h.control)->parent(), nullptr);
        EXPECT_EQ(form->control(h.control)->parent()->name(), h.holder);
    }
    EXPECT_EQ(form->control("grabador")->get("Cuenta"), Variant(std::int32_t(3)));
    EXPECT_EQ(form->control("txtDentro")->left(), 60);  // from its container's corner
    // Counts controls at every level, while the parsed document below has only two at the top.
    EXPECT_EQ(form->get("Controls").to_object()->get("Count").to_long(), 6);

    form->control("txtDentro")->let("Text", Variant("cambiado"));
    form->control("grabador")->let("Cuenta", Variant(std::int32_t(9)));
    form_file::save(*form, path);
    const auto doc = form_file::parse(read(path), "anidado.json");
    ASSERT_EQ(doc.controls.size(), 2u);
    const FormFileControl& frame = doc.controls[0];
    EXPECT_EQ(frame.kind, ElementKind::Frame);
    EXPECT_EQ(frame.at.tag, "1");
    ASSERT_EQ(frame.controls.size(), 3u);
    EXPECT_EQ(frame.controls[0].name, "lblNota");
    // The bag of a control inside a frame is written like that of one on the form itself.
    EXPECT_EQ(frame.controls[1].bag.read("Cuenta", Variant()), Variant(std::int16_t(9)));
    ASSERT_EQ(frame.controls[2].controls.size(), 1u);
    EXPECT_EQ(frame.controls[2].controls[0].settings[0].value, Variant("cambiado"));
    EXPECT_TRUE(doc.controls[1].controls.empty());

    // Loading what was saved and saving it again gives the same text.
    const std::string first = read(path);
    // The argument is evaluated before save is called, so the file has been read in full by the
    // time it is replaced, and the temporary that load returned lives until save is done.
    form_file::save(*form_file::load(path), path);
    EXPECT_EQ(read(path), first);
}

TEST_F(FormFiles, AContainerHidesAndMovesWhatItHolds) {
    auto form = form_file::load(write("anidado.json", kNested));
    Element& frame = *form->control("fraUno");
    Element& text = *form->control("txtDentro");
    // A control's own flag says nothing of its containers, so this walks up from the control to
    // the form and stops at the first one that is hidden. For txtDentro that is picCaja, fraUno,
    // then the form.
    const auto effectively_visible = [](const Element& e) {
        for (const Element* x = &e; x; x = x->parent())
            if (!x->visible()) return false;
        return true;
    };
    EXPECT_TRUE(effectively_visible(text));
    // Only the frame is told to hide; the text box is found hidden two steps up, while lblFuera,
    // which stands outside the frame, is not affected.
    frame.let("Visible", Variant(false));
    EXPECT_FALSE(effectively_visible(text));
    EXPECT_TRUE(effectively_visible(*form->control("lblFuera")));
    frame.let("Visible", Variant(true));
    frame.move(900, 900, 4000, 2400);
    // What it holds keeps its own place, counted from the container.
    EXPECT_EQ(text.left(), 60);
    // The text box is in picCaja, and picCaja is still in the frame after the move.
    EXPECT_EQ(text.parent()->parent(), &frame);
}

TEST_F(FormFiles, OnlyAFrameOrPictureBoxOfTheSameFormHoldsControls) {
    auto form = std::make_shared<HostForm>("Uno");
    auto other = std::make_shared<HostForm>("Otro");
    // The braces give left, top, width, height and tag; a container may follow, and without one
    // the control goes on the form itself.
    Element& label = form->add_element(ElementKind::Label, "lbl", {0, 0, 100, 100, ""});
    Element& foreign = other->add_element(ElementKind::Frame, "fra", {0, 0, 100, 100, ""});
    // One wrong container for each half of the rule: the label is in the right form but is no
    // container, the frame is a container but belongs to another form.
    for (Element* container : {&label, &foreign}) {
        SCOPED_TRACE(container->name());
        const HostError e = thrown_error([&] {
            form->add_element(ElementKind::Label, "x", {0, 0, 10, 10, "", container});
        });
        EXPECT_EQ(e.number(), err::InvalidCall);
        // The refused control must not remain in the form under its name either.
        EXPECT_EQ(form->control("x"), nullptr);
    }
    // Containers in containers, as deep as a form file can hold them and no deeper.
    Element* holder = nullptr;
    // The first holder is null, which puts f1 on the form; each later frame goes into the one
    // before it, so the last stands at max_levels.
    for (int level = 1; level <= HostForm::max_levels; ++level)
        holder = &form->add_element(ElementKind::Frame, "f" + std::to_string(level),
                                    {0, 0, 100, 100, "", holder});
    // The label would stand one level below the deepest frame allowed.
    const HostError deep = thrown_error([&] {
        form->add_element(ElementKind::Label, "hondo", {0, 0, 10, 10, "", holder});
    });
    EXPECT_EQ(deep.number(), err::InvalidPropertyValue);
    // What is as deep as it may be is saved and read back whole.
    const std::string path = (folder / "hondo.json").string();
    form_file::save(*form, path);
    // The frames make max_levels controls, and the one more is "lbl", added to the form at the
    // start. Neither refused label, "x" or "hondo", is counted.
    EXPECT_EQ(form_file::load(path)->controls().size(), std::size_t(HostForm::max_levels) + 1);
}

// The opening brace counts as a level of its own. Dropping one bracket therefore gives 1 + 63 = 64
// levels, which is allowed, and keeping them all gives 65. Both texts are left unclosed, so the
// first is still refused, but for another reason.
TEST_F(FormFiles, SizeAndNestingLimitsAreRefusedBeforeParsing) {
    std::string deep;
    for (int i = 0; i < form_file::MaxNesting; ++i) deep += "[";
    // One level under the limit parses as far as the type check; one over does not.
    const HostError at_limit =
        thrown_error([&] { form_file::parse("{\"controls\":" + deep.substr(1), "deep.json"); });
    EXPECT_EQ(at_limit.description().find("nested"), std::string::npos);
    const HostError over =
        thrown_error([&] { form_file::parse("{\"controls\":" + deep + "\"[[[[\"", "deep.json"); });
    EXPECT_EQ(over.number(), 380);
    // The text before the brackets is 12 characters long, so the first bracket is at column 13 and
    // the 64th, which opens level 65, at 13 + 64 - 1 = 76. The place named is that of the first
    // bracket too many.
    EXPECT_EQ(over.description(), "deep.json:1:" + std::to_string(13 + form_file::MaxNesting - 1) +
                                      ": objects and lists are nested deeper than 64 levels");

    // One byte over the limit, and all blanks, so that the size is the reason given rather than
    // anything in the content.
    std::string big(form_file::MaxBytes + 1, ' ');
    const std::string path = write("big.json", big);
    const HostError large = thrown_error([&] { form_file::load(path); });
    EXPECT_EQ(large.number(), 380);
    EXPECT_NE(large.description().find("at most 16 MiB"), std::string::npos);
}

TEST_F(FormFiles, FilesThatCannotBeReadAreRefusedWithTheirNumbers) {
    EXPECT_EQ(thrown_error([&] { form_file::load((folder / "none.json").string()); }).number(),
              err::FileNotFound);
    // A folder exists but cannot be read as a file, so it gets 75 and not the number for a missing
    // file.
    EXPECT_EQ(thrown_error([&] { form_file::load(folder.string()); }).number(), 75);
    const std::string fifo = (folder / "fifo.json").string();
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here: a loader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Refused at once, not waited on.
    EXPECT_EQ(thrown_error([&] { form_file::load(fifo); }).number(), 75);
}

// A save replaces only a regular file: a FIFO or a folder where the file should be is refused,
// neither waited on nor replaced.
TEST_F(FormFiles, ASaveOverWhatIsNoRegularFileIsRefused) {
    // The form itself is good and could be saved, so a refusal can come only from what stands at
    // the path.
    auto form = form_file::load(write("pedidos.json", kForm));
    const std::string fifo = (folder / "fifo.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sub = (folder / "sub.json").string();
    fs::create_directory(sub);
    for (const std::string& path : {fifo, sub}) {
        SCOPED_TRACE(path);
        const HostError e = thrown_error([&] { form_file::save(*form, path); });
        EXPECT_EQ(e.number(), 75);
        EXPECT_NE(e.description().find("cannot save '" + path + "'"), std::string::npos)
            << e.description();
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(sub));
    // The loaded file, the FIFO and the folder: no partly written file was left beside them.
    EXPECT_EQ(files().size(), 3u);
}

TEST_F(FormFiles, AFailedWriteKeepsTheOldFileWholeAndLeavesNoNewFile) {
    const std::string path = write("pedidos.json", kForm);
    auto form = form_file::load(path);
    // Makes the text to be saved longer than the limit of 1024 set below, so that the write fails
    // on its way and not at the start.
    form->controls()[0]->let("Nota", Variant(std::string(4000, 'x')));
    const HostError e = test::with_file_size_limit(
        1024, [&] { return thrown_error([&] { form_file::save(*form, path); }); });
    EXPECT_EQ(e.number(), 75);
    // The message names the step that failed: the new text goes into a new file, which is why the
    // old one can still be whole.
    EXPECT_NE(e.description().find("cannot save '" + path + "': writing the new file"),
              std::string::npos)
        << e.description();
    EXPECT_EQ(read(path), kForm);
    EXPECT_EQ(files(), std::vector<std::string>{"pedidos.json"});

    // A value that a form file cannot hold fails before anything is written.
    form->controls()[0]->set("Dibujo",
                             Variant(PictureRef(std::make_shared<Picture>(1, 1, 0xFF000000u))));
    // on_write_properties skips Dibujo while it is null, so this is the first save that meets a
    // picture. The size limit no longer applies, which leaves the picture as the only reason to
    // fail.
    const HostError picture = thrown_error([&] { form_file::save(*form, path); });
    EXPECT_EQ(picture.number(), err::TypeMismatch);
    EXPECT_EQ(read(path), kForm);
    EXPECT_EQ(files(), std::vector<std::string>{"pedidos.json"});
}

TEST_F(FormFiles, ASaveWhereNoFileCanBeMadeReportsItAndKeepsTheOldFile) {
    // A parent that is a regular file refuses a new file to anyone, root included.
    const std::string not_a_folder = write("plain", "x");
    auto form = form_file::load(write("pedidos.json", kForm));
    const HostError e = thrown_error([&] { form_file::save(*form, not_a_folder + "/f.json"); });
    EXPECT_EQ(e.number(), 75);
    EXPECT_NE(e.description().find("Not a directory"), std::string::npos) << e.description();

    const fs::path locked = folder / "locked";
    fs::create_directories(locked);
    const std::string path = (locked / "pedidos.json").string();
    std::ofstream(path) << kForm;
    // Replaces the folder's permissions with read and search for all and write for none. The file
    // in it can still be read, but no file can be created there or renamed over it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    // Asks whether the limits bind this process at all: an ordinary user is refused and can test
    // the save directly, while root passes the check whatever the permission bits say.
    if (::access(locked.c_str(), W_OK) != 0) {
        const HostError ro = thrown_error([&] { form_file::save(*form, path); });
        EXPECT_EQ(ro.number(), 75);
        EXPECT_NE(ro.description().find("Permission denied"), std::string::npos);
    } else {
        // Root writes into read-only folders: the save is made by a child process that has given
        // up root for the unprivileged user, and tells by its exit status what it met.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is given up first, because once the user is no longer root the process may
            // not change its group. The access check then confirms that the folder is really
            // closed to the child; if not, status 3 tells the parent that there is nothing to
            // test.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::access(locked.c_str(), W_OK) == 0)
                ::_exit(3);
            // The child reports through _exit, which skips the exit handlers and buffered output
            // copied from the parent as well as this fixture's TearDown, which would delete the
            // folder that the parent still has to check.
            try {
                form_file::save(*form, path);
            } catch (const HostError& e) {
                // Only the expected refusal gives 0; another HostError gives 2, and a save that
                // went through reaches the 1 below.
                const bool denied = e.number() == 75 &&
                                    e.description().find("Permission denied") != std::string::npos;
                ::_exit(denied ? 0 : 2);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit status means something only if the child ended by exiting; one killed by a
        // signal fails here.
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "root here cannot give up its rights";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save was made; 2: it failed otherwise";
    }
    EXPECT_EQ(read(path), kForm);
    // The old file is the folder's only entry, so the refused save left nothing new behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// Every control and setting that a file lists keeps the place it stands at, however many there
// are: the reader finds them all in about one walk of the text (a file of a few thousand controls
// once took seconds, each place found by a walk from the start). Half the controls share one long
// line, the rest stand one to a line, and a repeated key counts where its last copy stands.
TEST_F(FormFiles, EveryControlAndSettingOfALongFileKeepsItsPlace) {
    constexpr int count = 3000;
    std::string text = "{\"controls\": [";
    // Offsets into the text of the values whose places are checked later, one of each per control.
    // Each is taken just before its value is appended, when the text's length is the offset of the
    // value's first character.
    std::vector<std::size_t> kinds, settings;
    for (int i = 0; i < count; ++i) {
        if (i) text += i >= count / 2 ? ",\n" : ", ";
        text += "{\"kind\": \"Label\", \"name\": \"l" + std::to_string(i) +
                "\", \"settings\": {\"Caption\": \"x\", \"Tag\": 1, \"Tag\": ";
        // This is the second "Tag" of the control, with the value 2; the first, with the value 1,
        // is the copy that must not be reported.
        settings.push_back(text.size());
        text += "2}, \"kind\": ";
        // "kind" also stands at the start of the control, so this too is the place of a last copy.
        kinds.push_back(text.size());
        text += "\"Label\"}";
    }
    text += "]}";
    std::vector<std::size_t> line_feeds;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') line_feeds.push_back(i);
    const auto place = [&](std::size_t offset) {
        const auto before = std::lower_bound(line_feeds.begin(), line_feeds.end(), offset);
        const std::size_t line = 1 + std::size_t(before - line_feeds.begin());
        const std::size_t line_start = before == line_feeds.begin() ? 0 : *(before - 1) + 1;
        return "long.json:" + std::to_string(line) + ":" + std::to_string(offset - line_start + 1);
    };
    const FormFileDocument doc = form_file::parse(text, "long.json");
    ASSERT_EQ(doc.controls.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const FormFileControl& c = doc.controls[std::size_t(i)];
        // A control's place is that of its kind's value, not of its opening brace.
        ASSERT_EQ(c.where, place(kinds[std::size_t(i)])) << i;
        // Three keys were written, but the two "Tag" entries become one setting.
        ASSERT_EQ(c.settings.size(), 2u) << i;
        EXPECT_EQ(c.settings[1].name, "Tag");
        ASSERT_EQ(c.settings[1].where, place(settings[std::size_t(i)])) << i;
    }
}

// An object of many keys, such as the bag of a tab container with a name for each of its tabs,
// reads whole and writes back the same (the reader looks its keys up by hash, not one by one);
// a key given twice takes its last value.
TEST_F(FormFiles, ABagOfThousandsOfKeysReadsWholeAndWritesBackTheSame) {
    // Also the largest signed 16-bit number, so the count written under "SolapaBag" is at the top
    // of that range.
    constexpr int tabs = 32767;
    // No class is registered here under this progid; parse does not need one, since it creates no
    // controls.
    std::string text = R"({"controls": [{"progid": "SolapasLustrin.Solapa", "name": "s", "bag": {)";
    text += R"("SolapaBag": 32767, "NombreSolapa7": "primero")";
    // Tab 7 is named again in this loop, after the "primero" above, so its later value has to win.
    // The blanks around each name are there to be kept.
    for (int i = 1; i <= tabs; ++i)
        text +=
            ",\n\"NombreSolapa" + std::to_string(i) + "\": \"  Tab " + std::to_string(i) + "  \"";
    text += "}}]}";
    const FormFileDocument doc = form_file::parse(text, "tabs.json");
    ASSERT_EQ(doc.controls.size(), 1u);
    const PropertyBag& bag = doc.controls[0].bag;
    // 32767 names and "SolapaBag"; the repeated name of tab 7 adds no entry.
    EXPECT_EQ(bag.entries().size(), std::size_t(tabs) + 1);
    EXPECT_EQ(bag.read("SolapaBag", Variant()).to_long(), tabs);
    EXPECT_EQ(bag.read("NombreSolapa7", Variant()), Variant("  Tab 7  ")) << "the last value";
    EXPECT_EQ(bag.read("NombreSolapa32767", Variant()), Variant("  Tab 32767  "));

    // Writes the document to text and parses that, with no file or control involved, so a
    // difference in the entries would come from the writer or the reader alone.
    const FormFileDocument again = form_file::parse(form_file::text(doc), "tabs.json");
    ASSERT_EQ(again.controls.size(), 1u);
    EXPECT_EQ(again.controls[0].bag.entries(), bag.entries());
}

}  // namespace
}  // namespace lustrin
