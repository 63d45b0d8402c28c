/*
 * Keeps a table from integer handles to regions and carries window calls over to host forms. The
 * creating functions build a Region and enter it through one helper, which gives back its handle.
 * Later calls resolve region and window handles through two lookups that throw HostError on an
 * unknown one, so callers get no null to check. Giving a region to a window or deleting it takes
 * its entry out, and the handle then fails like an unknown one.
 */
#include "WindowSystem.h"

#include <map>
#include <string>

#include "HostError.h"
#include "HostForm.h"

namespace lustrin::win32 {

namespace {

std::map<std::int32_t, std::shared_ptr<Region>>& regions() {
    static std::map<std::int32_t, std::shared_ptr<Region>> table;
    return table;
}

std::int32_t add(Region region) {
    // Region handles count on from their own base; one is never handed out twice in a run.
    static std::int32_t next = 0x00300000;
    // The first handle is 0x00300004, which leaves 0 free to mean "no region" in SetWindowRgn.
    next += 4;
    regions()[next] = std::make_shared<Region>(std::move(region));
    return next;
}

[[noreturn]] void fail(const std::string& what) {
    throw HostError(err::InvalidCall, "Invalid procedure call or argument: " + what);
}

std::shared_ptr<Region>& owned(std::int32_t handle) {
    auto it = regions().find(handle);
    if (it == regions().end())
        fail("no region " + std::to_string(handle) +
             " is owned by the program (never made, deleted, or given to a window)");
    return it->second;
}

HostForm& window(std::int32_t hwnd) {
    HostForm* form = HostForm::from_handle(hwnd);
    if (!form) fail("no window has the handle " + std::to_string(hwnd));
    return *form;
}

}  // namespace

std::int32_t ReleaseCapture() {
    HostForm::release_capture();
    return 1;
}

std::int32_t SendMessageA(std::int32_t hwnd, std::int32_t message, std::int32_t wparam,
                          std::int32_t) {
    // Looked up before the message is examined, so a bad handle throws even for a message that
    // does nothing.
    HostForm& form = window(hwnd);
    if (message == WM_NCLBUTTONDOWN && wparam == HTCAPTION) form.caption_pressed();
    return 0;
}

std::int32_t CreateRectRgn(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return add(Region::rectangle(x1, y1, x2, y2));
}

std::int32_t CreateRoundRectRgn(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                std::int32_t ellipse_w, std::int32_t ellipse_h) {
    return add(Region::rounded_rectangle(x1, y1, x2, y2, ellipse_w, ellipse_h));
}

std::int32_t CreateRectRgnIndirect(const RECT& rect) {
    return add(Region::rectangle(rect.left, rect.top, rect.right, rect.bottom));
}

std::int32_t CombineRgn(std::int32_t target, std::int32_t a, std::int32_t b, std::int32_t mode) {
    std::shared_ptr<Region>& out = owned(target);
    const Region& first = *owned(a);
    // Built apart from the target, which may be the same region as a or b. An unknown b or mode
    // throws before the target changes. RGN_COPY never looks b up.
    Region result;
    if (mode == RGN_OR)
        result = unite(first, *owned(b));
    else if (mode == RGN_COPY)
        result = first;
    else
        fail("CombineRgn mode " + std::to_string(mode) + " is not offered (2 or 5)");
    *out = std::move(result);
    return out->empty() ? NULLREGION : out->complex() ? COMPLEXREGION : SIMPLEREGION;
}

std::int32_t SetWindowRgn(std::int32_t hwnd, std::int32_t region, std::int32_t) {
    HostForm& form = window(hwnd);
    if (region == 0) {
        form.set_window_region(nullptr);
        return 1;
    }
    // A copy of the pointer, since erasing the entry destroys the one that owned() refers to.
    std::shared_ptr<Region> taken = owned(region);
    regions().erase(region);
    form.set_window_region(std::move(taken));
    return 1;
}

std::int32_t DeleteObject(std::int32_t object) {
    // Called for its throw alone: erasing a missing key would pass silently.
    owned(object);
    regions().erase(object);
    return 1;
}

const Region& region_of(std::int32_t region) {
    return *owned(region);
}

std::size_t live_regions() {
    return regions().size();
}

}  // namespace lustrin::win32
