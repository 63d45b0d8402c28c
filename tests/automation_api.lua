-- The automation API end to end, through the names that scripts use. Run by CTest as
-- `lustrin script automation_api.lua` in the build's tests folder, where it writes its files.

local function fails_with(number, fn, ...)
    local ok, message = pcall(fn, ...)
    assert(not ok, ("expected error %d, but the call succeeded"):format(number))
    assert(type(message) == "string" and message:match("^" .. number .. ": "),
           ("expected error %d, got: %s"):format(number, tostring(message)))
    return message
end

local function same(actual, expected, what)
    local function show(t) return "{" .. table.concat(t, ", ") .. "}" end
    assert(#actual == #expected, ("%s: %s, expected %s"):format(what, show(actual), show(expected)))
    for i = 1, #expected do
        assert(actual[i] == expected[i], ("%s: %s, expected %s"):format(what, show(actual), show(expected)))
    end
end

local function file_size(path)
    local f = assert(io.open(path, "rb"))
    local size = f:seek("end")
    f:close()
    return size
end

-- A PNG written by the script itself (colour type 6, stored deflate blocks), so that every pixel
-- of the fixture is known here.
local crc_table = {}
for i = 0, 255 do
    local c = i
    for _ = 1, 8 do c = (c & 1 == 1) and (0xEDB88320 ~ (c >> 1)) or (c >> 1) end
    crc_table[i] = c
end
local function crc32(s)
    local c = 0xFFFFFFFF
    for i = 1, #s do c = crc_table[(c ~ s:byte(i)) & 0xFF] ~ (c >> 8) end
    return c ~ 0xFFFFFFFF
end
local function adler32(s)
    local a, b = 1, 0
    for i = 1, #s do
        a = (a + s:byte(i)) % 65521
        b = (b + a) % 65521
    end
    return (b << 16) | a
end
local function write_png(path, width, height, argb_at)
    local rows = {}
    for y = 0, height - 1 do
        local row = {"\0"}
        for x = 0, width - 1 do
            local p = argb_at(x, y)
            row[#row + 1] = string.char((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, (p >> 24) & 0xFF)
        end
        rows[#rows + 1] = table.concat(row)
    end
    local raw = table.concat(rows)
    local z = {"\x78\x01"}
    for i = 1, #raw, 65535 do
        local block = raw:sub(i, i + 65534)
        local final = (i + 65535 > #raw) and 1 or 0
        z[#z + 1] = string.pack("<BI2I2", final, #block, (~#block) & 0xFFFF) .. block
    end
    z[#z + 1] = string.pack(">I4", adler32(raw))
    local function chunk(kind, data)
        return string.pack(">I4", #data) .. kind .. data .. string.pack(">I4", crc32(kind .. data))
    end
    local f = assert(io.open(path, "wb"))
    f:write("\137PNG\r\n\26\n",
            chunk("IHDR", string.pack(">I4I4BBBBB", width, height, 8, 6, 0, 0, 0)),
            chunk("IDAT", table.concat(z)), chunk("IEND", ""))
    f:close()
end

-- Every pixel of the fixture differs; one is half transparent.
local function cell_colour(x, y)
    local alpha = (x == 5 and y == 1) and 0x80 or 0xFF
    return (alpha << 24) | ((x * 20) << 16) | ((y * 40) << 8) | ((x + y) * 8)
end

do -- the script's own arguments and environment
    assert(arg[0]:match("automation_api%.lua$"), arg[0])
    assert(select("#", ...) == 0 and #arg == 0)
    assert(os.getenv("LUSTRIN_REGISTRY"), "os.getenv works as usual")
end

do -- screen metrics: defaults, then only what is set changes
    local s = lustrin.screen()
    assert(s.height == 11520 and s.twips_per_pixel_x == 15 and s.twips_per_pixel_y == 15)
    s = lustrin.screen{height = 9000}
    assert(s.height == 9000 and s.twips_per_pixel_x == 15)
    fails_with(380, lustrin.screen, {twips_per_pixel_x = 0})
    fails_with(6, lustrin.screen, {twips_per_pixel_y = 1e300})  -- no Single holds it
    fails_with(6, lustrin.screen, {twips_per_pixel_x = 1e39})
    fails_with(380, lustrin.screen, {height = -1})
    assert(lustrin.screen().twips_per_pixel_x == 15)
end

local form = lustrin.form{width = 4800, height = 3600, caption = "Automation", name = "Principal"}

do -- forms answer their members by name
    assert(math.type(form.hwnd) == "integer" and form.hwnd ~= 0)
    assert(math.type(form.hdc) == "integer" and form.hdc ~= 0 and form.hdc ~= form.hwnd)
    assert(form.Height == 3600 and form.height == 3600 and form.HEIGHT == 3600)
    assert(form.Width == 4800 and form.Caption == "Automation" and form.Name == "Principal")
    form.Width = 6000
    assert(form.Width == 6000)
    local other = lustrin.form{}
    assert(other ~= form and other.hwnd ~= form.hwnd)
    assert(other.Name:match("^Form%d+$"), other.Name)
    assert(tostring(form):find("Principal", 1, true))

    local message = fails_with(438, function() return form.NoSuchMember end)
    assert(message:find("'NoSuchMember'", 1, true), message)
    fails_with(438, function() form.NoSuchMember = 1 end)
    fails_with(438, function() form:NoSuchMethod() end)
    fails_with(383, function() form.hwnd = 5 end)
    fails_with(380, function() form.Height = -1 end)
    assert(form.Height == 3600)

    -- WindowState: 0 normal, 1 minimised, 2 maximised; headless, the form just keeps it.
    assert(form.WindowState == 0 and math.type(form.WindowState) == "integer")
    form.WindowState = 1
    assert(form.windowstate == 1)
    form.WindowState = 2
    assert(form.WindowState == 2)
    fails_with(380, function() form.WindowState = 3 end)
    assert(form.WindowState == 2)
    form.WindowState = 0
end

local title = form:add("Label", "lblTitulo", {left = 120, top = 240, width = 2400, height = 300, tag = "title"})

do -- intrinsic elements and their members, names matched without case
    assert(title.Left == 120 and title.Top == 240 and title.Width == 2400 and title.Height == 300)
    assert(title.Tag == "title" and title.Name == "lblTitulo")
    title.Caption = "Hola"
    assert(title.caption == "Hola" and title.CAPTION == "Hola")
    assert(title.Visible == true)
    title.visible = false
    assert(title.Visible == false)
    title.Visible = true
    title.FontName = "Arial Narrow"
    assert(title.fontname == "Arial Narrow")
    title:Move(150, 270)
    assert(title.Left == 150 and title.Top == 270 and title.Width == 2400)
    title.Move(title, 160)
    assert(title.Left == 160 and title.Top == 270)
    title:move(120, 240)
    assert(title.Left == 120)
    assert(tostring(title):find("lblTitulo", 1, true))

    fails_with(438, function() return title.NoSuchMember end)
    fails_with(383, function() title.Name = "other" end)
    fails_with(380, function() title.Alignment = 7 end)
    fails_with(5, function() form:add("Wibble", "w1") end)
    fails_with(5, function() form:add("Control", "w2") end)
    fails_with(5, function() form:add("Label", "LBLTITULO") end)
    local message = fails_with(429, function() form:add("Nadie.Registrado", "x1") end)
    assert(message:find("Nadie.Registrado", 1, true), message)
end

do -- values from Lua to the host and back
    title.Value = 40000           -- a Long
    assert(title.Value == 40000 and math.type(title.Value) == "integer")
    title.Value = -7              -- an Integer
    assert(title.Value == -7)
    fails_with(6, function() title.Value = 1 << 40 end)      -- a Double out of 32 bits
    fails_with(6, function() title.BorderStyle = 40000 end)  -- a Long into 16 bits
    title.Left = 2.5
    assert(title.Left == 2.5 and math.type(title.Left) == "float")
    title.Left = 120
    fails_with(13, function() title.Left = "abc" end)
    fails_with(13, function() title.Left = {} end)
    fails_with(13, function() title.Left = print end)
    title.Tag = 42
    assert(title.Tag == "42")
    title.Tag = nil
    assert(title.Tag == "")
    title.Tag = "title"
    title.Visible = 0
    assert(title.Visible == false)
    title.Visible = true

    -- Objects keep their identity both ways.
    assert(form.Controls.Count == 1)
    assert(form.Controls:Item(0) == title and rawequal(form.Controls:Item(0), title))
    assert(form.Controls("lblTitulo") == title)
    fails_with(9, function() return form.Controls:Item(5) end)
    assert(lustrin.child(form, "lbltitulo") == title)
    fails_with(340, lustrin.child, form, "nada")
    fails_with(340, lustrin.child, form, "lblTitulo(2)")
end

do -- stacking: topmost first, windowed elements always above windowless ones
    local f = lustrin.form{name = "Apilado"}
    f:add("Label", "lblA")
    local b = f:add("Label", "lblB")
    local box = f:add("PictureBox", "picCaja")
    f:add("Shape", "shpMarco")
    same(lustrin.stack(f), {"picCaja", "lblA", "lblB", "shpMarco"}, "placed")
    b:ZOrder(0)
    same(lustrin.stack(f), {"picCaja", "lblB", "lblA", "shpMarco"}, "lblB to the top")
    b:ZOrder(1)
    same(lustrin.stack(f), {"picCaja", "lblA", "shpMarco", "lblB"}, "lblB to the bottom")
    b:ZOrder()
    same(lustrin.stack(f), {"picCaja", "lblB", "lblA", "shpMarco"}, "ZOrder without a position")
    box:ZOrder(1)
    same(lustrin.stack(f), {"picCaja", "lblB", "lblA", "shpMarco"}, "a windowed element at the bottom")
    same(lustrin.stack(box), {}, "an empty picture box")
end

local cells
do -- pictures from files, relative to the current directory
    write_png("cells.png", 12, 6, cell_colour)
    cells = lustrin.LoadPicture("cells.png")
    local w, h = lustrin.picture_size(cells)
    assert(w == 12 and h == 6, ("%dx%d"):format(w, h))
    for y = 0, 5 do
        for x = 0, 11 do
            local p = lustrin.pixel(cells, x, y)
            assert(p == cell_colour(x, y), ("pixel %d,%d is %08X, expected %08X"):format(x, y, p, cell_colour(x, y)))
        end
    end
    assert(lustrin.LoadPicture("cells.png") ~= cells, "each load makes a new picture")
    assert(lustrin.LoadPicture() == nil)
    fails_with(9, lustrin.pixel, cells, 12, 0)
    fails_with(9, lustrin.pixel, cells, 0, -1)
    fails_with(53, lustrin.LoadPicture, "no-such-file.png")
    fails_with(75, lustrin.LoadPicture, ".")  -- a folder is there, but is no picture file
    local f = assert(io.open("not-an-image.png", "w"))
    f:write("just text\n")
    f:close()
    fails_with(481, lustrin.LoadPicture, "not-an-image.png")

    local image = form:add("Image", "imgCeldas", {left = 2400, top = 2400})
    image.Picture = cells
    assert(image.Picture == cells and rawequal(image.Picture, cells))
    assert(image.Width == 12 * 15 and image.Height == 6 * 15, "an image takes its picture's size")
    image.Picture = nil
    assert(image.Picture == nil)
end

do -- the picture strip cuts cells into new pictures
    local strip = lustrin.create("picclip.pictureclip")
    assert(tostring(strip) == "<PicClip.PictureClip>", "named by its class as registered: " .. tostring(strip))
    strip.Picture = cells
    assert(strip.Picture == cells)
    strip.ClipX, strip.ClipY, strip.ClipWidth, strip.ClipHeight = 4, 2, 3, 2
    local cell = strip.Clip
    local w, h = lustrin.picture_size(cell)
    assert(w == 3 and h == 2)
    for y = 0, 1 do
        for x = 0, 2 do assert(lustrin.pixel(cell, x, y) == cell_colour(4 + x, 2 + y)) end
    end
    assert(cell ~= cells and strip.Clip ~= cell, "every cut is a picture of its own")
    strip.ClipX = 10
    local message = fails_with(380, function() return strip.Clip end)
    assert(message:find("outside", 1, true), message)
    local empty = lustrin.create("PicClip.PictureClip")
    empty.ClipWidth, empty.ClipHeight = 2, 2
    fails_with(380, function() return empty.Clip end)
    assert(empty ~= strip)
    local message2 = fails_with(429, lustrin.create, "Nadie.Registrado")
    assert(message2:find("Nadie.Registrado", 1, true), message2)
end

do -- lets by name: in any case, by strings made as the script runs, more than a few hundred
    local a, b = lustrin.create("PicClip.PictureClip"), lustrin.create("PicClip.PictureClip")
    -- The name with the letters whose bit is set in `bits` in upper case, the others in lower.
    local function spelled(name, bits)
        local i = -1
        return (name:gsub("%a", function(c)
            i = i + 1
            return (bits >> i) & 1 == 1 and c:upper() or c:lower()
        end))
    end
    for _ = 1, 2 do
        for bits = 0, 511 do
            local v = 1 + bits % 200
            for _, name in ipairs({"ClipX", "ClipY", "ClipWidth"}) do
                local n = spelled(name, bits)
                a[n], b[n] = v, 201 - v
                assert(a[name] == v and b[name] == 201 - v, n)
            end
        end
        collectgarbage()
    end
    -- One string names a member of one type and nothing of another.
    local f = lustrin.form({name = "frmNombres"})
    local left = "Left"
    f[left] = 30
    assert(f.Left == 30)
    assert(fails_with(438, function() a[left] = 1 end):find("'Left'", 1, true))
    local clip = "ClipX"
    a[clip] = 7
    assert(fails_with(438, function() f[clip] = 1 end):find("'ClipX'", 1, true))
    assert(f.Left == 30 and a.ClipX == 7)
    assert(fails_with(438, function() a.ClipZ = 1 end):find("'ClipZ'", 1, true))
    fails_with(13, function() a.ClipX = {} end)
    assert(a.ClipX == 7)
end

local text = form:add("TextBox", "txtNombre", {left = 120, top = 720, width = 2400, height = 300})

do -- elements' own events: handlers, by-reference arguments, the log
    lustrin.log()
    local seen = {}
    lustrin.on(text, "KeyPress", function(key) seen[#seen + 1] = key; return key - 32 end)
    lustrin.on(text, "keypress", function(key) seen[#seen + 1] = key end)
    assert(lustrin.notify(text, "KeyPress", 97) == 65)
    same(seen, {97, 65}, "handlers in order, each seeing what the previous returned")

    lustrin.on(text, "KeyDown", function(code, shift) return nil, shift + 1 end)
    local code, shift = lustrin.notify(text, "KeyDown", 13, 0)
    assert(code == 13 and shift == 1)

    local got
    lustrin.on(text, "MouseDown", function(...) got = {...} end)
    lustrin.notify(text, "MouseDown", 1, 2, 37.5, 40)
    same(got, {1, 2, 37.5, 40}, "arguments reach the handler")

    lustrin.notify(title, "Click")
    lustrin.on(form, "DblClick", function() end)
    lustrin.notify(form, "DblClick")
    same(lustrin.log(), {
        "event txtNombre.KeyPress(65)",
        "event txtNombre.KeyDown(13, 1)",
        "event txtNombre.MouseDown(1, 2, 37.5, 40)",
        "event lblTitulo.Click()",
        "event Principal.DblClick()",
    }, "log")
    same(lustrin.log(), {}, "the log is cleared when read")

    -- A value returned keeps the argument's type.
    lustrin.on(title, "KeyUp", function(code) return 66.0 end)
    local up = lustrin.notify(title, "KeyUp", 65, 0)
    assert(up == 66 and math.type(up) == "integer")
    lustrin.on(title, "KeyPress", function() return "x" end)
    fails_with(13, lustrin.notify, title, "KeyPress", 65)
    lustrin.on(title, "GotFocus", function() return 1 end)
    fails_with(5, lustrin.notify, title, "GotFocus")
    lustrin.on(title, "MouseUp", function() error("boom") end)
    local ok, message = pcall(lustrin.notify, title, "MouseUp", 1, 0, 0, 0)
    assert(not ok and message:find("automation_api.lua:%d+: boom"), message)
    lustrin.log()
end

do -- unloading is told once
    local second = lustrin.form{name = "Segundo"}
    lustrin.log()
    second:Unload()
    same(lustrin.log(), {"unload Segundo"}, "unload")
    second:Unload()
    same(lustrin.log(), {}, "a second unload")
end

do -- an unloaded form lets go of its handlers once the call that unloaded it returns, and goes
   -- with the last of Lua's references
    local gone = lustrin.form{name = "Suelto"}
    local button = gone:add("CommandButton", "cmdCerrar", {width = 900, height = 300})
    local heard = {}
    -- Each handler holds the form through its upvalue: held by the host, they would keep it.
    lustrin.on(button, "Click", function()
        heard[#heard + 1] = "unloads"
        gone:Unload()
    end)
    lustrin.on(button, "Click", function() heard[#heard + 1] = "then " .. gone.Name end)
    lustrin.log()
    lustrin.notify(button, "Click")
    same(heard, {"unloads", "then Suelto"}, "handlers of the event that unloaded the form")
    same(lustrin.log(), {"unload Suelto", "event cmdCerrar.Click()"}, "the unload and the event")
    -- Nothing of the host's hears the form any more, and it takes no new handler.
    lustrin.on(button, "Click", function() heard[#heard + 1] = "late" end)
    lustrin.notify(button, "Click")
    same(heard, {"unloads", "then Suelto"}, "handlers after the unload")
    same(lustrin.log(), {}, "events after the unload")
    assert(gone.Name == "Suelto" and button.Caption == "", "what Lua holds still answers")
    local weak = setmetatable({gone, button}, {__mode = "v"})
    gone, button = nil, nil
    collectgarbage()
    collectgarbage()
    assert(weak[1] == nil and weak[2] == nil, "the form's boxes are still reachable")
end

do -- screenshots, at the screen's twips per pixel
    local red = form:add("PictureBox", "picRojo", {left = 1500, top = 1500, width = 750, height = 450})
    red.BackColor = 255  -- 0x00BBGGRR
    red.BorderStyle = 0
    lustrin.png(form, "automation_form.png")
    assert(file_size("automation_form.png") > 0)
    local shot = lustrin.LoadPicture("automation_form.png")
    local w, h = lustrin.picture_size(shot)
    assert(w == 400 and h == 240, ("%dx%d"):format(w, h))
    assert(lustrin.pixel(shot, 100 + 25, 100 + 15) == 0xFFFF0000)

    lustrin.png(red, "automation_box.png")
    local box = lustrin.LoadPicture("automation_box.png")
    w, h = lustrin.picture_size(box)
    assert(w == 50 and h == 30, ("%dx%d"):format(w, h))
    assert(lustrin.pixel(box, 25, 15) == 0xFFFF0000)
    fails_with(75, lustrin.png, form, "no-such-folder/shot.png")

    -- System colours by name: the Long with the high bit set, negative in Lua as in the host.
    local sc = lustrin.SystemColor
    assert(sc.WindowBackground == 0x80000005 - (1 << 32) and sc.ScrollBars == -2147483648)
    assert(sc.Highlight == 0x8000000D - (1 << 32) and sc.InfoBackground == 0x80000018 - (1 << 32))
    local names = 0
    for name, colour in pairs(sc) do
        names = names + 1
        assert(math.type(colour) == "integer" and colour & 0x7FFFFF00 == 0 and colour < 0, name)
    end
    assert(names == 25, names .. " system colours")
    red.BackColor = sc.Highlight
    assert(red.BackColor == sc.Highlight)
    lustrin.png(red, "automation_box_highlight.png")
    assert(lustrin.pixel(lustrin.LoadPicture("automation_box_highlight.png"), 25, 15) == 0xFF3399FF)
    fails_with(6, function() red.BackColor = 0x80000005 end)  -- above the Long range
    assert(red.BackColor == sc.Highlight)
    red.BackColor = 255

    local s = lustrin.screen{twips_per_pixel_x = 10, twips_per_pixel_y = 12}
    assert(s.twips_per_pixel_x == 10 and s.twips_per_pixel_y == 12)
    lustrin.png(form, "automation_form_10x12.png")
    w, h = lustrin.picture_size(lustrin.LoadPicture("automation_form_10x12.png"))
    assert(w == 600 and h == 300, ("%dx%d"):format(w, h))
    local image = form:add("Image", "imgEscala")
    image.Picture = cells
    assert(image.Width == 120 and image.Height == 72)
    lustrin.screen{twips_per_pixel_x = 15, twips_per_pixel_y = 15}
end

do -- a user control: the progress bar, when its library is registered
    local ok, probe = pcall(lustrin.create, "Faldren.Progreso")
    if not ok then
        assert(probe:match("^429: "), probe)
        print("automation_api: Faldren.Progreso is not registered; its checks are skipped")
    else
        lustrin.log()
        local bar = form:add("Faldren.Progreso", "barProgreso", {left = 120, top = 1200, width = 3945, height = 255, tag = "bar"})
        lustrin.log()
        assert(bar.Left == 120 and bar.Width == 3945 and bar.Tag == "bar", "extender members")
        bar.Value = 50
        assert(bar.Value == 50 and bar.valor == 50 and bar.VALOR == 50)
        assert(bar.Max == 100)
        same(lustrin.log(), {"yield"}, "a value change yields once")
        bar.Value = 50
        same(lustrin.log(), {}, "the same value again")
        fails_with(438, function() return bar.NoSuchMember end)
        assert(tostring(bar) == "<Faldren.Progreso barProgreso>", tostring(bar))
        local typed = form:add("FALDREN.progreso", "barMayusculas", {left = 120, top = 2000, width = 3945, height = 390})
        assert(tostring(typed) == "<Faldren.Progreso barMayusculas>", tostring(typed))
        assert(tostring(lustrin.create("faldren.PROGRESO")) == "<Faldren.Progreso>")
        lustrin.log()
        -- The default member is a property: it takes no arguments, so none are dropped.
        assert(bar() == 50)
        fails_with(450, function() return bar(1, 2, 3) end)
        fails_with(450, function() return bar(7) end)
        assert(bar.Value == 50)
        same(lustrin.log(), {}, "a refused call does not yield")

        same(lustrin.stack(lustrin.child(bar, "Picture1")), {"grafico(3)", "grafico(0)", "Image1"}, "track")
        local cover = lustrin.child(bar, "grafico(3)")
        assert(cover.Visible == true and cover.Left > 150, "the cover moved")
        assert(lustrin.child(bar, "Caption").Caption == " 50")
        fails_with(340, lustrin.child, bar, "grafico(7)")

        assert(type(lustrin.save(bar)) == "table")
        -- A property bag holds plain values: a nested table is refused at its first level,
        -- however deep it goes, before any control is made.
        local deep = {}
        for _ = 1, 3000 do deep = {deep} end
        local refused = fails_with(13, form.add, form, "Faldren.Progreso", "barAnidado", {bag = {Max = deep}})
        assert(refused:match("'Max' in option 'bag' is a table"), refused)
        assert(form:add("Faldren.Progreso", "barAnidado", {bag = {Max = 10}}).Name == "barAnidado")
        fails_with(438, lustrin.save, title)

        lustrin.notify(bar, "Resize")
        assert(lustrin.notify(bar, "KeyPress", 65) == 65)
        fails_with(5, lustrin.notify, bar, "Bogus")
        fails_with(450, lustrin.notify, bar, "KeyPress")
        fails_with(438, lustrin.on, bar, "NoSuchEvent", function() end)

        -- A track as wide as the bar in pixels that no Single holds: the Resize fails with 6.
        lustrin.screen{twips_per_pixel_x = 1e-39}
        fails_with(6, function() form:add("Faldren.Progreso", "barDiminuto", {width = 3945}) end)
        lustrin.screen{twips_per_pixel_x = 15}
        fails_with(340, lustrin.child, form, "barDiminuto")

        lustrin.png(bar, "automation_bar.png")
        local w, h = lustrin.picture_size(lustrin.LoadPicture("automation_bar.png"))
        assert(w == 263 and h == 17, ("%dx%d"):format(w, h))
    end
end

-- Edges of the host: option tables are read as they are (a metamethod of the script's is not
-- run), a refused form is not kept, sizes must be numbers, and a screenshot too large to make is
-- error 7, not a file error.
do
    local before = lustrin.form{}.Name
    fails_with(380, lustrin.form, {width = -1})
    local after = lustrin.form{}.Name
    assert(after == "Form" .. (tonumber(before:match("%d+")) + 1), before .. " then " .. after)

    local edges = lustrin.form{name = "Edges"}
    local trap = setmetatable({}, {__index = function() error("the options' metamethod ran") end})
    local plain = edges:add("Label", "lblPlain", trap)
    assert(plain.Left == 0 and plain.Tag == "")

    fails_with(380, function() plain.Width = 0 / 0 end)
    fails_with(6, function() plain.Height = math.huge end)  -- no Single holds it
    fails_with(380, function() plain.Left = 0 / 0 end)
    assert(plain.Width == 0 and plain.Height == 0 and plain.Left == 0)
    -- A form refuses a place that is no number, as its elements do.
    edges.Left, edges.Top = 30, 45
    fails_with(380, function() edges.Left = 0 / 0 end)
    fails_with(380, function() edges.Top = 0 / 0 end)
    assert(edges.Left == 30 and edges.Top == 45)

    -- A form is at most 32767 pixels a side and 256 MiB of pixels, whoever sets its size; one
    -- that a finer screen made larger since has a screenshot too large to make.
    edges.Width = 4800
    fails_with(380, function() edges.Width = 1e38 end)
    fails_with(380, function() edges.Height = 32768 * 15 end)
    fails_with(380, lustrin.form, {width = 9000 * 15, height = 9000 * 15})
    assert(edges.Width == 4800)
    lustrin.screen{twips_per_pixel_x = 0.01}
    fails_with(7, lustrin.png, edges, "edges_too_large.png")
    lustrin.screen{twips_per_pixel_x = 15}
    plain.Width, plain.Height = 1e38, 300
    fails_with(7, lustrin.png, plain, "plain_too_large.png")
    plain.Width, plain.Height = 0, 0

    -- Sizes beyond the largest Single are overflows, as they are when assigned; nothing is placed.
    for _, options in ipairs{{width = 1e39}, {left = 1e39}, {top = -1e39}, {height = math.huge}} do
        fails_with(6, function() edges:add("Label", "lblHuge", options) end)
    end
    fails_with(6, lustrin.form, {width = 1e39})
    assert(edges.Controls.Count == 1, "a refused size places nothing")
end

do -- an option that a call does not know is refused by name, with the ones it knows
    local f = lustrin.form{name = "Opciones"}
    for _, case in ipairs{
        {function() f:add("Label", "lblA", {left = 0, widht = 300}) end,
         "unknown option 'widht' of form:add; known: left, top, width, height, tag, bag, container"},
        {function() f:add("Label", "lblB", {Width = 300}) end,
         "unknown option 'Width' of form:add; known: left, top, width, height, tag, bag, container"},
        {function() f:add("Label", "lblC", {300}) end,
         "unknown option '1' of form:add; known: left, top, width, height, tag, bag, container"},
        {function() lustrin.form{name = "X", captoin = "y"} end,
         "unknown option 'captoin' of lustrin.form; known: width, height, caption, borderless, name"},
        {function() lustrin.screen{zoom = 2, hieght = 1} end,
         "unknown option 'hieght' of lustrin.screen; known: height, twips_per_pixel_x, twips_per_pixel_y"},
    } do
        local message = fails_with(5, case[1])
        assert(message == "5: " .. case[2], message)
    end
    assert(f.Controls.Count == 0, "a refused add places nothing")
    assert(lustrin.screen().height == 9000, "a refused screen call changes nothing")
end

print("automation_api: all checks passed")
