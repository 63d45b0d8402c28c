-- Form code that asks for a form far larger than any window: refused, and the form goes on.
function Form_Load()
  form.Width = 1e23
  lblTamano.Caption = "never reached"
end
