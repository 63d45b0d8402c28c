-- The gallery's code: the window frame, three tabs and their pages, the bars animated by a timer.

-- Two blanks each side: a header is six pixels a character wide, and its ends take some.
local tabs = { "  Progreso  ", "  Aspecto  ", "  Acerca de  " }
-- Each tab's page is a frame tagged with the tab's number.
local pages = { fraProgreso, fraAspecto, fraAcerca }
local running = false
local tick = nil

local function panel_colour()
  local r, g, b = hsbRojo.Value, hsbVerde.Value, hsbAzul.Value
  lblValorRojo.Caption = tostring(r)
  lblValorVerde.Caption = tostring(g)
  lblValorAzul.Caption = tostring(b)
  -- The frame's inner panel takes 0xRRGGBB; the frames on it take the host's 0xBBGGRR.
  marco.ColordeFondo = r * 65536 + g * 256 + b
  fraPie.BackColor = b * 65536 + g * 256 + r
  fraTotal.BackColor = fraPie.BackColor
end

local function step()
  barraPorcentaje.Value = (barraPorcentaje.Value + 3) % 251
  barraValor.Value = (barraValor.Value + 1) % 101
  barraLenta.Value = (barraLenta.Value + 2) % 1001
  barraTotal.Value = (barraTotal.Value + 1) % 301
end

local function start()
  if not running then
    running = true
    tick = lustrin.timer(40, step)
  end
  lblEstado.Caption = "Las barras avanzan"
end

local function stop()
  if running then
    running = false
    lustrin.stop_timer(tick)
  end
  lblEstado.Caption = "Las barras están detenidas"
end

function Form_Load()
  marco.Titulo = "Lustrin"
  marco.BotonCerrar = true
  marco.BasedatosVisible = true
  marco.alto2 = 8280
  solapas.Solapa = #tabs
  solapas.colorfondo = 0xFFF8F0 -- a pale blue, in the host's 0xBBGGRR, as the pages have it
  for n, name in ipairs(tabs) do solapas:NombreSolapa(name, n) end
  for n = 2, #tabs do pages[n].Visible = false end

  barraPorcentaje.Value = 180
  barraValor.Value = 37
  barraLenta.Value = 620
  barraTotal.Value = 120
  panel_colour()

  lblVersion.Caption = "Lustrin " .. lustrin.version
  local names, libraries = {}, {}
  for _, class in ipairs(lustrin.classes()) do
    names[#names + 1] = class.progid
    libraries[#libraries + 1] = class.library
  end
  lblClasesNombres.Caption = table.concat(names, "\n")
  lblBibliotecas.Caption = table.concat(libraries, "\n")
  start()
end

function solapas_OcultarFrameSolapa(n) pages[n].Visible = false end
function solapas_MostrarFrameSolapa(n) pages[n].Visible = true end

function cmdIniciar_Click() start() end
function cmdDetener_Click() stop() end
function cmdReiniciar_Click()
  barraPorcentaje.Value = 0
  barraValor.Value = 0
  barraLenta.Value = 0
  barraTotal.Value = 0
end

function cmdActiva_Click() marco:Activa(true) end
function cmdInactiva_Click() marco:Activa(false) end
function cmdPiel_Click()
  local file = lustrin.choose_file("Una piel de 30 x 50 pixeles", "Imágenes (*.png *.bmp)")
  if file then
    marco.Dibujoactivo = file
    lblPiel.Caption = "Piel: " .. file
  end
end

function hsbRojo_Change() panel_colour() end
function hsbVerde_Change() panel_colour() end
function hsbAzul_Change() panel_colour() end

-- The second height shows one more bar, below the tabs.
function marco_Tamano(segunda)
  fraTotal.Visible = segunda
  lblAltura.Caption = segunda and "La segunda altura: el botón de abajo vuelve a la primera"
    or "El botón de abajo a la derecha muestra una segunda altura"
end

function marco_BotonCerrarclick() stop() end
-- A double click on the title asks for the form to be minimised: the frame leaves it to us.
function marco_Minimizate() form.WindowState = 1 end
