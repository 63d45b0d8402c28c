-- A settings dialog with three tabs; each tab's controls carry its number in their Tag.

local tabs = { "  General  ", "  Sonido  ", "  Carpetas  " }

local function show_tab(n, visible)
  for i = 1, form.Controls.Count do
    local control = form.Controls(i - 1)
    if control.Tag == tostring(n) then control.Visible = visible end
  end
end

function Form_Load()
  solapas.Solapa = #tabs
  for n, name in ipairs(tabs) do solapas:NombreSolapa(name, n) end
  solapas.colorfondo = 0xFFF8F0
  for _, language in ipairs({ "Español", "English", "Français" }) do cboIdioma:AddItem(language) end
  cboIdioma.ListIndex = 0
  barraVolumen.Value = hsbVolumen.Value
  for n = 2, #tabs do show_tab(n, false) end
  -- A switch there and back stacks each tab's controls over the container.
  solapas.SolapaActiva = 2
  solapas.SolapaActiva = 1
end

function solapas_OcultarFrameSolapa(n) show_tab(n, false) end
function solapas_MostrarFrameSolapa(n) show_tab(n, true) end
function hsbVolumen_Change() barraVolumen.Value = hsbVolumen.Value end
function cmdAceptar_Click() form:Unload() end
function cmdCancelar_Click() form:Unload() end
