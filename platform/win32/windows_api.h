// The real Windows API for the files of platform/win32/, and only for them.
//
// The platform/*.h headers declare functions and constants under the Windows names in namespace
// win, which the macros of <windows.h> (the A/W names such as MessageBox, the constants such as
// WM_PAINT) would rewrite: this header includes all of them before <windows.h>, so that they are
// read first whatever a file includes after it. The files of the layer use the win:: constants
// only before including it (after it, the system's own are at hand).
// The macros of the names this layer defines are removed again below, so that a definition such
// as win::MessageBox stays what it says; the system's own functions are called by their ANSI
// names (::MessageBoxA) and their constants reached with ::.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define STRICT
// Every declaration of the layer first (the order of a file's own includes does not matter
// then), then the system's headers, <windows.h> before the others.
#include "platform/automation.h"
#include "platform/charset.h"
#include "platform/ddeml.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/heap.h"
#include "platform/kernel.h"
#include "platform/types.h"
#include "platform/user.h"

#include <windows.h>

#include <ddeml.h>
#include <oleauto.h>

#undef AnsiToOem
#undef CreateWindow
#undef DdeCreateStringHandle
#undef DdeInitialize
#undef DefWindowProc
#undef DialogBox
#undef DispatchMessage
#undef GetClassInfo
#undef GetDlgItemText
#undef GetMessage
#undef GetModuleFileName
#undef GetPrivateProfileInt
#undef GetPrivateProfileString
#undef GetProfileInt
#undef GetProfileString
#undef GetSystemDirectory
#undef GetWindowsDirectory
#undef GetWindowText
#undef GetWindowTextLength
#undef IsDialogMessage
#undef LoadCursor
#undef LoadIcon
#undef LoadLibrary
#undef MessageBox
#undef OemToAnsi
#undef PeekMessage
#undef PostMessage
#undef RegisterClass
#undef SendDlgItemMessage
#undef SendMessage
#undef SetDlgItemText
#undef SetWindowText
#undef SystemParametersInfo
#undef WinHelp
#undef WritePrivateProfileString
#undef WriteProfileString
