function Form_Load()
  while true do end
end
lustrin.timer(1, function() print("a timer ran after Form_Load's loop") end)
