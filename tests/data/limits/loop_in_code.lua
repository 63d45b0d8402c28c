function Form_Load() print("Form_Load ran after the code's loop") end
-- The loop catches the error that ends its inner loop and starts another.
while true do pcall(function() while true do end end) end
