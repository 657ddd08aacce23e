// Inside the virtual PC: where the host libraries of the built-in modules are looked for.
#pragma once

#include <string>

namespace hosted {

// The host folders searched for the libraries of built-in modules, in order: the running
// program's folder, then the folder of the virtual PC's own library (where the build puts
// every library).
std::string BuiltInModuleFolders();

} // namespace hosted
