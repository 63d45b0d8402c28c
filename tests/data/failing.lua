-- Fails on purpose: a host error at line 5, after a check of the script's argument.
-- CTest runs it as `lustrin script failing.lua Primero` and expects the exit status and message.
local form = lustrin.form{name = arg[1]}
assert(form.Name == "Primero", "the first argument names the form")
local _ = form.NoSuchMember
error("not reached")
