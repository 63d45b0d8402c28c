-- The tab container's property page driven through the automation API, as the designer drives
-- it: its fields are set as typing sets them, its buttons clicked, its boxes given the focus and
-- key releases; what reaches the container is read back by name and from the host's log.

local expect = dofile((arg[0]:match("^(.*)/") or ".") .. "/lib/expect.lua")

local form = lustrin.form{width = 9000, height = 4000, name = "Principal"}
local tabs = form:add("SolapasLustrin.Solapa", "tabs", {left = 0, top = 0, width = 6000, height = 3000,
    bag = {SolapaBag = 3}})
lustrin.log()

local function log() return table.concat(lustrin.log(), ",") end
local function count()
    local n = 0
    while pcall(lustrin.child, tabs, "Pestana(" .. (n + 1) .. ")") do n = n + 1 end
    return n
end
local function open()
    local page = lustrin.page(tabs)
    lustrin.log()
    return page, function(name) return lustrin.child(page, name) end
end

-- 1. Creation: the selector's list, its text set to the first item (which marks the page), the
-- other fields as designed, whatever the container holds.
local page, f = open()
expect("caption", page.Caption, "Zandor Fellamir: Propiedades de Tessivar")
expect("list", f("Colorde").ListCount .. ":" .. f("Colorde"):List(0) .. "," .. f("Colorde"):List(1), "2:Fondo,Borde")
expect("selector", f("Colorde").Text, "Fondo")
expect("marked at creation", page.Changed, true)
for name, text in pairs{Solapas = "1", Activa = "1", Text1 = "Texto", RojoT = "0", VerdeT = "0",
                        AzulT = "0", CodigoColor = "0"} do
    expect("initial " .. name, f(name).Text, text)
end
expect("bars", f("Rojo").Value + f("Verde").Value + f("Azul").Value, 0)
expect("the page reads nothing from a container of 3 tabs", count(), 3)

-- 2. Tab count: each edit sends the field's number; "+" and "-" edit the field.
page.Changed = false
lustrin.notify(f("MasPestanas"), "Click")
expect("'+' from 1 sends 2", f("Solapas").Text .. " " .. count(), "2 2")
expect("sent and stored", log(), "changed tabs.SolapaBag")
expect("marked", page.Changed, true)
lustrin.notify(f("MenosPestanas"), "Click")
expect("'-' to 1", f("Solapas").Text .. " " .. count(), "1 1")
lustrin.log()
page.Changed = false
lustrin.notify(f("MenosPestanas"), "Click")
expect("'-' at 1 does nothing", f("Solapas").Text .. " " .. log() .. " " .. tostring(page.Changed), "1  false")
f("Solapas").Text = "0"
expect("0 is sent and ignored", count() .. " " .. log() .. " " .. tostring(page.Changed), "1  true")
lustrin.notify(f("MenosPestanas"), "Click")
expect("'-' at 0 gives -1, refused by the container and ignored by the page", f("Solapas").Text .. " " .. count(), "-1 1")
f("Solapas").Text = ""
lustrin.notify(f("MasPestanas"), "Click")
expect("'+' on an empty field", f("Solapas").Text, "1")
f("Solapas").Text = "3"
expect("typed 3", count(), 3)
lustrin.log()

-- 3. Active tab: each edit that leaves text sends it; ">" has no upper limit, "<" stops at 1.
local events = {}
lustrin.on(tabs, "MostrarFrameSolapa", function(n) events[#events + 1] = n end)
lustrin.notify(f("Command1"), "Click")
lustrin.notify(f("Command1"), "Click")
expect("'>' twice", f("Activa").Text .. " " .. tabs.SolapaActiva .. " " .. table.concat(events, ","), "3 3 2,3")
lustrin.notify(f("Command1"), "Click")
lustrin.notify(f("Command1"), "Click")
expect("'>' past the count is sent and ignored", f("Activa").Text .. " " .. tabs.SolapaActiva, "5 3")
f("Activa").Text = "1"
lustrin.notify(f("Menos"), "Click")
expect("'<' at 1", f("Activa").Text .. " " .. tabs.SolapaActiva, "1 1")
lustrin.log()
page.Changed = false
f("Activa").Text = ""
expect("clearing sends nothing", tostring(page.Changed) .. " " .. tabs.SolapaActiva, "false 1")
f("Activa").Text = "2"
lustrin.log()

-- 4. Name: each keystroke sends the whole text to the tab that Activa names.
for _, typed in ipairs{"D", "Do", "Dos", "Dos!"} do f("Text1").Text = typed end
expect("four keystrokes, four calls", log(), string.rep("changed tabs.NombreSolapa 2,", 4):sub(1, -2))
expect("the header's name", lustrin.child(tabs, "Pestana(2)").LeyendaInt, "Dos!")
f("Activa").Text = "1"
expect("the name field is not refreshed", f("Text1").Text, "Dos!")

-- 5 and 6. Component boxes: the focus selects the whole text; a key release moves the bar,
-- whose change rewrites the box, the preview and the code.
local function typed(box, text)
    f(box).Text = text
    lustrin.notify(f(box), "KeyUp", 48, 0)
end
f("VerdeT").Text = "12345"
lustrin.notify(f("VerdeT"), "GotFocus")
expect("focus selects all", f("VerdeT").SelStart .. "," .. f("VerdeT").SelLength, "0,5")
-- A stray byte is a character of its own, as the box shows it and a tab's width counts it.
f("VerdeT").Text = "\128abc"
lustrin.notify(f("VerdeT"), "GotFocus")
expect("focus selects a stray byte", f("VerdeT").SelStart .. "," .. f("VerdeT").SelLength, "0,4")
f("VerdeT").Text = "0"
for _, case in ipairs{
    {box = "RojoT", text = "300", shown = "255", bar = "Rojo", value = 255, code = "255"},
    {box = "RojoT", text = "12.5", shown = "12", bar = "Rojo", value = 12, code = "12"},
    {box = "RojoT", text = "13.5", shown = "14", bar = "Rojo", value = 14, code = "14"},
    {box = "VerdeT", text = "007", shown = "7", bar = "Verde", value = 7, code = "1806"},
    {box = "RojoT", text = "abc", shown = "0", bar = "Rojo", value = 0, code = "1792"},
    {box = "AzulT", text = "1", shown = "1", bar = "Azul", value = 1, code = "67328"},
} do
    typed(case.box, case.text)
    local what = case.box .. " typed " .. case.text
    expect(what .. ": box", f(case.box).Text, case.shown)
    expect(what .. ": bar", f(case.bar).Value, case.value)
    expect(what .. ": code", f("CodigoColor").Text, case.code)
    expect(what .. ": preview", f("MuestraColor").BackColor, tonumber(case.code))
end
typed("AzulT", "-4")
expect("a negative number leaves the bar", f("Azul").Value, 1)

-- 7. "RGB" splits the code, blue saturating above 16777215.
for _, case in ipairs{
    {code = "255", rgb = "255,0,0", ends = "255"},
    {code = "65535", rgb = "255,255,0", ends = "65535"},
    {code = "16777215", rgb = "255,255,255", ends = "16777215"},
    {code = "16777216", rgb = "0,0,255", ends = "16711680"},
    {code = "1e9", rgb = "0,202,255", ends = "16763392"},
} do
    f("CodigoColor").Text = case.code
    lustrin.notify(f("Command2"), "Click")
    expect("RGB " .. case.code, f("Rojo").Value .. "," .. f("Verde").Value .. "," .. f("Azul").Value, case.rgb)
    expect("RGB " .. case.code .. " boxes", f("RojoT").Text .. "," .. f("VerdeT").Text .. "," .. f("AzulT").Text, case.rgb)
    expect("RGB " .. case.code .. " code", f("CodigoColor").Text, case.ends)
end

-- 8 and 9. Apply: the colour goes to the target that the selector names, only once a bar has
-- moved, and again on every later apply; the host clears the mark, the page sets it again.
local panel, border = lustrin.child(tabs, "Contenedor(1)"), lustrin.child(tabs, "Recuadro")
local fresh, g = open()
fresh.Changed = false
g("CodigoColor").Text = "0"
lustrin.notify(g("Command2"), "Click")
expect("RGB of the colour already set marks nothing", fresh.Changed, false)
g("Solapas").Text = "2"
g("Text1").Text = "Uno"
lustrin.log()
lustrin.apply(fresh)
expect("no bar moved: no colour", log(), "")
expect("apply without a colour leaves the mark clear", fresh.Changed, false)
g("Rojo").Value = 255
lustrin.apply(fresh)
expect("red to the background", panel.BackColor, 255)
expect("sent", log(), "changed tabs.colorfondoBag")
expect("marked again", fresh.Changed, true)
fresh.Changed = false
g("Colorde").ListIndex = 1
expect("picked from the list: a Click, no Change", g("Colorde").Text .. " " .. tostring(fresh.Changed), "Borde false")
lustrin.apply(fresh)
expect("the same colour to the border", border.BorderColor, 255)
g("Rojo").Value = 0
g("Azul").Value = 255
lustrin.apply(fresh)
expect("blue to the border", border.BorderColor, 16711680)
g("Colorde").Text = "fondo"
lustrin.log()
lustrin.apply(fresh)
expect("another text names no target", log(), "")
expect("marked even so", fresh.Changed, true)
