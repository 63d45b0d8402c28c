// The library's four exports: it serves one class, Progreso, in the type library Faldren.

#include "hosting/Server.h"
#include "progress_bar/Progreso.h"

LUSTRIN_SERVER("Faldren",
               lustrin::ServerClass::of<lustrin::Progreso>("Faldren.Progreso",
                                                           "{7136936E-F3EB-4C1D-B393-7346FA7B027E}",
                                                           "Progreso"))
