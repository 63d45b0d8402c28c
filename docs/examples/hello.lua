-- A first automation script: a form with a label and a text box, a handler that changes what a
-- key press delivers, the host's log, and a screenshot.
--
--     lustrin script docs/examples/hello.lua [NAME]

local name = arg[1] or "world"

local form = lustrin.form{width = 4800, height = 1800, caption = "Hello", name = "Hello"}
print("form", form.Name, "hwnd", form.hwnd, "height", form.Height)

local greeting = form:add("Label", "lblGreeting", {left = 240, top = 240, width = 4200, height = 300})
greeting.Caption = "Hello, " .. name .. "!"
greeting.FontName = "Arial Narrow"
greeting.FontSize = 12

local entry = form:add("TextBox", "txtEntry", {left = 240, top = 720, width = 4200, height = 360, tag = "entry"})

-- Upper-case every key the text box receives: the handler's result goes back to the raiser.
lustrin.on(entry, "KeyPress", function(key_ascii)
    if key_ascii >= 97 and key_ascii <= 122 then return key_ascii - 32 end
end)
local key = lustrin.notify(entry, "KeyPress", string.byte("h"))
assert(key == string.byte("H"))

-- Host errors are Lua errors that start with the runtime's number.
local ok, message = pcall(function() return greeting.NoSuchMember end)
assert(not ok and message:match("^438: "))

for _, line in ipairs(lustrin.log()) do print(line) end

lustrin.png(form, "hello.png")
print("wrote hello.png")
