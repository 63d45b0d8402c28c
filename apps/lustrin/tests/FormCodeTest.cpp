// Form code as `lustrin run` runs it: the sandbox, handlers bound by name, errors that are shown
// while the form goes on, and the time and memory that each call may take.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "FormRunner.h"
#include "FormSandbox.h"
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

// Opens a small form with Lua code in a ScriptHost, clicks its buttons through their event sinks,
// and judges the outcome from control properties and the "msgbox" lines of the log. The form below
// gives the code its globals: a progress bar, two buttons and a label that serves as the code's
// output. The last test takes the same path with the example forms on disk, then compares each
// rendered form with its reference picture.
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
    // Runs after the members below are constructed, but before a test body can open a form.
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

    // The order matters: each member uses those above it, and destruction runs in reverse, so the
    // host goes while the services and the log still exist.
    Log log;
    RecordingServices services{log};
    ScopedServices installed{services};
    ScriptHost host{log, services};
};

// Form code with limits of its own (0: none), set as `lustrin run` sets them, for one case of a
// table.
struct LimitedForm {
    LimitedForm(const std::string& code, double seconds, std::size_t mebibytes) {
        host.enter_form_mode();
        host.set_limits(seconds, mebibytes << 20);
        form = host.open_form(form_file::parse(Form, "prueba.json"), code, "prueba.lua");
    }
    // Runs the event loop until something is logged, for at most a minute: far longer than any
    // limit that a test sets.
    void run_events_until_logged() {
        const QDeadlineTimer patience(60'000);
        while (log.lines().empty() && !patience.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    std::vector<std::string> message_boxes() {
        std::vector<std::string> boxes;
        for (const std::string& line : log.take())
            if (line.rfind("msgbox", 0) == 0) boxes.push_back(line);
        return boxes;
    }

    Log log;
    RecordingServices services{log};
    ScopedServices installed{services};
    ScriptHost host{log, services};
    std::shared_ptr<HostForm> form;
};

TEST_F(FormCode, HandlersNamedAfterTheirControlAndEventRunWhenTheEventArrives) {
    const auto form = open(R"lua(
        function Form_Load() barra.Value = 20 end
        function cmdMas_Click() barra.Value = barra.Value + 10 end
        function barra_Cambio() lblEstado.Caption = "cambio " .. barra.Value end
        function barra_ayuda() end -- named like a handler, but there is no such event
    )lua");
    // Form_Load has already run when open returns; the two clicks then take the value from 20 to
    // 30 to 40.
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

TEST_F(FormCode, AnErrorOfAMillionCharactersReachesTheLogWhole) {
    const auto form = open(R"lua(
        function cmdFalla_Click() error(string.rep("z", 1000000), 0) end
    )lua");
    click(*form, "cmdFalla");
    const std::vector<std::string> boxes = message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(
        boxes[0].find("Error in cmdFalla_Click: prueba.lua:2: " + std::string(1000000, 'z') + "\""),
        std::string::npos)
        << boxes[0].substr(0, 120);
}

TEST_F(FormCode, AFormUnloadedByItsOwnHandlerIsFreedOnceTheEventLoopIsBackAndLuaHoldsNoneOfIt) {
    std::weak_ptr<HostForm> weak;
    {
        const auto form = open(R"lua(
            function cmdMas_Click()
              form:Unload()
              -- Still whole in its own handler, and after it while the event goes on.
              lblEstado.Caption = "unloaded"
              form, barra, cmdMas, cmdFalla, lblEstado = nil, nil, nil, nil, nil
            end
            function cmdFalla_Click() error("a handler of an unloaded form ran") end
        )lua");
        weak = form;
        click(*form, "cmdMas");
        EXPECT_TRUE(form->unloaded());
        EXPECT_EQ(caption(*form, "lblEstado"), "unloaded");
        // An unloaded form hears nothing: its handlers are gone.
        QCoreApplication::processEvents();
        click(*form, "cmdFalla");
        EXPECT_TRUE(message_boxes().empty());
    }
    // Let go by the host at the event loop's turn, and by Lua as it collects what nothing holds.
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());

    // One that Lua still holds stays.
    {
        const auto kept = host.open_form(form_file::parse(Form, "kept.json"), R"lua(
            local mine = form
            lustrin.on(lustrin.child(form, "cmdMas"), "Click", function()
              kept = mine
              mine:Unload()
            end)
            form = nil
        )lua",
                                         "kept.lua");
        weak = kept;
        click(*kept, "cmdMas");
        EXPECT_TRUE(kept->unloaded());
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(weak.expired());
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

// An endless loop ends at the time limit wherever form code runs, the box names the handler and
// the line of the loop, and the form goes on: a later handler runs.
TEST_F(FormCode, AnEndlessLoopEndsAtTheTimeLimitWhereverItRunsAndTheFormGoesOn) {
    struct Place {
        const char* where;
        const char* code;  // line 1 defines cmdMas_Click; the loop is on line 3
        bool click;        // the loop's handler is cmdFalla's Click, clicked as the event loop does
        bool timer;        // the loop is a timer's, which the event loop ticks
        const char* box;
    };
    const Place places[] = {
        {"the code itself", "\n\nwhile true do end\n", false, false,
         "Error in the form's code: prueba.lua:3: ran longer than 0.25 s"},
        {"Form_Load", "\nfunction Form_Load()\n  while true do end\nend\n", false, false,
         "Error in Form_Load: prueba.lua:3: ran longer than 0.25 s"},
        {"a click handler",
         "\nfunction cmdFalla_Click()\n  local n = 0 while true do n = n + 1 end\nend\n", true,
         false, "Error in cmdFalla_Click: prueba.lua:3: ran longer than 0.25 s"},
        {"a timer", "\nlustrin.timer(1, function()\n  while true do end\nend)\n", false, true,
         "Error in timer 1: prueba.lua:3: ran longer than 0.25 s"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.where);
        LimitedForm run(
            std::string("function cmdMas_Click() lblEstado.Caption = 'sigue' end") + place.code,
            0.25, 0);
        if (place.click) click(*run.form, "cmdFalla");
        if (place.timer) run.run_events_until_logged();
        const std::vector<std::string> boxes = run.message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(place.box), std::string::npos) << boxes[0];
        click(*run.form, "cmdMas");
        EXPECT_EQ(caption(*run.form, "lblEstado"), "sigue");
    }
}

// Nothing that form code catches errors with keeps it going past its time: pcall, xpcall, a
// coroutine's resume and close, errors in __close, __index and gsub's function all hand the
// error on, and each loop ends in one box.
TEST_F(FormCode, ALoopThatCatchesTheTimeLimitsErrorStillEnds) {
    const char* const loops[] = {
        "while true do pcall(function() while true do end end) end",
        "while true do xpcall(function() while true do end end, function(m) return m end) end",
        "while true do coroutine.resume(coroutine.create(function() while true do pcall(error) end "
        "end)) end",
        "local co = coroutine.wrap(function() while true do coroutine.yield() end end) "
        "while true do pcall(co) end",
        "while true do local co = coroutine.create(function() local c <close> = "
        "setmetatable({}, {__close = function() while true do end end}) coroutine.yield() end) "
        "coroutine.resume(co) coroutine.close(co) end",
        "while true do pcall(string.gsub, 'aaa', 'a', function() while true do end end) end",
        "local t = setmetatable({}, {__index = function() while true do end end}) "
        "while true do pcall(function() return t.x end) end",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        LimitedForm run(std::string("function cmdFalla_Click() ") + loop +
                            " end\nfunction cmdMas_Click() lblEstado.Caption = 'sigue' end",
                        0.2, 0);
        click(*run.form, "cmdFalla");
        const std::vector<std::string> boxes = run.message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Error in cmdFalla_Click: "), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("ran longer than 0.2 s"), std::string::npos) << boxes[0];
        click(*run.form, "cmdMas");
        EXPECT_EQ(caption(*run.form, "lblEstado"), "sigue");
    }
}

// A finalizer runs with Lua's hooks off, where no limit could end its loop: form code may not
// set one.
TEST_F(FormCode, CodeCannotGiveATableAFinalizer) {
    const auto form = open(R"lua(
        local ok, message = pcall(setmetatable, {}, {__gc = function() while true do end end})
        lblEstado.Caption = message
        -- A metatable without one is set as before.
        local t = setmetatable({}, {__index = function() return 7 end})
        lblEstado.Tag = t.x
    )lua");
    EXPECT_NE(caption(*form, "lblEstado").find("may not give a table a finalizer (__gc)"),
              std::string::npos)
        << caption(*form, "lblEstado");
    EXPECT_EQ(form->control("lblEstado")->get("Tag").to_string(), "7");
}

// A call that takes more memory than the limit ends with Lua's "not enough memory", whether the
// code grows a table, doubles a string or reads a property of a control at every step (a text
// that the host pushes, which is never refused halfway: Lua's error would leave the host's
// bookkeeping half done); the memory is collected and the form goes on: the same bomb ends the
// same way, and a handler that takes a few MiB runs.
TEST_F(FormCode, AMemoryBombEndsWithNotEnoughMemoryAndTheFormGoesOn) {
    const char* const bombs[] = {
        "local t = {} while true do t[#t + 1] = {} end",
        "local s = 'x' while true do s = s .. s end",
        ("lblEstado.Caption = string.rep('x', 100) "
         "local t = {} while true do t[#t + 1] = lblEstado.Caption end"),
    };
    for (const char* bomb : bombs) {
        SCOPED_TRACE(bomb);
        LimitedForm run(std::string("function cmdFalla_Click() ") + bomb +
                            " end\nfunction cmdMas_Click() local t = {} for i = 1, 200000 do "
                            "t[i] = i end lblEstado.Caption = #t end",
                        0, 16);
        for (int round = 0; round < 2; ++round) {
            click(*run.form, "cmdFalla");
            const std::vector<std::string> boxes = run.message_boxes();
            ASSERT_EQ(boxes.size(), 1u) << "round " << round;
            EXPECT_NE(boxes[0].find("Error in cmdFalla_Click: not enough memory (the code may "
                                    "take at most 16 MiB)"),
                      std::string::npos)
                << boxes[0];
            EXPECT_LT(run.host.limits().memory_in_use(), std::size_t(4) << 20);
        }
        click(*run.form, "cmdMas");
        EXPECT_EQ(caption(*run.form, "lblEstado"), "200000");
        EXPECT_TRUE(run.message_boxes().empty());
    }
}

// Without limits, code takes what it asks for and runs as long as it runs.
TEST_F(FormCode, LimitsOfZeroLimitNothing) {
    LimitedForm run(R"lua(
        local t = {} for i = 1, 3000000 do t[i] = i end
        lblEstado.Caption = #t
    )lua",
                    0, 0);
    EXPECT_EQ(caption(*run.form, "lblEstado"), "3000000");
    EXPECT_GT(run.host.limits().memory_in_use(), std::size_t(32) << 20);
    EXPECT_TRUE(run.message_boxes().empty());
}

}  // namespace
}  // namespace lustrin

namespace lustrin {
namespace {

// The clock of a call stands still while the user is waited for, and a call made meanwhile has
// a whole limit; without a wait, a call made inside another shares its deadline.
TEST(CallLimits, TimeSpentWaitingForTheUserIsNotTheCodes) {
    using namespace std::chrono_literals;
    lua_State* L = luaL_newstate();
    {
        CallLimits limits;
        limits.attach(L);
        limits.set_time_limit(1);
        {
            const CallLimits::Call call(limits);
            {
                const CallLimits::Wait wait(limits);
                std::this_thread::sleep_for(1200ms);
                const CallLimits::Call during(limits);
                EXPECT_FALSE(limits.overdue());
            }
            EXPECT_FALSE(limits.overdue());
            std::this_thread::sleep_for(1200ms);
            EXPECT_TRUE(limits.overdue());
            const CallLimits::Call nested(limits);
            EXPECT_TRUE(limits.overdue());
        }
        EXPECT_FALSE(limits.overdue());
        lua_close(L);
    }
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

// The examples whose window is the window frame's answer its Minimizate, raised by a double
// click on the title, by minimising their form; the settings dialog has no frame.
TEST(Examples, ADoubleClickOnTheFramesTitleMinimisesTheForm) {
    test::ensure_qt_application();
    const std::filesystem::path folder = test::reference_folder("examples");
    if (folder.empty()) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set";
    for (const std::string name : {"gallery", "login"}) {
        SCOPED_TRACE(name);
        Log log;
        RecordingServices services{log};
        ScopedServices installed{services};
        ScriptHost host{log, services};
        host.enter_form_mode();
        const FormSource source = read_form_source((folder / name / (name + ".json")).string());
        const auto form = host.open_form(form_file::parse(source.form_text, source.form_name),
                                         source.code_text, source.code_name);
        Element* frame = form->control("marco");
        ASSERT_NE(frame, nullptr);
        auto* control = dynamic_cast<UserControl*>(frame->object().get());
        ASSERT_NE(control, nullptr);
        Element* title = control->surface().find_path("Label1(0)");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(form->window_state(), HostForm::Normal);
        std::vector<Variant> none;
        title->event_sink()->element_event(*title, "DblClick", none);
        EXPECT_EQ(form->window_state(), HostForm::Minimized);
        for (const std::string& line : log.take()) EXPECT_NE(line.rfind("msgbox", 0), 0u) << line;
    }
}

}  // namespace
}  // namespace lustrin
