-- A borderless form with the window frame, shown on the display until it unloads. Prints each
-- frame event on a line of its own, flushed, so that the window test can follow them.
--
--     lustrin script tests/window/frame_window.lua [LEFT TOP]
local left = tonumber(arg[1] or "1500")
local top = tonumber(arg[2] or "1500")
local form = lustrin.form{width = 6000, height = 4500, borderless = true,
                          caption = "Ventana con marco", name = "Principal"}
form.Left = left
form.Top = top
local frame = form:add("VentanasGlaucia.formulario", "marco", {width = 6000, height = 4500})
frame.Titulo = "Ventana con marco"
for _, event in ipairs{"BotonCerrarclick", "Minimizate"} do
    lustrin.on(frame, event, function()
        io.write(event, "\n")
        io.flush()
    end)
end
io.write("shown\n")
io.flush()
lustrin.show(form)
io.write("closed\n")
