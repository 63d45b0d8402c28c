-- A timer's call sets a tab header's icon from a file that is not there: the header says so in
-- a message box, which waits for the user; then the call goes on, long enough for its clock to
-- be looked at, and unloads the form.
local header = form:add("PestanasLustrin.Pestana", "pestana",
                        {left = 120, top = 700, width = 1395, height = 270})
local tick
tick = lustrin.timer(300, function()
  lustrin.stop_timer(tick)
  header.IconoON = "missing.png"
  local n = 0
  for i = 1, 1000000 do n = n + i end
  form:Unload()
end)
