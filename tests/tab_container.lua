-- The tab container driven as a host's script drives it: by name, through late binding, with
-- the host's own controls tagged by tab.

local expect = dofile((arg[0]:match("^(.*)/") or ".") .. "/lib/expect.lua")

local form = lustrin.form{width = 9000, height = 3000, caption = "Solapas", name = "Principal"}
local solapa = form:add("SolapasLustrin.Solapa", "solapa", {left = 0, top = 0, width = 4800, height = 2400,
    bag = {SolapaBag = 3, NombreSolapa1 = "  Uno  ", NombreSolapa2 = "  Dos  ", NombreSolapa3 = "  Tres  "}})
local page2 = form:add("PictureBox", "pagina2", {left = 120, top = 600, width = 4500, height = 1600, tag = "2"})
local page3 = form:add("PictureBox", "pagina3", {left = 120, top = 600, width = 4500, height = 1600, tag = "3"})
lustrin.log()

-- The host shows and hides its own pages on the two frame events; the tab entered can be changed
-- through the by-reference argument.
local shown = {}
lustrin.on(solapa, "MostrarFrameSolapa", function(numero)
    shown[#shown + 1] = numero
    if numero == 3 and skip_three then return 2 end
end)
solapa.SolapaActiva = 2
expect("active", solapa.SolapaActiva, 2)
expect("events", table.concat(lustrin.log(), ","),
       "event solapa.Click(1),event solapa.OcultarFrameSolapa(1),event solapa.MostrarFrameSolapa(2)," ..
       string.rep("yield,", 3):sub(1, -2))
expect("the page of tab 2 in front", lustrin.stack(form)[1], "pagina2")

skip_three = true
solapa.SolapaActiva = 3
expect("the handler sent it to tab 2", solapa.SolapaActiva, 2)
skip_three = false
lustrin.log()

-- A click on a header is its focus; the arrow keys move from the active tab.
lustrin.notify(lustrin.child(solapa, "Pestana(3)"), "GotFocus")
expect("clicked tab 3", solapa.SolapaActiva, 3)
expect("the page of tab 3 in front", lustrin.stack(form)[1], "pagina3")
lustrin.notify(lustrin.child(solapa, "Pestana(1)"), "KeyDown", 37, 0)
expect("left arrow", solapa.SolapaActiva, 2)
lustrin.log()

-- Naming a tab: the header takes the caption and the row closes up behind it.
solapa:NombreSolapa("Primera", 1)
expect("changed key", table.concat(lustrin.log(), ","), "changed solapa.NombreSolapa 1")
local h1, h2 = lustrin.child(solapa, "Pestana(1)"), lustrin.child(solapa, "Pestana(2)")
expect("header 2 behind header 1", h2.Left, h1.Left + h1.Width + 5)

-- Disabled, a switch is refused with a beep.
solapa.Enabled = false
solapa.SolapaActiva = 1
expect("refused", table.concat(lustrin.log(), ","), "beep")
solapa.Enabled = true

-- Saving keeps the tabs, names and colours.
solapa.colorfondo = 0xC0FFC0
local saved = lustrin.save(solapa)
expect("count", saved.SolapaBag, 3)
expect("active", saved.SolapaActivaBag, 2)
expect("name 1", saved.NombreSolapa1, "Primera")
expect("colour", saved.colorfondoBag, 0xC0FFC0)

-- A bag that does not convert: the error names its key, and the control stays on the form.
local ok, message = pcall(function()
    form:add("SolapasLustrin.Solapa", "rota", {width = 4800, height = 2400, bag = {SolapaBag = "muchas"}})
end)
assert(not ok and message:match("^13: ") and message:find("SolapaBag", 1, true), tostring(message))
expect("kept on the form", form.Controls("rota").SolapaActiva, 1)

lustrin.png(form, "tab_container.png")
