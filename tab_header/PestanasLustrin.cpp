// The library's four exports: it serves one class, Pestana, in the type library PestanasLustrin.

#include "hosting/Server.h"
#include "tab_header/Pestana.h"

LUSTRIN_SERVER("PestanasLustrin",
               lustrin::ServerClass::of<lustrin::Pestana>("PestanasLustrin.Pestana",
                                                          "{6D34E469-BAFD-4511-A5A9-D5514F7EDAF4}",
                                                          "Pestana"))
