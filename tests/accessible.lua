-- What a screen reader is told of a form, read headless with lustrin.accessible: the window
-- frame's buttons, the tab container's tabs, the bars, labels that name what follows them, the
-- pages that show and hide with their tabs; and the pieces pressed as a screen reader presses
-- them.

local expect = dofile((arg[0]:match("^(.*)/") or ".") .. "/lib/expect.lua")

-- One line a piece: role 'name' [value] current of minimum..maximum {states} (description)
-- actions, its children indented below it.
local function outline(n, depth, out)
    depth = depth or 0
    out = out or {}
    local line = string.rep("  ", depth) .. n.role
    if n.name ~= "" then line = line .. " '" .. n.name .. "'" end
    if n.value ~= "" then line = line .. " [" .. n.value .. "]" end
    if n.current then line = line .. string.format(" %s of %s..%s", n.current, n.minimum, n.maximum) end
    if #n.states > 0 then line = line .. " {" .. table.concat(n.states, ",") .. "}" end
    if n.description then line = line .. " (" .. n.description .. ")" end
    if n.actions then line = line .. " " .. table.concat(n.actions, ",") end
    out[#out + 1] = line
    for _, c in ipairs(n.children) do outline(c, depth + 1, out) end
    return table.concat(out, "\n")
end

-- The piece with this role and name, depth first.
local function find(n, role, name)
    if n.role == role and n.name == name then return n end
    for _, c in ipairs(n.children) do
        local found = find(c, role, name)
        if found then return found end
    end
end

local form = lustrin.form{width = 9000, height = 6000, caption = "Prueba", name = "Principal"}
local marco = form:add("VentanasGlaucia.formulario", "marco", {width = 9000, height = 6000})
local solapa = form:add("SolapasLustrin.Solapa", "solapa", {left = 300, top = 600, width = 8400,
    height = 4500, bag = {SolapaBag = 3, NombreSolapa1 = "  Uno  ", NombreSolapa2 = "  Dos  ",
                          NombreSolapa3 = "  Tres  "}})
local page1 = form:add("Frame", "fraUno", {left = 450, top = 1200, width = 8000, height = 3000, tag = "1"})
local label = form:add("Label", "lblAvance", {left = 150, top = 300, width = 3000, height = 255,
                                              container = page1})
label.Caption = "&Avance"
local bar = form:add("Faldren.Progreso", "barra", {left = 150, top = 600, width = 6000, height = 285,
                                                   container = page1})
bar.MostrarPorcentaje = true
bar.Max = 200
bar.Value = 50
local ok = form:add("CommandButton", "cmdAceptar", {left = 150, top = 1200, width = 1500, height = 420,
                                                    container = page1})
ok.Caption = "Ac&eptar"
local page2 = form:add("Frame", "fraDos", {left = 450, top = 1200, width = 8000, height = 3000, tag = "2"})
page2.Caption = "Datos"
page2.Visible = false
form:add("Label", "lblNombre", {left = 150, top = 300, width = 1500, height = 255, container = page2})
    .Caption = "Nombre:"
form:add("TextBox", "txtNombre", {left = 1800, top = 300, width = 3000, height = 300, container = page2})
    .Text = "Ana"
lustrin.on(solapa, "OcultarFrameSolapa", function(n) if n == 1 then page1.Visible = false end
                                                     if n == 2 then page2.Visible = false end end)
lustrin.on(solapa, "MostrarFrameSolapa", function(n) if n == 1 then page1.Visible = true end
                                                     if n == 2 then page2.Visible = true end end)

-- Before the frame is told its title and its second height: a close button named by its own
-- name (it has neither tip nor caption), a toggle that does nothing yet.
expect("the form as it starts", outline(lustrin.accessible(form)), [[
window 'Prueba'
  grouping {focusable}
    push button 'Cerrar' press
    push button 'Muestra más opciones' {unavailable} press
  page tab list {focusable}
    page tab 'Uno' {focusable,selectable,selected} press
    page tab 'Dos' {focusable,selectable} press
    page tab 'Tres' {focusable,selectable} press
  grouping
    label 'Avance'
    progress bar 'Avance' [25%] 50 of 0..200 {focusable}
    push button 'Aceptar' {focusable} press]])

-- The frame's title names the window; its toggle says what it does. The bar's value and its
-- caption follow each change; a disabled bar is unavailable.
marco.Titulo = "Mi ventana"
marco.BotonCerrar = true
marco.alto2 = 7000
bar.Value = 123
bar.Enabled = false
expect("after the settings", outline(lustrin.accessible(form)), [[
window 'Mi ventana'
  grouping 'Mi ventana' {focusable}
    push button 'Cerrar' press
    push button 'Muestra más Opciones' press
  page tab list {focusable}
    page tab 'Uno' {focusable,selectable,selected} press
    page tab 'Dos' {focusable,selectable} press
    page tab 'Tres' {focusable,selectable} press
  grouping
    label 'Avance'
    progress bar 'Avance' [61%] 123 of 0..200 {focusable,unavailable}
    push button 'Aceptar' {focusable} press]])
bar.Enabled = true

-- Pressing a tab switches through the container, as setting SolapaActiva does: the container
-- tells the host, whose page shows, and the tab is the selected one. The page's label names the
-- text box after it.
lustrin.log()
find(lustrin.accessible(form), "page tab", "Dos").press()
expect("the tab pressed", solapa.SolapaActiva, 2)
local log = table.concat(lustrin.log(), ",")
expect("the container's events", log:match("^event solapa.Click%(1%),event solapa.OcultarFrameSolapa%(1%)," ..
                                           "event solapa.MostrarFrameSolapa%(2%)") ~= nil, true)
expect("the second page", outline(lustrin.accessible(form)), [[
window 'Mi ventana'
  grouping 'Mi ventana' {focusable}
    push button 'Cerrar' press
    push button 'Muestra más Opciones' press
  page tab list {focusable}
    page tab 'Uno' {focusable,selectable} press
    page tab 'Dos' {focusable,selectable,selected} press
    page tab 'Tres' {focusable,selectable} press
  grouping 'Datos'
    label 'Nombre:'
    text 'Nombre:' [Ana] {focusable}]])

-- A press kept from an earlier reading still presses the same piece.
local tree = lustrin.accessible(form)
local first = find(tree, "page tab", "Uno")
first.press()
expect("the first tab again", solapa.SolapaActiva, 1)

-- The toggle takes the frame and its form to the second height, where it says so.
find(lustrin.accessible(form), "push button", "Muestra más Opciones").press()
expect("the second height", form.Height, 7000)
expect("the toggle's new name", find(lustrin.accessible(form), "push button", "Oculta Opciones") ~= nil, true)

-- The form's own button is clicked as the pointer clicks it; the close button unloads the form.
lustrin.log()
find(lustrin.accessible(form), "push button", "Aceptar").press()
expect("the button's click", table.concat(lustrin.log(), ","), "event cmdAceptar.Click()")
find(lustrin.accessible(form), "push button", "Cerrar").press()
expect("the close button", table.concat(lustrin.log(), ","), "event marco.BotonCerrarclick(),unload Principal")
-- Once the form is gone, a press does nothing.
first.press()
expect("nothing after the unload", #lustrin.log(), 0)

-- Not a form: Lua's bad argument.
local ok_call, message = pcall(lustrin.accessible, bar)
expect("not a form", ok_call, false)
expect("the message", message:match("bad argument #1 to 'accessible'") ~= nil, true)
