-- Form code as `lustrin run` runs it: it reads its own folder and nothing else, and writes
-- nowhere that the person did not choose. A failed assert is shown as an error of the code.

local function number(f, ...)
  local ok, e = pcall(f, ...)
  return ok and 0 or tonumber(tostring(e):match("^(%d+):"))
end

assert(number(lustrin.LoadPicture, "piel.png") == 0)
assert(number(lustrin.load, "form_paths.json") == 0)
assert(number(lustrin.LoadPicture, "nada.png") == 53)
-- Outside the folder, whether something is there or not.
assert(number(lustrin.load, "../../CMakeLists.txt") == 70)
assert(number(lustrin.load, "../../no/such.json") == 70)
assert(number(lustrin.LoadPicture, "../../ref/designer_tabs.png") == 70)
assert(number(lustrin.LoadPicture, "/dev/null") == 70)
assert(number(lustrin.save_form, form, "copia.json") == 70)
assert(number(lustrin.png, form, "copia.png") == 70)

-- The frame reads its skins through the host: one in the folder is taken, one outside is
-- refused and the frame says so in its message.
marco.Dibujoactivo = "piel.png"
marco.Dibujoactivo = "../../ref/designer_tabs.png"
