function cmdBucle_Click()
  while true do end
end
-- The click is sent through the script API, from a timer.
lustrin.timer(1, function() lustrin.notify(cmdBucle, "Click") end)
lustrin.timer(1, function() print("the next timer ran") end)
function Form_Load() local n = 0 for i = 1, 10000000 do n = n + i end end
