// Window classes: the program's registrations and the built-in control and dialog classes.
#include <cstdint>
#include <map>
#include <string>

#include "platform/hosted/user/window_classes.h"
#include "platform/hosted/user/window_system.h"
#include "platform/shared/ascii_text.h"

namespace hosted {
namespace {

struct ClassTable {
    std::map<std::string, ClassEntry> classes; // keyed by the name in capitals
    ATOMCounter next;
};

// A null name folds to the empty key. RegisterClass refuses empty names, so that key finds no
// class.
std::string Folded(const char* name) {
    return shared::AsciiUpper(name == nullptr ? "" : name);
}

ClassTable& Table() {
    static ClassTable table;
    return table;
}

void AddSystemClass(const char* name, win::WNDPROC proc, WindowKind kind) {
    ClassEntry entry;
    entry.info.lpfnWndProc = proc;
    entry.name = name;
    entry.kind = kind;
    entry.atom = Table().next.Take();
    entry.system = true;
    Table().classes[Folded(name)] = entry;
}

} // namespace

// Gives the value before raising it. The four built-in classes take 0xC000 to 0xC003, so the
// program's first class gets 0xC004.
win::ATOM ATOMCounter::Take() {
    return value++;
}

void RegisterSystemClasses() {
    // STATIC stands for the whole set, as the four are only added together. This makes the call
    // cheap enough to repeat before each lookup.
    if (Table().classes.count("STATIC") != 0) return;
    AddSystemClass("STATIC", StaticProc, WindowKind::Static);
    AddSystemClass("BUTTON", ButtonProc, WindowKind::Button);
    AddSystemClass("EDIT", EditProc, WindowKind::Edit);
    AddSystemClass(kDialogClass, DialogProcWrapper, WindowKind::Dialog);
}

// The pointer leads into a std::map, so it stays good while other classes are added, but not past
// ResetClasses.
const ClassEntry* FindClass(const char* name) {
    RegisterSystemClasses();
    auto found = Table().classes.find(Folded(name));
    return found == Table().classes.end() ? nullptr : &found->second;
}

// The atom counter is not set back, so classes registered after a reset get new atoms.
void ResetClasses() {
    Table().classes.clear();
    RegisterSystemClasses();
}

} // namespace hosted

namespace win {

ATOM RegisterClass(const WNDCLASS* windowClass) {
    using hosted::Table;
    // The built-in names must be in the table before the duplicate check: "Edit" folds to EDIT and
    // is refused.
    hosted::RegisterSystemClasses();
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpszClassName[0] == '\0' || windowClass->lpfnWndProc == nullptr)
        return 0;
    std::string key = hosted::Folded(windowClass->lpszClassName);
    if (hosted::Table().classes.count(key) != 0) return 0; // the class exists already
    hosted::ClassEntry entry;
    entry.info = *windowClass;
    entry.name = windowClass->lpszClassName;
    entry.menuName = windowClass->lpszMenuName == nullptr ? "" : windowClass->lpszMenuName;
    // The caller's strings may not outlive the call. The copies in name and menuName replace them,
    // and the pointers are cleared so that none is left dangling.
    entry.info.lpszClassName = nullptr;
    entry.info.lpszMenuName = nullptr;
    entry.kind = hosted::WindowKind::Plain;
    entry.atom = hosted::Table().next.Take();
    hosted::Table().classes[key] = entry;
    return entry.atom;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* windowClass) {
    const hosted::ClassEntry* entry = hosted::FindClass(className);
    if (entry == nullptr) return FALSE;
    if (windowClass != nullptr) {
        *windowClass = entry->info;
        // Points at the table's own copies, so the caller must not free them or keep them past
        // ResetClasses.
        windowClass->lpszClassName = entry->name.c_str();
        windowClass->lpszMenuName = entry->menuName.empty() ? nullptr : entry->menuName.c_str();
    }
    return TRUE;
}

// The system's icons and cursors are drawn by the front ends; the handles only name them.
HICON LoadIcon(HINSTANCE instance, const char* name) {
    if (instance != 0) return nullptr;
    return reinterpret_cast<HICON>(reinterpret_cast<std::uintptr_t>(name));
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    return LoadIcon(instance, name);
}

} // namespace win
