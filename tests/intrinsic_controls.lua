-- Text boxes, combo boxes, scroll bars and buttons driven headless by their members, as a
-- program drives them: what each setting raises, and what each refuses.

local function expect(what, got, want)
    if got ~= want then
        error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2)
    end
end

local function log()
    return table.concat(lustrin.log(), ",")
end

local function error_number(fn)
    local ok, message = pcall(fn)
    assert(not ok, "the call succeeded")
    return tonumber(message:match("^(%d+):")), message
end

local form = lustrin.form{width = 6000, height = 3000, name = "Entradas"}
local box = form:add("TextBox", "txtNombre", {left = 120, top = 120, width = 2000, height = 300})
local combo = form:add("ComboBox", "cboColor", {left = 120, top = 600, width = 2000, height = 315})
local bar = form:add("ScrollBar", "hsbRojo", {left = 120, top = 1000, width = 2475, height = 255})
local button = form:add("Button", "cmdAceptar", {left = 120, top = 1400, width = 900, height = 300})
-- Only intrinsic controls are added by kind: a root, or a control without its class, is refused.
for _, kind in ipairs({"Form", "surface", "Control"}) do
    local _, message = error_number(function() form:add(kind, "lblNo") end)
    expect("refused " .. kind, message,
           "5: Invalid procedure call or argument: '" .. kind .. "' is not an intrinsic control")
end

-- Text box: a text set by the program raises Change, the same text again nothing.
box.Text = "Texto"
box.Text = "Texto"
expect("Change when set", log(), "event txtNombre.Change()")
-- The handler sees the new text; Change set from inside it runs to completion first.
lustrin.on(box, "Change", function()
    if box.Text == "minúsculas" then box.Text = "MAYÚSCULAS" end
end)
box.Text = "minúsculas"
expect("text after the handler", box.Text, "MAYÚSCULAS")
expect("nested Change", log(), "event txtNombre.Change(),event txtNombre.Change()")

-- The selection, in characters: the start stops at the end of the text, the length at what
-- follows the start; setting the text puts it back at the start.
for _, case in ipairs{
    {start = 0, length = 10, want_start = 0, want_length = 10},
    {start = 3, length = 99, want_start = 3, want_length = 7},
    {start = 50, length = 2, want_start = 10, want_length = 0},
} do
    box.SelStart = case.start
    box.SelLength = case.length
    expect("SelStart " .. case.start, box.SelStart, case.want_start)
    expect("SelLength " .. case.length, box.SelLength, case.want_length)
end
box.Text = "otro"
expect("selection after a new text", box.SelStart .. "," .. box.SelLength, "0,0")
expect("negative SelStart", error_number(function() box.SelStart = -1 end), 380)
lustrin.log()
-- Focus and released keys reach the text box's handlers as the user's would.
local keys = {}
lustrin.on(box, "KeyUp", function(code, shift) keys[#keys + 1] = code .. "/" .. shift end)
lustrin.notify(box, "GotFocus")
lustrin.notify(box, "KeyUp", 65, 1)
expect("keys heard", table.concat(keys, ","), "65/1")
expect("focus and key logged", log(), "event txtNombre.GotFocus(),event txtNombre.KeyUp(65, 1)")

-- Combo box: a list of its own; picking an item by ListIndex is the user's pick from the list:
-- the text follows, a Click and no Change.
expect("empty list", combo.ListCount, 0)
expect("no item picked", combo.ListIndex, -1)
combo:AddItem("Fondo")
combo:AddItem("Borde")
combo:AddItem("Primero", 0)
expect("count", combo.ListCount, 3)
expect("items", combo:List(0) .. "," .. combo:List(1) .. "," .. combo:List(2), "Primero,Fondo,Borde")
expect("past the end reads empty", combo:List(3), "")
expect("List(-2)", error_number(function() return combo:List(-2) end), 381)
combo.ListIndex = 1
expect("text follows the pick", combo.Text, "Fondo")
expect("pick raises Click only", log(), "event cboColor.Click()")
combo.ListIndex = 1
expect("the same pick again", log(), "")
-- Typing or setting the text is a Change, and leaves no item picked unless it is that item's.
combo.Text = "Fondo"
expect("the picked item's own text", log(), "")
combo.Text = "Borde claro"
expect("Change when set", log(), "event cboColor.Change()")
expect("no item picked after", combo.ListIndex, -1)
expect("index past the list", error_number(function() combo.ListIndex = 3 end), 380)
expect("insert past the end", error_number(function() combo:AddItem("x", 9) end), 5)
combo:RemoveItem(0)
expect("after RemoveItem", combo:List(0), "Fondo")
combo.ListIndex = 1
combo:Clear()
expect("cleared", combo.ListCount .. "," .. combo.ListIndex, "0,-1")
expect("style", error_number(function() combo.Style = 1 end), 380)
lustrin.log()

-- Scroll bar: value within Min and Max (either way round), Change when it becomes different.
bar.Max = 255
bar.SmallChange = 1
bar.LargeChange = 16
expect("range", bar.Min .. "," .. bar.Max .. "," .. bar.SmallChange .. "," .. bar.LargeChange,
       "0,255,1,16")
bar.Value = 200
bar.Value = 200
expect("Change when set", log(), "event hsbRojo.Change()")
expect("above Max", error_number(function() bar.Value = 256 end), 380)
expect("below Min", error_number(function() bar.Value = -1 end), 380)
expect("refused value kept", bar.Value, 200)
-- Narrowing the range moves the value to the nearer end, with a Change.
bar.Max = 100
expect("value moved into the range", bar.Value, 100)
expect("Change of the move", log(), "event hsbRojo.Change()")
bar.Min = 300
expect("Min above Max runs the other way", bar.Value, 100)
bar.Value = 250
expect("reversed range takes a value between", bar.Value, 250)
expect("LargeChange negative", error_number(function() bar.LargeChange = -1 end), 380)
lustrin.log()

-- Button: Click reaches its handler.
local clicks = 0
lustrin.on(button, "Click", function() clicks = clicks + 1 end)
lustrin.notify(button, "Click")
expect("clicks", clicks, 1)
expect("click logged", log(), "event cmdAceptar.Click()")
