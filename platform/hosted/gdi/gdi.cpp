// GDI: device contexts, brushes and stock objects, filled rectangles.
#include "platform/gdi.h"

#include <cstdint>
#include <map>

#include "platform/hosted/gdi/painting.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

enum class ObjectKind { Brush };

// A stock entry is made by Table() itself; DeleteObject reports success for it but keeps it.
struct GdiObject {
    ObjectKind kind = ObjectKind::Brush;
    win::COLORREF colour = 0;
    bool stock = false;
};

// No clip is stored: ClipOfDC works it out from the window at each use.
struct DeviceContext {
    win::HWND window = nullptr; // null: the whole screen
    win::HGDIOBJ brush = nullptr;
};

// Handles are these counters cast to pointers, never addresses. They only rise, so a deleted
// handle does not come back for a new object. Objects and contexts have separate maps, so their
// number ranges may meet without confusion.
struct GdiTable {
    std::map<std::uintptr_t, GdiObject> objects;
    std::map<std::uintptr_t, DeviceContext> contexts;
    std::uintptr_t nextObject = 0x1000;
    std::uintptr_t nextContext = 0x2000;
};

// Stock objects have fixed handles: 0x10 plus their index.
constexpr std::uintptr_t kStockBase = 0x10;
// The order is that of the stock indexes: BLACK_BRUSH, index 4, has handle 0x14 and the last
// colour here.
constexpr win::COLORREF kStockColours[] = {win::RGB(255, 255, 255), win::RGB(192, 192, 192),
                                           win::RGB(128, 128, 128), win::RGB(64, 64, 64),
                                           win::RGB(0, 0, 0)};

GdiTable& Table() {
    static GdiTable table = [] {
        GdiTable t;
        for (std::uintptr_t i = 0; i < 5; ++i)
            t.objects[kStockBase + i] = GdiObject{ObjectKind::Brush, kStockColours[i], true};
        return t;
    }();
    return table;
}

std::uintptr_t Key(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

// Contexts hold the only record of a selection, so all the open ones are searched.
bool SelectedSomewhere(win::HGDIOBJ object) {
    for (const auto& [key, dc] : Table().contexts)
        if (dc.brush == object) return true;
    return false;
}

} // namespace

// An unknown context, or one whose window no longer resolves, gets a default Clip with zero
// bounds; only a null window means the whole screen.
Clip ClipOfDC(win::HDC dc) {
    auto found = Table().contexts.find(Key(dc));
    if (found == Table().contexts.end()) return Clip{};
    if (found->second.window == nullptr) return ScreenClip();
    Window* w = WindowOf(found->second.window);
    return w == nullptr ? Clip{} : ClientClip(*w);
}

} // namespace hosted

namespace win {

// Each call adds a context that stays until ReleaseDC, and until then its selected brush cannot be
// deleted.
HDC GetDC(HWND window) {
    if (window != nullptr && hosted::WindowOf(window) == nullptr) return nullptr;
    hosted::GdiTable& table = hosted::Table();
    std::uintptr_t key = table.nextContext++;
    // Starting with a stock brush gives the first SelectObject a valid previous object to return.
    table.contexts[key] = hosted::DeviceContext{window, GetStockObject(WHITE_BRUSH)};
    return reinterpret_cast<HDC>(key);
}

int ReleaseDC(HWND, HDC dc) {
    return hosted::Table().contexts.erase(hosted::Key(dc)) != 0 ? 1 : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    hosted::GdiTable& table = hosted::Table();
    std::uintptr_t key = table.nextObject++;
    table.objects[key] = hosted::GdiObject{hosted::ObjectKind::Brush, color & 0x00FFFFFF, false};
    return reinterpret_cast<HBRUSH>(key);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    hosted::GdiTable& table = hosted::Table();
    auto context = table.contexts.find(hosted::Key(dc));
    // Both handles are checked before anything changes, so a failed call leaves the selection as
    // it was.
    if (context == table.contexts.end() || table.objects.count(hosted::Key(object)) == 0)
        return nullptr;
    HGDIOBJ previous = context->second.brush;
    context->second.brush = object;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    hosted::GdiTable& table = hosted::Table();
    auto found = table.objects.find(hosted::Key(object));
    if (found == table.objects.end()) return FALSE;
    // Tested before the selection check, so a stock brush still in use also gives TRUE.
    if (found->second.stock) return TRUE; // stock objects stay
    // An object still selected into a device context cannot go.
    if (hosted::SelectedSomewhere(object)) return FALSE;
    table.objects.erase(found);
    return TRUE;
}

HGDIOBJ GetStockObject(int index) {
    if (index < WHITE_BRUSH || index > BLACK_BRUSH) return nullptr;
    return reinterpret_cast<HGDIOBJ>(hosted::kStockBase + static_cast<std::uintptr_t>(index));
}

// Fills with the brush passed in, not the one selected into the context. The result is 1 even when
// the clip leaves nothing to paint.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    hosted::GdiTable& table = hosted::Table();
    auto found = table.objects.find(hosted::Key(brush));
    if (rect == nullptr || found == table.objects.end() ||
        table.contexts.count(hosted::Key(dc)) == 0)
        return 0;
    // The colour is passed by value, so the brush may be deleted even while the fill is only
    // recorded for later drawing.
    hosted::FillClipped(hosted::ClipOfDC(dc), *rect, found->second.colour);
    return 1;
}

} // namespace win
