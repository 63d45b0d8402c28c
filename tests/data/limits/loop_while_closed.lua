-- Once the window shows, the first tick of a timer loops until the time limit ends it; the
-- window is closed meanwhile.
local loop
loop = lustrin.timer(300, function()
  lustrin.stop_timer(loop)
  while true do end
end)
