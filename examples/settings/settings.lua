-- A settings dialog with three tabs; each tab's page is a frame that carries its number in its Tag.

local tabs = { "  General  ", "  Sonido  ", "  Carpetas  " }
local pages = { fraGeneral, fraSonido, fraCarpetas }

function Form_Load()
  solapas.Solapa = #tabs
  for n, name in ipairs(tabs) do solapas:NombreSolapa(name, n) end
  solapas.colorfondo = 0xFFF8F0 -- a pale blue, in the host's 0xBBGGRR, as the pages have it
  for _, language in ipairs({ "Español", "English", "Français" }) do cboIdioma:AddItem(language) end
  cboIdioma.ListIndex = 0
  barraVolumen.Value = hsbVolumen.Value
  for n = 2, #tabs do pages[n].Visible = false end
end

function solapas_OcultarFrameSolapa(n) pages[n].Visible = false end
function solapas_MostrarFrameSolapa(n) pages[n].Visible = true end
function hsbVolumen_Change() barraVolumen.Value = hsbVolumen.Value end
function cmdAceptar_Click() form:Unload() end
function cmdCancelar_Click() form:Unload() end
