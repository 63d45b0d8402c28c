-- The window frame driven as a host's script drives it, by name: the outline it gives its form,
-- read back with lustrin.region, dragging, and the close button.

local function expect(what, got, want)
    if got ~= want then
        error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2)
    end
end

local form = lustrin.form{width = 9000, height = 6000, borderless = true, name = "Principal"}
expect("no region before the frame", lustrin.region(form), nil)
local frame = form:add("VentanasGlaucia.formulario", "marco", {width = 6000, height = 4500})
expect("Show sizes the form", form.Width .. " x " .. form.Height, "6000.0 x 4500.0")
expect("Show shapes the form", table.concat(lustrin.log(), ","), "region Principal")

-- The outline of a 6000 x 4500 frame: rows 0 to 24 inside a rounded rectangle from (0, 0) to
-- (401, 50) with 15 x 15 corners, every row from 25 down whole.
local region = lustrin.region(form)
local w, h = lustrin.picture_size(region)
expect("region size", w .. " x " .. h, "400 x 300")
local function kept(y)
    local first, last
    for x = 0, w - 1 do
        if lustrin.pixel(region, x, y) == 0xFF000000 then
            first = first or x
            last = x
        elseif first and not last then
            error("row " .. y .. " has a hole")
        end
    end
    return tostring(first) .. "-" .. tostring(last)
end
for y, span in pairs{[0] = "5-395", [1] = "3-397", [2] = "2-398", [3] = "1-399", [4] = "1-399",
                     [5] = "0-399", [24] = "0-399", [25] = "0-399", [299] = "0-399"} do
    expect("row " .. y, kept(y), span)
end
expect("a cut corner is transparent", lustrin.pixel(region, 0, 0), 0)

-- A wider frame keeps the old outline until the next Show.
lustrin.child(form, "marco").Width = 7500
expect("no new outline on resize", #lustrin.log(), 0)
expect("row 0 still ends at 395", kept(0), "5-395")
lustrin.notify(frame, "Show")
expect("the next Show shapes again", table.concat(lustrin.log(), ","), "region Principal")

-- Dragging: the left button alone on the title bar or a title label starts the move.
local title = lustrin.child(frame, "Superior")
lustrin.notify(title, "MouseMove", 1, 0, 900, 200)
lustrin.notify(lustrin.child(frame, "Label1(1)"), "MouseMove", 1, 0, 10, 10)
lustrin.notify(title, "MouseMove", 3, 0, 900, 200)
lustrin.notify(title, "MouseMove", 0, 0, 900, 200)
expect("drags", table.concat(lustrin.log(), ","), "move Principal,move Principal")

-- The close button: the event, then the form unloads.
frame.Titulo = "Clientes"
lustrin.on(frame, "BotonCerrarclick", function()
    expect("still loaded in the handler", #lustrin.log(), 0)
end)
lustrin.notify(lustrin.child(frame, "Cerrar"), "Click")
expect("click", table.concat(lustrin.log(), ","), "event marco.BotonCerrarclick(),unload Principal")
