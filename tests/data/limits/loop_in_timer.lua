lustrin.timer(1, function() while true do end end)
lustrin.timer(1, function() print("the next timer ran") end)
-- Both timers are due when the event loop first runs.
function Form_Load() local n = 0 for i = 1, 10000000 do n = n + i end end
