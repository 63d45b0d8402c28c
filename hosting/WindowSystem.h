#pragma once

// Stand-ins for the window-system calls that controls make on the host's windows, under the
// names and with the numbers those calls have: moving a window by its caption and giving a
// window a region (the pixels it shows). Windows are the host forms' handles (HostForm::hwnd);
// regions are handles to Region values of our own, exact to the pixel.
//
// A handle that names no window, or no region that the program still owns, is error 5 and
// changes nothing: a region given to a window belongs to the window system from then on, and
// one that was deleted is gone; using either again, or deleting it twice, is that error.

#include <cstdint>
#include <memory>

#include "Region.h"

namespace lustrin::win32 {

inline constexpr std::int32_t WM_NCLBUTTONDOWN = 161;
inline constexpr std::int32_t HTCAPTION = 2;

inline constexpr std::int32_t RGN_OR = 2;
inline constexpr std::int32_t RGN_COPY = 5;

// What CombineRgn reports of the result.
inline constexpr std::int32_t NULLREGION = 1;
inline constexpr std::int32_t SIMPLEREGION = 2;
inline constexpr std::int32_t COMPLEXREGION = 3;

struct RECT {
    std::int32_t left, top, right, bottom;
};

// Ends any mouse capture of the program's windows. Returns 1.
std::int32_t ReleaseCapture();
// WM_NCLBUTTONDOWN with HTCAPTION is a left-button press on the window's caption: the window
// system moves the window with the pointer until the button is released. Other messages do
// nothing and return 0.
std::int32_t SendMessageA(std::int32_t hwnd, std::int32_t message, std::int32_t wparam,
                          std::int32_t lparam);

// New regions, owned by the program until given to a window or deleted.
std::int32_t CreateRectRgn(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
std::int32_t CreateRoundRectRgn(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                std::int32_t ellipse_w, std::int32_t ellipse_h);
std::int32_t CreateRectRgnIndirect(const RECT& rect);
// target := a combined with b (RGN_OR: the union; RGN_COPY: a alone). Returns NULLREGION,
// SIMPLEREGION or COMPLEXREGION. Other modes: error 5.
std::int32_t CombineRgn(std::int32_t target, std::int32_t a, std::int32_t b, std::int32_t mode);
// The window shows only the region's pixels; region 0 shows it whole again. The region belongs
// to the window system from then on. `redraw` is accepted: the realisation always repaints.
std::int32_t SetWindowRgn(std::int32_t hwnd, std::int32_t region, std::int32_t redraw);
// Frees a region that the program owns. Returns 1.
std::int32_t DeleteObject(std::int32_t object);

// The pixels of a region that the program owns (error 5 otherwise), for hosts and tests.
const Region& region_of(std::int32_t region);
// How many regions the program owns now.
std::size_t live_regions();

}  // namespace lustrin::win32
