// Form code as `lustrin run` runs it: the sandbox, handlers bound by name, and errors that are
// shown while the form goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FormRunner.h"
#include "Log.h"
#include "RecordingServices.h"
#include "ScriptHost.h"
#include "hosting/FormFile.h"
#include "hosting/HostForm.h"
#include "hosting/Services.h"
#include "hosting/UserControl.h"
#include "hosting/qt/HandlerErrors.h"
#include "testing/Screenshot.h"

namespace lustrin {
namespace {

constexpr const char* Form = R"({
  "form": { "name": "Prueba", "width": 6000, "height": 3000 },
  "controls": [
    { "progid": "Faldren.Progreso", "name": "barra", "left": 120, "top": 120,
      "width": 3945, "height": 390 },
    { "kind": "CommandButton", "name": "cmdMas", "left": 120, "top": 900, "width": 1200,
      "height": 400, "settings": { "Caption": "+10" } },
    { "kind": "CommandButton", "name": "cmdFalla", "left": 1500, "top": 900, "width": 1200,
      "height": 400 },
    { "kind": "Label", "name": "lblEstado", "left": 120, "top": 1500, "width": 5000,
      "height": 300 } ] })";

class FormCode : public ::testing::Test {
protected:
    void SetUp() override { test::ensure_qt_application(); }

    std::shared_ptr<HostForm> open(const std::string& code) {
        host.enter_form_mode();
        return host.open_form(form_file::parse(Form, "prueba.json"), code, "prueba.lua");
    }
    // A click as the event loop delivers it: nothing of the script is running.
    static void click(HostForm& form, const std::string& name) {
        Element* button = form.control(name);
        ASSERT_NE(button, nullptr) << name;
        std::vector<Variant> none;
        if (ElementEventSink* sink = button->event_sink())
            sink->element_event(*button, "Click", none);
    }
    std::vector<std::string> message_boxes() {
        std::vector<std::string> boxes;
        for (const std::string& line : log.take())
            if (line.rfind("msgbox", 0) == 0) boxes.push_back(line);
        return boxes;
    }
    static std::string caption(HostForm& form, const std::string& name) {
        return form.control(name)->get("Caption").to_string();
    }

    Log log;
    RecordingServices services{log};
    ScopedServices installed{services};
    ScriptHost host{log, services};
};

TEST_F(FormCode, HandlersNamedAfterTheirControlAndEventRunWhenTheEventArrives) {
    const auto form = open(R"lua(
        function Form_Load() barra.Value = 20 end
        function cmdMas_Click() barra.Value = barra.Value + 10 end
        function barra_Cambio() lblEstado.Caption = "cambio " .. barra.Value end
        function barra_ayuda() end -- named like a handler, but there is no such event
    )lua");
    EXPECT_EQ(form->control("barra")->get("Value").to_long(), 20);
    click(*form, "cmdMas");
    click(*form, "cmdMas");
    EXPECT_EQ(form->control("barra")->get("Value").to_long(), 40);
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(FormCode, AFailingHandlerIsShownWithItsNameAndLineAndTheFormGoesOn) {
    const auto form = open(R"lua(
        function cmdFalla_Click()
          error("se rompió")
        end
        function cmdMas_Click() lblEstado.Caption = "sigue" end
    )lua");
    click(*form, "cmdFalla");
    const std::vector<std::string> boxes = message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Error in cmdFalla_Click: prueba.lua:3: se rompió"), std::string::npos)
        << boxes[0];
    click(*form, "cmdMas");
    EXPECT_EQ(caption(*form, "lblEstado"), "sigue");
}

// A tab container and a window frame, whose handlers' errors reach the control that raised the
// event: what the control's trap does with an error is what the person sees.
constexpr const char* Controls = R"({
  "form": { "name": "Controles", "width": 9600, "height": 4000, "border": "none" },
  "controls": [
    { "progid": "SolapasLustrin.Solapa", "name": "solapas", "left": 300, "top": 600,
      "width": 4800, "height": 2400, "bag": { "SolapaBag": 3 } },
    { "kind": "Label", "name": "lblEstado", "left": 5400, "top": 600, "width": 3000,
      "height": 300 },
    { "progid": "VentanasGlaucia.formulario", "name": "marco", "left": 0, "top": 0,
      "width": 9600, "height": 4000 } ] })";

// What the event loop does with a control's call: the window delivers it and shows what escapes.
void delivered(Element& control, std::string_view call) {
    qt::report_handler_errors(
        [&] { dynamic_cast<UserControl&>(*control.object()).deliver(call, {}); });
}

TEST_F(FormCode, ATabSwitchGoesOnPastAFailingHandlerAtAnyStep) {
    for (const char* failing : {"Click", "OcultarFrameSolapa", "MostrarFrameSolapa"}) {
        SCOPED_TRACE(failing);
        // Each form in a host of its own, whose globals name that form's controls.
        ScriptHost host{log, services};
        host.enter_form_mode();
        const std::string code = "local failing = '" + std::string(failing) + "'\n" + R"lua(
            ran = {}
            local function step(name)
              return function()
                ran[#ran + 1] = name
                lblEstado.Caption = table.concat(ran, ",")
                if name == failing then error("roto") end
              end
            end
            solapas_Click = step("Click")
            solapas_OcultarFrameSolapa = step("OcultarFrameSolapa")
            solapas_MostrarFrameSolapa = step("MostrarFrameSolapa")
        )lua";
        const auto form =
            host.open_form(form_file::parse(Controls, "controles.json"), code, "controles.lua");
        Element& tabs = *form->control("solapas");
        Element* header = dynamic_cast<UserControl&>(*tabs.object()).surface().find("Pestana", 3);
        ASSERT_NE(header, nullptr);
        delivered(*header, "GotFocus");
        EXPECT_EQ(tabs.get("SolapaActiva").to_integer(), 3);
        EXPECT_TRUE(
            dynamic_cast<UserControl&>(*header->object()).surface().find("FrameActiva")->visible());
        EXPECT_EQ(caption(*form, "lblEstado"), "Click,OcultarFrameSolapa,MostrarFrameSolapa");
        EXPECT_TRUE(message_boxes().empty()) << "a switch reports no error";
    }
}

TEST_F(FormCode, AFailingCloseHandlerShowsTheFramesMessageAndTheFormStays) {
    host.enter_form_mode();
    const auto form = host.open_form(form_file::parse(Controls, "controles.json"), R"lua(
        function marco_BotonCerrarclick()
          error("no se cierra")
        end
        function marco_Tamano() error("sin altura") end
    )lua",
                                     "controles.lua");
    Element& frame = *form->control("marco");
    Element* close = dynamic_cast<UserControl&>(*frame.object()).surface().find("Cerrar");
    ASSERT_NE(close, nullptr);
    qt::report_handler_errors([&] { close->event_sink()->element_event(*close, "Click", {}); });
    std::vector<std::string> boxes = message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], R"(msgbox critical "Zandor Fellamir - Vantanitas Glaucia" )"
                        R"("Error Cerrar_click: controles.lua:3: no se cierra")");
    EXPECT_FALSE(form->unloaded());

    // The size toggle has no trap: its handler's error reaches the event loop, which shows it
    // under the handler's name, as it does any handler's.
    frame.let("alto2", 5000);
    Element* toggle = dynamic_cast<UserControl&>(*frame.object()).surface().find("Tamano");
    qt::report_handler_errors([&] { toggle->event_sink()->element_event(*toggle, "Click", {}); });
    boxes = message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Error in marco_Tamano: controles.lua:5: sin altura"),
              std::string::npos)
        << boxes[0];
}

TEST_F(FormCode, CodeCannotReachFilesCommandsModulesOrBinaryChunks) {
    struct Attempt {
        const char* code;
        const char* told;
    };
    const Attempt attempts[] = {
        {"return io.open('/etc/hostname')", "may not use 'io'"},
        {"return os.execute('true')", "may not use 'os'"},
        {"return require('os')", "may not use 'require'"},
        {"return package.loaded", "may not use 'package'"},
        {"return debug.getinfo(1)", "may not use 'debug'"},
        {"return dofile('/etc/hostname')", "may not use 'dofile'"},
        {"return loadfile('/etc/hostname')", "may not use 'loadfile'"},
        {"return load(string.dump(function() end), 'x', 'b')", "may not load binary chunks"},
        {"return assert(load(string.dump(function() end)))", "attempt to load a binary chunk"},
    };
    std::string code = "results = {}\n";
    for (const Attempt& a : attempts)
        code += "results[#results + 1] = select(2, pcall(function() " + std::string(a.code) +
                " end))\n";
    code += "lblEstado.Caption = table.concat(results, '|')\n";
    const auto form = open(code);
    const std::string results = caption(*form, "lblEstado");
    for (const Attempt& a : attempts)
        EXPECT_NE(results.find(a.told), std::string::npos) << a.code << " gave: " << results;
    // A text chunk still loads and runs.
    const auto second = host.open_form(
        form_file::parse(Form, "b.json"),
        "lustrin.child(form, 'lblEstado').Caption = load('return 6 * 7')()", "b.lua");
    EXPECT_EQ(caption(*second, "lblEstado"), "42");
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(FormCode, AnErrorInTheCodeItselfIsShownAndWhatItDefinedStillRuns) {
    const auto form = open(R"lua(
        function cmdMas_Click() lblEstado.Caption = "vivo" end
        local x = nil + 1
    )lua");
    const std::vector<std::string> boxes = message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("the form's code: prueba.lua:3:"), std::string::npos) << boxes[0];
    click(*form, "cmdMas");
    EXPECT_EQ(caption(*form, "lblEstado"), "vivo");
}

}  // namespace
}  // namespace lustrin

namespace lustrin {
namespace {

// Each example form, started with its code, looks as its committed picture does; so do the
// gallery's other tabs and its second height, reached as the user reaches them.
TEST(Examples, EachFormLooksAsItsPicture) {
    test::ensure_qt_application();
    const std::filesystem::path folder = test::reference_folder("examples");
    if (folder.empty()) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set";
    struct View {
        const char* form;
        const char* picture;
        std::function<void(HostForm&)> then;
    };
    const auto tab = [](int n) {
        return [n](HostForm& form) {
            form.control("solapas")->let("SolapaActiva", Variant(std::int16_t(n)));
        };
    };
    const View views[] = {
        {"gallery", "gallery", {}},
        {"gallery", "gallery_aspecto", tab(2)},
        {"gallery", "gallery_acerca", tab(3)},
        {"gallery", "gallery_alta",
         [](HostForm& form) { form.control("marco")->call("PonerAltura2"); }},
        {"login", "login", {}},
        {"settings", "settings", {}},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.picture);
        Log log;
        RecordingServices services{log};
        ScopedServices installed{services};
        ScriptHost host{log, services};
        host.enter_form_mode();
        const std::string name = view.form;
        const FormSource source = read_form_source((folder / name / (name + ".json")).string());
        const auto form = host.open_form(form_file::parse(source.form_text, source.form_name),
                                         source.code_text, source.code_name);
        if (view.then) view.then(*form);
        for (const std::string& line : log.take()) EXPECT_NE(line.rfind("msgbox", 0), 0u) << line;
        test::expect_matches_reference(qt::render_form(*form), folder / name, view.picture);
    }
}

}  // namespace
}  // namespace lustrin
