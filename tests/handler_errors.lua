-- A control's member that raises an error midway through an event handler: the error comes out
-- of the call that caused the event, what the handler did before it stays done, and the form and
-- every control on it go on working: the same event again, other controls, a screenshot.

local function expect(what, got, want)
    if got ~= want then
        error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2)
    end
end

local form = lustrin.form{width = 6000, height = 1800, caption = "Handlers"}
local header = form:add("PestanasLustrin.Pestana", "pestana", {left = 15, top = 0, width = 1395, height = 270})
local bar = form:add("Faldren.Progreso", "barra", {left = 15, top = 600, width = 3945, height = 390})
bar.Max = 10

local fail = true
local steps = {}
lustrin.on(header, "TeclaPulsada", function(direccion)
    steps[#steps + 1] = direccion
    bar.Value = 4                      -- done before the failure
    if fail then
        bar.MostrarPorcentaje = true
        bar.Value = 2147483647         -- n x 100 overflows in percentage mode: error 6
    end
    bar.Value = 7
end)

local ok, message = pcall(lustrin.notify, header, "KeyDown", 39, 0)
assert(not ok, "the failing member raised nothing")
assert(tostring(message):match("6: Overflow"), message)
expect("steps taken", #steps, 1)
expect("value set before the failure", bar.Value, 4)
expect("caption of that value", lustrin.child(bar, "Caption").Caption, " 4")

-- The form runs on: the same event, with the handler now going through.
fail = false
lustrin.notify(header, "KeyDown", 37, 0)
expect("second event", steps[2], "Izquierda")
expect("value after the second event", bar.Value, 7)
expect("caption after the second event", lustrin.child(bar, "Caption").Caption, " 70%")
expect("controls", form.Controls.Count, 2)
header.Leyenda = "Otra"
header.Activa = true
form.Caption = "Still here"
expect("form caption", form.Caption, "Still here")
lustrin.png(form, "handler_errors.png")

-- A handler that raises its own error leaves things the same way.
lustrin.on(header, "TeclaPulsada", function() error("handler gave up") end)
ok, message = pcall(lustrin.notify, header, "KeyDown", 39, 0)
assert(not ok and tostring(message):match("handler gave up"), message)
expect("value after a handler's own error", bar.Value, 7)
bar.Value = 9
expect("bar still answers", lustrin.child(bar, "Caption").Caption, " 90%")

-- A control that traps its errors traps a handler's too, as the runtime's error 440 with the
-- handler's message as its description. A tab switch goes on past a handler that fails at any of
-- its steps, and setting SolapaActiva reports nothing; the events after the failing one are
-- raised, the entered tab ends active with its header lit.
local tabs = form:add("SolapasLustrin.Solapa", "solapa", {left = 15, top = 0, width = 4800, height = 2400,
    bag = {SolapaBag = 3}})
local function lit(n)
    return lustrin.child(lustrin.child(tabs, "Pestana(" .. n .. ")"), "FrameActiva").Visible
end
local steps = {"Click", "OcultarFrameSolapa", "MostrarFrameSolapa"}
local failing
for _, event in ipairs(steps) do
    lustrin.on(tabs, event, function() if event == failing then error("falla " .. event) end end)
end
for _, event in ipairs(steps) do
    failing = nil
    tabs.SolapaActiva = 1
    lustrin.log()
    failing = event
    ok, message = pcall(function() tabs.SolapaActiva = 3 end)
    assert(ok, message)
    expect(event .. ": active", tabs.SolapaActiva, 3)
    expect(event .. ": tab 3 lit", lit(3), true)
    expect(event .. ": tab 1 dark", lit(1), false)
    local raised = {}
    for _, line in ipairs(lustrin.log()) do
        if line:match("^event solapa%.") then raised[#raised + 1] = line:match("^event solapa%.(%a+)") end
    end
    local others = {}
    for _, step in ipairs(steps) do if step ~= event then others[#others + 1] = step end end
    expect(event .. ": the events that went through", table.concat(raised, ","), table.concat(others, ","))
end

-- The frame's close button shows its message with the handler's, and the form stays loaded.
local frame_form = lustrin.form{width = 6000, height = 3000, borderless = true, name = "Marco"}
local frame = frame_form:add("VentanasGlaucia.formulario", "marco", {left = 0, top = 0, width = 6000, height = 3000})
lustrin.on(frame, "BotonCerrarclick", function() error("no se cierra") end)
lustrin.log()
ok, message = pcall(lustrin.notify, lustrin.child(frame, "Cerrar"), "Click")
assert(ok, message)
local log = lustrin.log()
expect("one line", #log, 1)
assert(log[1]:match('^msgbox critical "Zandor Fellamir %- Vantanitas Glaucia" "Error Cerrar_click: ' ..
                    '[^"]*handler_errors%.lua:%d+: no se cierra"$'), log[1])
expect("still loaded", frame_form.Controls.Count, 1)

-- The size toggle has no trap: its handler's error comes out of the click, unchanged.
frame.alto2 = 4500
lustrin.on(frame, "Tamano", function() error("sin altura") end)
ok, message = pcall(lustrin.notify, lustrin.child(frame, "Tamano"), "Click")
assert(not ok and message:match("handler_errors%.lua:%d+: sin altura$"), message)
assert(not message:match("^440: "), "the handler's message comes back as it raised it: " .. message)
