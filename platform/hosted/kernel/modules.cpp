// LoadLibrary, GetProcAddress and FreeLibrary with the virtual PC's built-in modules, and
// GetModuleFileName: the running program's name from the machine description, a module's the
// DOS path it was loaded from.
//
// A host library, once mapped, stays mapped until the program ends, so that a program that
// loads and frees the module for every file (the installer does) does not map it anew each
// time: a load after the module was unloaded gives the library back the state it has when
// mapped afresh, through its reset entry. A library that was in the program already (linked
// with it) is never unloaded by FreeLibrary and keeps its state, as before.
//
// Where the host bends the Windows behaviour: a Windows module file cannot run here, and the
// virtual PC never runs code read from a diskette. Instead a module whose file exists under the
// given DOS path and whose file name is one of the built-in names is provided by the project's
// own host library of that name (MOPAK2.DLL is libmopak2.so). The file itself is only checked
// for existence, never read. Any other module name gives 2, as a missing file does. Exports are
// found by name only, and only among the module's own exports; an ordinal (a "name" below
// 0x10000) finds nothing.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/kernel/machine_description.h"
#include "platform/hosted/kernel/modules.h"
#include "platform/kernel.h"
#include "platform/shared/ascii_text.h"
#include "platform/shared/text_buffer.h"

namespace {

struct BuiltInModule {
    const char* dosName;     // file name of the Windows module, in capitals
    const char* hostLibrary; // the host library that provides it
    // The entry that, called with a null argument, gives the library back the state it has when
    // mapped afresh: MOPAK2's only state is the host string factory, which it starts without.
    const char* resetEntry;
};

constexpr BuiltInModule kBuiltInModules[] = {
    {"MOPAK2.DLL", "libmopak2.so", "MOPAK2_SetHostStringFactory"},
};

// A host library as mapped for a built-in module, for the rest of the program.
struct MappedLibrary {
    void* library = nullptr;
    bool resident = false; // in the program before it was loaded as a module
    bool used = false;     // loaded as a module since it was mapped (its state may have changed)
};

struct LoadedModule {
    void* library = nullptr;
    std::string dosPath;
    const BuiltInModule* builtIn = nullptr;
    int references = 0;
};

struct ModuleTable {
    std::mutex lock;
    std::map<win::HINSTANCE, LoadedModule> modules;
    std::map<const BuiltInModule*, MappedLibrary> mapped;
    win::HINSTANCE nextHandle = 0x100; // well above the error codes 0 to 32
};

ModuleTable& Table() {
    static ModuleTable table;
    return table;
}

constexpr win::HINSTANCE kFileNotFound = 2;

const BuiltInModule* BuiltInNamed(std::string_view dosPath) {
    std::size_t cut = dosPath.find_last_of("\\/:");
    std::string name =
        shared::AsciiUpper(cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1));
    for (const BuiltInModule& module : kBuiltInModules)
        if (name == module.dosName) return &module;
    return nullptr;
}

bool IsPlainFile(const std::string& hostPath) {
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::vector<std::string> SearchFolders() {
    std::vector<std::string> folders;
    char program[4096];
    ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0)
        folders.push_back(FolderOf(std::string(program, static_cast<std::size_t>(length))));
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&hosted::BuiltInModuleFolders), &self) != 0 &&
        self.dli_fname != nullptr) {
        std::string folder = FolderOf(self.dli_fname);
        if (folders.empty() || folders.front() != folder) folders.push_back(folder);
    }
    return folders;
}

// Maps the host library; *resident tells whether it was in the program already.
void* OpenHostLibrary(const BuiltInModule& module, bool* resident) {
    std::string tried;
    for (const std::string& folder : SearchFolders()) {
        std::string path = folder + "/" + module.hostLibrary;
        if (!IsPlainFile(path)) {
            tried += " " + path;
            continue;
        }
        if (void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
            *resident = true;
            return library;
        }
        *resident = false;
        if (void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
        const char* cause = ::dlerror();
        std::fprintf(stderr, "virtual PC: cannot load %s for %s: %s\n", path.c_str(),
                     module.dosName, cause != nullptr ? cause : "unknown error");
        return nullptr;
    }
    std::fprintf(stderr, "virtual PC: %s for %s not found (looked for%s)\n", module.hostLibrary,
                 module.dosName, tried.c_str());
    return nullptr;
}

// True when symbol lies in the library opened as library, not in one it depends on.
bool DefinedBy(void* library, void* symbol) {
    link_map* own = nullptr;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr) return false;
    Dl_info info{};
    link_map* holder = nullptr;
    if (::dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0)
        return false;
    return holder == own;
}

// The DOS path a loaded module was first loaded from; false when the handle names none.
bool LoadedModulePath(win::HINSTANCE module, std::string& dosPath) {
    ModuleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.modules.find(module);
    if (it == table.modules.end()) return false;
    dosPath = it->second.dosPath;
    return true;
}

} // namespace

namespace hosted {

std::string BuiltInModuleFolders() {
    std::string list;
    for (const std::string& folder : SearchFolders())
        list += (list.empty() ? "" : ":") + folder;
    return list;
}

} // namespace hosted

namespace win {

int GetModuleFileName(HINSTANCE module, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    std::string name;
    if (module == 0)
        name = hosted::CurrentMachine().programFileName;
    else if (!LoadedModulePath(module, name))
        name.clear();
    return static_cast<int>(shared::CopyCut(name, shared::TextBuffer(buffer, size)));
}

HINSTANCE LoadLibrary(const char* path) {
    if (path == nullptr || *path == '\0') return kFileNotFound;
    std::string oem(std::strlen(path), '\0');
    AnsiToOem(path, oem.data());
    // The lookup of the name has examined the file already.
    const hosted::ResolvedPath resolved = hosted::ResolveDosPath(oem, hosted::Charset::Oem);
    const bool plainFile = resolved.error == DOS_OK && !resolved.hasWildcards &&
                           (resolved.hostInfoKnown ? S_ISREG(resolved.hostInfo.st_mode)
                                                   : IsPlainFile(resolved.hostPath));
    if (!plainFile) return kFileNotFound;
    const BuiltInModule* builtIn = BuiltInNamed(path);
    if (builtIn == nullptr) return kFileNotFound;

    ModuleTable& table = Table();
    std::lock_guard guard(table.lock);
    for (auto& [handle, module] : table.modules) {
        if (module.builtIn == builtIn) {
            ++module.references;
            return handle;
        }
    }
    MappedLibrary& mapped = table.mapped[builtIn];
    if (mapped.library == nullptr) {
        mapped.library = OpenHostLibrary(*builtIn, &mapped.resident);
        if (mapped.library == nullptr) return kFileNotFound;
    } else if (mapped.used && !mapped.resident) {
        // Unloaded since it was last used: as if mapped afresh.
        // The entry's own type: MOPAK2_SetHostStringFactory(HostStringFactory), where a
        // factory is std::uint32_t (*)(const char*, std::uint16_t) on this host.
        using Factory = std::uint32_t (*)(const char*, std::uint16_t);
        using Reset = Factory (*)(Factory);
        void* entry = ::dlsym(mapped.library, builtIn->resetEntry);
        Reset reset = nullptr;
        static_assert(sizeof reset == sizeof entry);
        std::memcpy(&reset, &entry, sizeof reset);
        if (reset != nullptr) reset(nullptr);
    }
    mapped.used = true;
    HINSTANCE handle = table.nextHandle++;
    table.modules[handle] = LoadedModule{mapped.library, path, builtIn, 1};
    return handle;
}

FARPROC GetProcAddress(HINSTANCE module, const char* name) {
    if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) return nullptr;
    ModuleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.modules.find(module);
    if (it == table.modules.end()) return nullptr;
    void* symbol = ::dlsym(it->second.library, name);
    // dlsym also searches the libraries the module depends on (the C library, the virtual PC):
    // only a name the module itself exports is one of its entries.
    if (symbol != nullptr && !DefinedBy(it->second.library, symbol)) symbol = nullptr;
    FARPROC entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

void FreeLibrary(HINSTANCE module) {
    ModuleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.modules.find(module);
    if (it == table.modules.end()) return;
    if (--it->second.references > 0) return;
    // The host library stays mapped (see the top of this file).
    table.modules.erase(it);
}

} // namespace win
