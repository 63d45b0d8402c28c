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
