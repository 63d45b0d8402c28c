function Form_Load()
  local t = {}
  for i = 1, 200000 do t[i] = i end
  print("Form_Load filled " .. #t .. " slots after the bomb")
end
local t = {}
while true do t[#t + 1] = {} end
