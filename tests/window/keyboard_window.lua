-- The settings example shown on the display for a keyboard-only user: its page handling as its
-- code has it, Cancelar as its cancel button. Prints where the focus is and which tab is shown
-- whenever they change, each on a line of its own, flushed, so that the window test can follow
-- what the keys do.
--
--     lustrin script tests/window/keyboard_window.lua EXAMPLES_FOLDER
local form = lustrin.load(arg[1] .. "/settings/settings.json")
local controls = form.Controls
local solapas = controls("solapas")
local pages = { controls("fraGeneral"), controls("fraSonido"), controls("fraCarpetas") }
solapas.Solapa = 3
for n, name in ipairs({ "  General  ", "  Sonido  ", "  Carpetas  " }) do solapas:NombreSolapa(name, n) end
for n = 2, 3 do pages[n].Visible = false end
lustrin.on(solapas, "OcultarFrameSolapa", function(n) pages[n].Visible = false end)
lustrin.on(solapas, "MostrarFrameSolapa", function(n)
    pages[n].Visible = true
    io.write("tab ", n, "\n")
    io.flush()
end)
controls("cmdCancelar").Cancel = true
lustrin.on(controls("cmdCancelar"), "Click", function()
    io.write("cancel\n")
    io.flush()
    form:Unload()
end)
local last
lustrin.timer(20, function()
    local now = lustrin.focused(form) or "-"
    if now ~= last then
        last = now
        io.write("focus ", now, "\n")
        io.flush()
    end
end)
io.write("shown\n")
io.flush()
lustrin.show(form)
io.write("closed\n")
