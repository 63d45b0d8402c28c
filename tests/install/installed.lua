-- Run by the installed command with no registry of the user's: the progress bar comes from the
-- installation's own registry.
local form = lustrin.form{width = 4200, height = 600}
local bar = form:add("Faldren.Progreso", "barra", {left = 0, top = 0, width = 3945, height = 390})
bar.Value = 40
local caption = lustrin.child(bar, "Caption").Caption
assert(caption == " 40", "caption " .. tostring(caption))
print("installed bar at" .. caption)
