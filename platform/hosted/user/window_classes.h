// The registered window classes of the virtual PC. Internal to the hosted platform.
#pragma once

#include <string>

#include "platform/hosted/user/window_system.h"

namespace hosted {

struct ATOMCounter {
    win::ATOM value = 0xC000; // class atoms, as Windows numbers them
    win::ATOM Take();
};

struct ClassEntry {
    win::WNDCLASS info{}; // the names are held below
    std::string name;
    std::string menuName;
    WindowKind kind = WindowKind::Plain;
    win::ATOM atom = 0;
    bool system = false;
};

// The class of that name (compared without regard to case), or null.
const ClassEntry* FindClass(const char* name);

} // namespace hosted
