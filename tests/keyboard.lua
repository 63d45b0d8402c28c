-- A keyboard-only user on the example forms, headless: Tab visits every stop in tab order, the
-- headers of a tab container among them (a header that takes the focus switches to its tab), the
-- frame's close button and size toggle; Ctrl+Tab and Ctrl+PageDown switch the tabs; Enter and
-- Escape press the default and cancel buttons; Alt with an access key presses a button or goes
-- to the field after a label; a password field shows stars for the text it keeps.

local expect = dofile((arg[0]:match("^(.*)/") or ".") .. "/lib/expect.lua")
local examples = (arg[0]:match("^(.*)/tests/[^/]*$") or "..") .. "/examples"

local function log()
    return table.concat(lustrin.log(), ",")
end

-- The stops that Tab (or `key`) visits from where the focus is, `n` of them.
local function visit(form, n, key)
    local seen = {}
    for i = 1, n do
        lustrin.key(form, key or "Tab")
        seen[i] = lustrin.focused(form)
    end
    return table.concat(seen, " ")
end

-- The settings dialog, with its code's page handling: each tab's page is a frame that shows
-- while its tab is active.
local settings = lustrin.load(examples .. "/settings/settings.json")
local controls = settings.Controls
local solapas = controls("solapas")
local pages = { controls("fraGeneral"), controls("fraSonido"), controls("fraCarpetas") }
solapas.Solapa = 3
for n, name in ipairs({ "  General  ", "  Sonido  ", "  Carpetas  " }) do solapas:NombreSolapa(name, n) end
for n = 2, 3 do pages[n].Visible = false end
lustrin.on(solapas, "OcultarFrameSolapa", function(n) pages[n].Visible = false end)
lustrin.on(solapas, "MostrarFrameSolapa", function(n) pages[n].Visible = true end)
lustrin.log()

expect("nothing has the focus at first", lustrin.focused(settings), nil)
expect("no active control", settings.ActiveControl, nil)
-- The first tab's page, the buttons, then the headers: each header that takes the focus
-- switches to its tab, so the pages that Tab reaches after the third header are the third's.
expect("Tab order", visit(settings, 9),
       "txtNombre cboIdioma cmdAceptar cmdCancelar solapas.Pestana(1) solapas.Pestana(2) " ..
       "solapas.Pestana(3) txtCarpeta cmdAceptar")
expect("tab 3 is active", solapas.SolapaActiva, 3)
expect("heard as the focus moved", log():match("event solapas.GotFocus%(%)") ~= nil, true)
expect("Shift+Tab goes back", visit(settings, 3, "Shift+Tab"),
       "txtCarpeta solapas.Pestana(3) solapas.Pestana(2)")
expect("the header takes its tab", solapas.SolapaActiva, 2)
expect("the active control is the container", settings.ActiveControl.Name, "solapas")
-- The header's own arrow keys, as its container switches on them; the focus stays where it is.
lustrin.key(settings, "Right")
expect("Right", solapas.SolapaActiva, 3)
expect("the focus stays", lustrin.focused(settings), "solapas.Pestana(2)")
-- Ctrl+Tab and Ctrl+PageUp switch the tabs of the container that holds the focus, round both
-- ends, through its own switch.
lustrin.log()
lustrin.key(settings, "Ctrl+Tab")
expect("Ctrl+Tab round to tab 1", solapas.SolapaActiva, 1)
expect("through the container's switch", log():match("^event solapas.Click%(3%),event " ..
       "solapas.OcultarFrameSolapa%(3%),event solapas.MostrarFrameSolapa%(1%)") ~= nil, true)
lustrin.key(settings, "Ctrl+PageUp")
expect("Ctrl+PageUp", solapas.SolapaActiva, 3)
lustrin.key(settings, "Ctrl+Shift+Tab")
expect("Ctrl+Shift+Tab", solapas.SolapaActiva, 2)
-- From a control on a page, which lies on the form over the container: its page is hidden, and
-- the focus goes on to the next stop, on the page shown.
controls("hsbVolumen"):SetFocus()
lustrin.key(settings, "Ctrl+PageDown")
expect("Ctrl+PageDown from a page", solapas.SolapaActiva, 3)
expect("the focus left the hidden page", lustrin.focused(settings), "txtCarpeta")
-- The places in the tab order are the form's to change: the buttons first.
controls("cmdCancelar").TabIndex = 0
controls("cmdAceptar").TabIndex = 0
expect("renumbered", controls("cmdCancelar").TabIndex, 1)
expect("a page after them", controls("fraGeneral").TabIndex, 2)
controls("txtCarpeta").TabStop = false
-- After the third header, the third page's field is passed by.
expect("TabStop false is passed by", visit(settings, 6),
       "solapas.Pestana(1) solapas.Pestana(2) solapas.Pestana(3) cmdAceptar cmdCancelar " ..
       "solapas.Pestana(1)")
-- Form-wide keys do nothing where no button stands for them.
controls("cmdCancelar"):SetFocus()
lustrin.log()
lustrin.key(settings, "Escape")
expect("no cancel button: Escape to the focus", log(), "event cmdCancelar.KeyDown(27, 0)," ..
       "event cmdCancelar.KeyPress(27),event cmdCancelar.KeyUp(27, 0)")
expect("Space presses the button with the focus", (function()
    lustrin.key(settings, "Space")
    return log()
end)(), "event cmdCancelar.Click()")

-- The login box: its labels' access keys, its default and cancel buttons, its password field.
local login = lustrin.load(examples .. "/login/login.json")
local c = login.Controls
lustrin.log()
-- The frame's size toggle is disabled while the frame has no second height.
expect("login Tab order", visit(login, 6),
       "txtUsuario txtClave cmdEntrar cmdCancelar marco.Cerrar txtUsuario")
c("marco").alto2 = 4500
expect("the frame's buttons", visit(login, 3, "Shift+Tab"), "marco.Tamano marco.Cerrar cmdCancelar")
lustrin.key(login, "Alt+L")
expect("Alt+L: the field after Clave", lustrin.focused(login), "txtClave")
for _, k in ipairs({ "s", "e", "C", "r", "e", "t", "o", "Backspace" }) do lustrin.key(login, k) end
expect("typed", c("txtClave").Text, "seCret")
expect("its mask", c("txtClave").PasswordChar, "*")
lustrin.log()
lustrin.key(login, "Enter")
expect("Enter presses the default button", log(), "event cmdEntrar.Click()")
expect("the focus stays", lustrin.focused(login), "txtClave")
lustrin.key(login, "Alt+U")
expect("Alt+U", lustrin.focused(login), "txtUsuario")
lustrin.log()
lustrin.key(login, "Alt+E")
expect("Alt+E presses Entrar", log(), "event txtUsuario.LostFocus(),event cmdEntrar.GotFocus()," ..
       "event cmdEntrar.Click()")
lustrin.key(login, "Escape")
expect("Escape presses the cancel button", log(), "event cmdCancelar.Click()")
expect("the default button", c("cmdEntrar").Default, true)
expect("the cancel button", c("cmdCancelar").Cancel, true)
-- One default button to a form.
c("cmdCancelar").Default = true
expect("Entrar is no longer the default", c("cmdEntrar").Default, false)

-- The element with the focus shows it: a dotted rectangle just inside the box of a painted element
-- (here the frame's close button), and inside the edge of a button, which screenshots draw.
local function differing(a, b)
    local pa, pb = lustrin.LoadPicture(a), lustrin.LoadPicture(b)
    local w, h = lustrin.picture_size(pa)
    local box = { count = 0, left = w, top = h, right = -1, bottom = -1 }
    for y = 0, h - 1 do
        for x = 0, w - 1 do
            if lustrin.pixel(pa, x, y) ~= lustrin.pixel(pb, x, y) then
                box.count = box.count + 1
                box.left, box.right = math.min(box.left, x), math.max(box.right, x)
                box.top, box.bottom = math.min(box.top, y), math.max(box.bottom, y)
            end
        end
    end
    return box
end
-- An element's box in pixels (15 twips each), `inset` inside its edges, as "left,top right,bottom".
local function px_box(element, inset)
    local l, t = math.floor(element.Left / 15), math.floor(element.Top / 15)
    local r = math.floor((element.Left + element.Width) / 15) - 1
    local b = math.floor((element.Top + element.Height) / 15) - 1
    return string.format("%d,%d %d,%d", l + inset, t + inset, r - inset, b - inset)
end
c("txtUsuario"):SetFocus()
lustrin.png(login, "keyboard_focus_none.png")
for _, case in ipairs({ { "marco.Cerrar", lustrin.child(c("marco"), "Cerrar"), 1 },
                        { "cmdEntrar", c("cmdEntrar"), 4 } }) do
    local name, element, inset = case[1], case[2], case[3]
    element:SetFocus()
    expect("focused " .. name, lustrin.focused(login), name)
    lustrin.png(login, "keyboard_focus.png")
    local d = differing("keyboard_focus_none.png", "keyboard_focus.png")
    expect("the mark of " .. name, d.left .. "," .. d.top .. " " .. d.right .. "," .. d.bottom,
           px_box(element, inset))
    -- Every other pixel of the outline: about half of its length.
    local outline = 2 * (d.right - d.left + d.bottom - d.top)
    expect("dotted " .. name, math.abs(d.count - outline / 2) <= 2, true)
end

-- Shown masked: the field is drawn with a star for each character, the text kept as typed.
local plain = lustrin.form{width = 3000, height = 600, name = "Clave"}
local shown = plain:add("TextBox", "txtVisible", {left = 0, top = 0, width = 3000, height = 300})
local hidden = plain:add("TextBox", "txtOculto", {left = 0, top = 300, width = 3000, height = 300})
shown.Text = "********"
hidden.Text = "secretos"
hidden.PasswordChar = "*"
lustrin.png(plain, "keyboard_password.png")
local pic = lustrin.LoadPicture("keyboard_password.png")
local same = true
for y = 0, 19 do
    for x = 0, 199 do
        if lustrin.pixel(pic, x, y) ~= lustrin.pixel(pic, x, y + 20) then same = false end
    end
end
expect("drawn as the stars it shows", same, true)
expect("the text as typed", hidden.Text, "secretos")
expect("read as it shows", lustrin.accessible(plain).children[2].value, "********")
hidden.PasswordChar = ""
lustrin.png(plain, "keyboard_password.png")
pic = lustrin.LoadPicture("keyboard_password.png")
same = true
for y = 0, 19 do
    for x = 0, 199 do
        if lustrin.pixel(pic, x, y) ~= lustrin.pixel(pic, x, y + 20) then same = false end
    end
end
expect("without a mask, the text itself", same, false)

-- A screen reader hears the form in its tab order: a label names the field that follows it there.
local named = lustrin.form{name = "Nombres"}
named:add("Label", "lblNombre", {left = 0, top = 0, width = 1000, height = 255}).Caption = "&Nombre"
named:add("TextBox", "txtPrimero", {left = 0, top = 300, width = 1000, height = 300}).Text = "uno"
local second = named:add("TextBox", "txtSegundo", {left = 0, top = 700, width = 1000, height = 300})
second.Text = "dos"
second.TabIndex = 1
local told = lustrin.accessible(named).children
expect("the field after the label", told[2].value, "dos")
expect("named by it", told[2].name, "Nombre")
lustrin.key(named, "Alt+N")
expect("and its access key goes there", lustrin.focused(named), "txtSegundo")

-- Keys that are no keys.
local ok, message = pcall(lustrin.key, login, "Ctrl+Nada")
expect("unknown key", ok, false)
expect("its error", message:match("^5: .*unknown key 'Ctrl%+Nada'") ~= nil, true)
