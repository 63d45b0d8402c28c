-- A login box in a skinned frame: Enter presses Entrar, Escape Cancelar; Alt+U and Alt+L take the
-- focus to the fields their labels name; the key shows as stars. The frame's close button and
-- Cancelar both close it.

function Form_Load()
  marco.Titulo = "Entrar en Lustrin"
  marco.BotonCerrar = true
end

function cmdEntrar_Click()
  if txtUsuario.Text == "" or txtClave.Text == "" then
    marco.Titulo = "Falta el usuario o la clave"
  else
    marco.Titulo = "Hola, " .. txtUsuario.Text
  end
end

function cmdCancelar_Click() form:Unload() end

-- A double click on the title asks for the form to be minimised: the frame leaves it to us.
function marco_Minimizate() form.WindowState = 1 end
