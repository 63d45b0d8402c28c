-- The progress bar driven as a host's script drives it: by name, through late binding.

local form = lustrin.form{width = 6000, height = 1200, caption = "Copiando", name = "Principal"}
local bar = form:add("Faldren.Progreso", "barra", {left = 120, top = 120, width = 3945, height = 390})
local cover = lustrin.child(bar, "grafico(3)")
local caption = lustrin.child(bar, "Caption")
local track = lustrin.child(bar, "Picture1")

local expect = dofile((arg[0]:match("^(.*)/") or ".") .. "/lib/expect.lua")

-- Placing the bar leaves it at rest: nothing yields, Max is not set, the cover is over the cap.
expect("log after placing", #lustrin.log(), 0)
expect("Max at creation", bar.Max, 0)
expect("cover at creation", cover.Left, 60)
expect("caption at creation", caption.Caption, "0 %")
expect("track width after Resize", track.Width, 263)
expect("stacking in the track", table.concat(lustrin.stack(track), ","), "grafico(3),grafico(0),Image1")

-- The worked values at W = 3945, Max 100: each change moves the cover, rewrites the caption and
-- yields once; the same value again does nothing.
for _, case in ipairs{
    {value = 50, left = 1658, text = " 50"},
    {value = 4, left = 179, text = " 4"},
    {value = 3, left = 60, text = " 3"},  -- a negative offset puts the cover back at rest
} do
    bar.valor = case.value
    expect("cover at " .. case.value, cover.Left, case.left)
    expect("caption at " .. case.value, caption.Caption, case.text)
    expect("Value at " .. case.value, bar.Value, case.value)
    expect("yields at " .. case.value, table.concat(lustrin.log(), ","), "yield")
end
expect("Max after the first change", bar.Max, 100)
bar.Value = 3
expect("the same value again", #lustrin.log(), 0)

-- The percentage is floored and read at the next change only.
bar.MostrarPorcentaje = true
expect("mode alone changes nothing", caption.Caption, " 3")
bar.Max = 3
bar.VALOR = 2
expect("two thirds", caption.Caption, " 66%")
bar.valor = -1
expect("a negative percentage", caption.Caption, "-34%")
lustrin.log()

-- n * 100 past 32 bits: error 6 before anything moves; the cover, Value and the caption stay.
bar.Max = 100000000
local ok, message = pcall(function() bar.valor = 25000000 end)
assert(not ok and message:match("^6: "), "expected an overflow, got " .. tostring(message))
expect("cover after the overflow", cover.Left, 60)
expect("Value after the overflow", bar.Value, -1)
expect("caption after the overflow", caption.Caption, "-34%")
expect("no yield after the overflow", #lustrin.log(), 0)

-- A release below the track resets the value, the caption and the cover.
bar.Max = 100
bar.valor = 37
expect("cover at 37", cover.Left, 1240)
lustrin.log()
lustrin.notify(bar, "MouseUp", 1, 0, 100, 24)
expect("Value after MouseUp", bar.Value, 0)
expect("caption after MouseUp", caption.Caption, " 0%")
expect("cover after MouseUp", cover.Left, 60)
expect("MouseUp yields once", table.concat(lustrin.log(), ","), "yield")

-- The default member of the placed bar is its Value, through the extender as by name.
expect("the default member", bar(), bar.Value)

-- Unknown members are the runtime's error 438.
ok, message = pcall(function() return bar.Porcentaje end)
assert(not ok and message:match("^438: "), tostring(message))

bar.valor = 37
lustrin.png(bar, "progress_bar_37.png")
local shot = io.open("progress_bar_37.png", "rb")
assert(shot and #shot:read("a") > 0, "no screenshot written")
shot:close()
