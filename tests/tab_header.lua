-- The tab header driven as a host's script drives it: by name, through late binding.

local form = lustrin.form{width = 6000, height = 1200, caption = "Pestañas", name = "Principal"}
local header = form:add("PestanasLustrin.Pestana", "pestana", {left = 15, top = 0, width = 1395, height = 270})
local caption = lustrin.child(header, "Caption")
local caption_off = lustrin.child(header, "Caption1")

local expect = dofile((arg[0]:match("^(.*)/") or ".") .. "/lib/expect.lua")

-- Placed, the header shows its inactive look with the designed captions and tells nobody.
expect("log after placing", #lustrin.log(), 0)
expect("inactive at creation", lustrin.child(header, "FrameOff").Visible, true)
expect("active look hidden", lustrin.child(header, "FrameActiva").Visible, false)
expect("designed caption", caption_off.Caption, "Zandor")
expect("no stored name", header.LeyendaInt, "")

-- Six pixels a character, counted as characters: "Año" is three of them in four bytes.
header.Leyenda = "Año"
expect("width for three characters", header.Width, 540)
expect("caption width", caption.Width, 270)
expect("both captions", caption_off.Caption, "Año")
expect("the stored name", header.LeyendaInt, "Año")
expect("centre", lustrin.child(header, "Centro").Width, 420)
expect("right piece", lustrin.child(header, "Derecha").Left, 420)
expect("frames", lustrin.child(header, "FrameOff").Width, 670)

-- Only the left and right arrows are reported; the argument is the direction's name.
for _, key in ipairs{37, 38, 39, 40, 36} do lustrin.notify(header, "KeyDown", key, 0) end
expect("arrow keys", table.concat(lustrin.log(), ","),
       'event pestana.TeclaPulsada("Izquierda"),event pestana.TeclaPulsada("Derecha")')

-- The focus reaches the form's code through the extender, whatever the control's class.
local focused = 0
lustrin.on(header, "GotFocus", function() focused = focused + 1 end)
lustrin.notify(header, "GotFocus")
expect("GotFocus handler", focused, 1)
expect("GotFocus logged", table.concat(lustrin.log(), ","), "event pestana.GotFocus()")

-- An icon that does not load is told in a message box; the setter itself does not fail.
header.IconoOff = "no/such/icon.png"
expect("icon message", table.concat(lustrin.log(), ","),
       'msgbox critical "" "No se ha encontrado el fichero no/such/icon.png para icono ON "')

-- Every member but LeyendaInt is write-only.
local ok, message = pcall(function() return header.Leyenda end)
assert(not ok and message:match("^394: "), tostring(message))

header.Activa = true
header.ColorLeyenda = 0x800000
expect("active look", lustrin.child(header, "FrameActiva").Visible, true)
expect("caption colour", caption.ForeColor, 0x800000)
lustrin.png(header, "tab_header.png")
local shot = io.open("tab_header.png", "rb")
assert(shot and #shot:read("a") > 0, "no screenshot written")
