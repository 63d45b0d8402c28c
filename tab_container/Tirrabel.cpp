// The library's four exports: it serves the class Solapa and its property page Propiedades in
// the type library SolapasLustrin.

#include "hosting/Server.h"
#include "tab_container/Propiedades.h"
#include "tab_container/Solapa.h"

LUSTRIN_SERVER("SolapasLustrin",
               lustrin::ServerClass::of<lustrin::Solapa>("SolapasLustrin.Solapa",
                                                         "{A41C2E07-5D3B-4F86-9E1A-7C0B52D8F4E6}",
                                                         "Solapa"),
               lustrin::ServerClass::of<lustrin::Propiedades>(
                   "SolapasLustrin.Propiedades", "{5E0B7C3A-91D4-4A2F-8C66-2F1D9B04E7A5}",
                   "Propiedades"))
