-- The gallery's code: the window frame, three tabs and their content, the bars animated by a timer.

-- Two blanks each side: a header is six pixels a character wide, and its ends take some.
local tabs = { "  Progreso  ", "  Aspecto  ", "  Acerca de  " }
local running = false
local tick = nil

-- Each tab's content is the controls tagged with its number.
local function show_tab(n, visible)
  for i = 1, form.Controls.Count do
    local control = form.Controls(i - 1)
    if control.Tag == tostring(n) then control.Visible = visible end
  end
end

local function panel_colour()
  -- The frame's inner panel takes 0xRRGGBB.
  marco.ColordeFondo = hsbRojo.Value * 65536 + hsbVerde.Value * 256 + hsbAzul.Value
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
end

local function stop()
  if running then
    running = false
    lustrin.stop_timer(tick)
  end
end

function Form_Load()
  marco.Titulo = "Lustrin"
  marco.BotonCerrar = true
  marco.BasedatosVisible = true
  marco.alto2 = 9000
  solapas.Solapa = #tabs
  solapas.colorfondo = 0xFFF8F0 -- a pale blue, in the host's 0xBBGGRR
  for n, name in ipairs(tabs) do solapas:NombreSolapa(name, n) end
  for n = 2, #tabs do show_tab(n, false) end
  -- The frame and the container carry the tag 99, which no tab has (an empty tag or 0 would count as no number and bring them forward), so that a switch leaves them
  -- at the back; a switch there and back stacks every tab's content over the container.
  solapas.SolapaActiva = 2
  solapas.SolapaActiva = 1

  barraPorcentaje.Value = 180
  barraValor.Value = 37
  barraLenta.Value = 620
  barraTotal.Value = 120
  panel_colour()

  lblVersion.Text = "Lustrin " .. lustrin.version
  local lines = {}
  for _, class in ipairs(lustrin.classes()) do
    lines[#lines + 1] = class.progid .. " (" .. class.library .. ")"
  end
  lblLibrerias.Text = "Clases: " .. table.concat(lines, ", ")
  start()
end

function solapas_OcultarFrameSolapa(n) show_tab(n, false) end
function solapas_MostrarFrameSolapa(n) show_tab(n, true) end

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
    lblPiel.Text = file
  end
end

function hsbRojo_Change() panel_colour() end
function hsbVerde_Change() panel_colour() end
function hsbAzul_Change() panel_colour() end

function marco_BotonCerrarclick() stop() end
