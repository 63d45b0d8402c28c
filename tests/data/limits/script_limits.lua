-- A script runs without limits unless it is given some: `memory` grows a table, anything else
-- loops.
if arg[1] == "memory" then
  local t = {}
  while true do t[#t + 1] = {} end
end
while true do end
