// Basic Windows types and handles as the project's code uses them.
//
// Every Windows service the project calls lives in namespace win under its Windows name. On the
// hosted platform the handles are our own; in a Windows build (_WIN32) they are the system's
// own handle types, the same incomplete structures <windows.h> declares, so that a handle passes
// to and from the system unchanged. <windows.h> itself is never included here: its A/W names
// and constant macros stay inside platform/win32/.
#pragma once

#include <cstddef>
#include <cstdint>

// The calling convention of a procedure the system calls back (a window or dialog procedure, the
// DDE callback): __stdcall on 32-bit Windows, where a procedure of another convention called
// through the system's pointer type corrupts the stack; nothing elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define WIN_CALLBACK __attribute__((stdcall))
#else
#define WIN_CALLBACK
#endif

#if defined(_WIN32)
struct HWND__;
struct HDC__;
struct HBRUSH__;
struct HICON__;
struct HMENU__;
struct HINSTANCE__;
#endif

namespace win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using BOOL = int;
using ATOM = WORD;
using COLORREF = DWORD;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// File handles are small integers; -1 reports a failure.
using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

// Integers of a pointer's size, spelt as the Windows headers spell them (on 32-bit Windows
// LONG_PTR is long, not int).
#if defined(_WIN64)
using INT_PTR = long long;
using UINT_PTR = unsigned long long;
using LONG_PTR = long long;
using ULONG_PTR = unsigned long long;
#elif defined(_WIN32)
using INT_PTR = int;
using UINT_PTR = unsigned int;
using LONG_PTR = long;
using ULONG_PTR = unsigned long;
#else
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
#endif

// Module and instance handles: as on 16-bit Windows, a value of 32 or below is an error code
// (2: file not found), anything above names a loaded module (IsModuleHandle).
#if defined(_WIN32)
using HINSTANCE = ::HINSTANCE__*;
using FARPROC = INT_PTR(WIN_CALLBACK*)();
#else
using HINSTANCE = std::uintptr_t;
using FARPROC = void (*)();
#endif
using HMODULE = HINSTANCE;

inline bool IsModuleHandle(HINSTANCE module) {
#if defined(_WIN32)
    return reinterpret_cast<std::uintptr_t>(module) > 32;
#else
    return module > 32;
#endif
}

// Window system handles are opaque pointers.
#if defined(_WIN32)
using HWND = ::HWND__*;
using HDC = ::HDC__*;
using HGDIOBJ = void*;
using HBRUSH = ::HBRUSH__*;
using HICON = ::HICON__*;
using HMENU = ::HMENU__*;
// Memory blocks of the global heap.
using HGLOBAL = void*;
#else
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HBRUSH = HGDIOBJ;
struct HICON__;
using HICON = HICON__*;
struct HMENU__;
using HMENU = HMENU__*;
// Memory blocks of the global heap.
using HGLOBAL = std::uintptr_t;
#endif
using HCURSOR = HICON;

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};

struct POINT {
    int x;
    int y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

constexpr WORD LOWORD(std::uintptr_t value) {
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t value) {
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

} // namespace win
