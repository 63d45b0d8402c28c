// The library's four exports: it serves one class, formulario, in the type library
// VentanasGlaucia.

#include "hosting/Server.h"
#include "window_frame/formulario.h"

LUSTRIN_SERVER("VentanasGlaucia", lustrin::ServerClass::of<lustrin::formulario>(
                                      "VentanasGlaucia.formulario",
                                      "{5B0E8F2A-3C61-4D7B-9A4E-2F1C7D9E6B30}", "formulario"))
