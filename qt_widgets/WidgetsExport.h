#pragma once

// The classes of liblustrin-widgets that programs use; everything else in the library is hidden.
#if defined(LUSTRIN_WIDGETS_BUILDING)
#define LUSTRIN_WIDGETS_EXPORT __attribute__((visibility("default")))
#else
#define LUSTRIN_WIDGETS_EXPORT
#endif
