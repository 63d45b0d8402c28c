-- Loads a PNG whose image data is cut short, without trapping the error: the command fails with
-- the host's error 481, told once, and nothing of the image readers' own.
local path = (arg[1] or ".") .. "/broken_picture.png"
local function chunk(kind, data)
    return string.pack(">I4", #data) .. kind .. data .. "\0\0\0\0"  -- wrong CRCs too
end
local f = assert(io.open(path, "wb"))
f:write("\137PNG\r\n\26\n", chunk("IHDR", string.pack(">I4I4BBBBB", 16, 16, 8, 6, 0, 0, 0)),
        chunk("IDAT", "\120\1\0\5"))
f:close()
lustrin.LoadPicture(path)
