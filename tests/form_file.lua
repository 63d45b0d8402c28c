-- Form files through the automation API: a form with a progress bar and intrinsic controls is
-- loaded, changed, saved and loaded again; faulty files are refused with their place and left as
-- they were; a save that cannot be made keeps the old file.

local function expect(what, got, want)
    if got ~= want then
        error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2)
    end
end

local function write(path, text)
    local f = assert(io.open(path, "wb"))
    f:write(text)
    f:close()
end

local function read(path)
    local f = assert(io.open(path, "rb"))
    local text = f:read("a")
    f:close()
    return text
end

local function refused(fn)
    local ok, message = pcall(fn)
    assert(not ok, "the call succeeded")
    return message
end

local original = [[
{
  "form": { "name": "Copia", "caption": "Copiando", "width": 6000, "height": 1800 },
  "controls": [
    { "progid": "Faldren.Progreso", "name": "barra", "left": 120, "top": 120,
      "width": 3945, "height": 390, "tag": "1",
      "settings": { "MostrarPorcentaje": true, "Max": 200, "Value": 50 } },
    { "kind": "Label", "name": "lblEstado", "left": 120, "top": 720, "width": 3000,
      "height": 300, "settings": { "Caption": "Copiando..." } },
    { "kind": "TextBox", "name": "txtDestino", "left": 120, "top": 1100, "width": 3000,
      "height": 300, "settings": { "Text": "/copias" } }
  ]
}
]]
write("form_file_copia.json", original)

local form = lustrin.load("form_file_copia.json")
expect("form name", form.Name, "Copia")
expect("caption", form.Caption, "Copiando")
expect("height", form.Height, 1800)
expect("controls", form.Controls.Count, 3)
local bar = form.Controls("barra")
expect("Max set by name", bar.Max, 200)
expect("Value set by name", bar.Value, 50)
expect("percentage caption", lustrin.child(bar, "Caption").Caption, " 25%")
expect("tag", bar.Tag, "1")
expect("label", form.Controls("lblEstado").Caption, "Copiando...")
-- The Value setting moved the bar once, which yields.
expect("log of the load", table.concat(lustrin.log(), ","), "yield")

bar.Value = 150
form.Controls("txtDestino").Text = "/copias/hoy"
lustrin.log()
lustrin.save_form(form, "form_file_copia.json")
local saved = read("form_file_copia.json")
assert(saved:find('"Value": 150', 1, true), saved)
assert(saved:find('"Text": "/copias/hoy"', 1, true), saved)
-- The progress bar keeps nothing in its bag, but it is a stored instance from now on.
assert(saved:find('"bag": {}', 1, true), saved)

local again = lustrin.load("form_file_copia.json")
local bar2 = again.Controls("barra")
expect("reloaded Value", bar2.Value, 150)
expect("reloaded caption", lustrin.child(bar2, "Caption").Caption, " 75%")
expect("reloaded text", again.Controls("txtDestino").Text, "/copias/hoy")
expect("reloaded place", bar2.Left, 120)
lustrin.save_form(again, "form_file_copia.json")
expect("saving what was loaded writes the same", read("form_file_copia.json"), saved)

-- Refused files: the error names the file, line and column, and the file stays as it was.
for _, case in ipairs{
    {text = '{ "form": { "caption": "a" ', want = "^380: form_file_bad%.json:1:28: not JSON"},
    {text = '{ "form": {\n  "height": true } }', want = "^380: form_file_bad%.json:2:13: 'height' is true"},
    {text = '{ "controls": [\n { "progid": "Nadie.Registrado", "name": "x" } ] }',
     want = "^429: form_file_bad%.json:2:14: Can't create object 'Nadie%.Registrado'"},
} do
    write("form_file_bad.json", case.text)
    local message = refused(function() return lustrin.load("form_file_bad.json") end)
    assert(message:match(case.want), message)
    expect("refused file untouched", read("form_file_bad.json"), case.text)
end
assert(refused(function() return lustrin.load("form_file_none.json") end):match("^53: "))

-- Asked to leave out what cannot be created, a load places the rest and says what it left out.
write("form_file_partial.json", '{ "controls": [\n { "kind": "Label", "name": "antes" },\n' ..
      ' { "progid": "Nadie.Registrado", "name": "x" },\n { "kind": "Label", "name": "despues" } ] }')
local partial, left_out = lustrin.load("form_file_partial.json", {leave_out = true})
expect("controls placed", partial.Controls.Count, 2)
expect("last control placed", partial.Controls(1).Name, "despues")
expect("controls left out", #left_out, 1)
assert(left_out[1]:match("^429: form_file_partial%.json:3:14: Can't create object 'Nadie%.Registrado'"),
       left_out[1])
assert(refused(function() lustrin.load("form_file_partial.json", {leave_aut = true}) end)
       :match("known: leave_out"))

-- A save that cannot make its new file reports it and keeps the old file whole.
write("form_file_plain", "not a folder")
local message = refused(function() lustrin.save_form(again, "form_file_plain/copia.json") end)
assert(message:match("^75: Path/File access error: cannot save"), message)
expect("old file kept", read("form_file_copia.json"), saved)
expect("plain file kept", read("form_file_plain"), "not a folder")
assert(refused(function() lustrin.save_form(bar2, "x.json") end):match("bad argument #1 to 'save_form'"))

-- A frame placed by a script holds what is placed in it, and the saved file keeps it inside.
local nested = lustrin.form{width = 4800, height = 3600, name = "Anidado"}
local group = nested:add("Frame", "fraGrupo", {left = 120, top = 120, width = 3000, height = 1500})
group.Caption = "Grupo"
local inside = nested:add("Faldren.Progreso", "barraDentro",
                          {left = 120, top = 360, width = 2700, height = 285, container = group})
nested:add("Label", "lblDentro", {left = 120, top = 900, width = 2000, height = 255, container = group})
expect("placed from the frame's corner", inside.Left, 120)
expect("counted on the form", nested.Controls.Count, 3)
for _, container in ipairs({inside, nested, lustrin.child(inside, "Picture1")}) do
    assert(refused(function()
        nested:add("Label", "lblNo", {container = container})
    end):match("^5: "), tostring(container))
end
assert(refused(function() nested:add("Label", "lblNo", {container = 3}) end)
       :match("bad option 'container'"))
lustrin.save_form(nested, "form_file_anidado.json")
local reloaded = lustrin.load("form_file_anidado.json")
expect("reloaded controls", reloaded.Controls.Count, 3)
expect("still inside", reloaded.Controls("lblDentro").Top, 900)
assert(read("form_file_anidado.json"):match('"name": "fraGrupo".-"controls": %[.-"name": "barraDentro"'))
