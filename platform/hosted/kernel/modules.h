// Inside the virtual PC: the modules loaded by LoadLibrary.
#pragma once

#include <string>

#include "platform/types.h"

namespace hosted {

// The DOS path a loaded module was first loaded from; false when the handle names none.
bool LoadedModulePath(win::HINSTANCE module, std::string& dosPath);
// The host folders searched for the libraries of built-in modules, in order: the running
// program's folder, then the folder of the virtual PC's own library (where the build puts
// every library).
std::string BuiltInModuleFolders();

} // namespace hosted
