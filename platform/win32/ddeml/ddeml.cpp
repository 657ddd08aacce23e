// DDEML client conversations, over the system's DDEML (USER32): Program Manager, or whichever
// shell answers for it, is a real peer here.
#include <type_traits>

#include "platform/ddeml.h"
#include "platform/win32/windows_api.h"

// Forwards DDEML calls to the system functions of the same names. Handles and the callback cross
// unconverted, which these assertions turn into a condition for compiling. DWORD results go
// through a local instead, since win::DWORD and the system's DWORD are distinct types. The
// instance that DdeInitialize writes goes into the later calls that take one.
static_assert(std::is_same_v<win::PFNCALLBACK, ::PFNCALLBACK>,
              "the DDE callback as the system calls it");
static_assert(std::is_same_v<win::HSZ, ::HSZ> && std::is_same_v<win::HCONV, ::HCONV> &&
                  std::is_same_v<win::HDDEDATA, ::HDDEDATA>,
              "the DDE handles are the system's own");

namespace win {

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD commands, DWORD reserved) {
    ::DWORD real = *instance;
    // The caller's value goes in as well as out: DDEML takes 0 as a first initialization and
    // anything else as an existing instance to reinitialize, so *instance must be set beforehand.
    const UINT result = ::DdeInitializeA(&real, callback, commands, reserved);
    *instance = static_cast<DWORD>(real);
    return result;
}

BOOL DdeUninitialize(DWORD instance) {
    return ::DdeUninitialize(instance);
}

HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage) {
    return ::DdeCreateStringHandleA(instance, text, codePage);
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ text) {
    return ::DdeFreeStringHandle(instance, text);
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void* context) {
    return ::DdeConnect(instance, service, topic,
                        static_cast<::PCONVCONTEXT>(const_cast<void*>(context)));
}

BOOL DdeDisconnect(HCONV conversation) {
    return ::DdeDisconnect(conversation);
}

HDDEDATA DdeClientTransaction(const void* data, DWORD length, HCONV conversation, HSZ item,
                              UINT format, UINT type, DWORD timeout, DWORD* result) {
    ::DWORD outcome = 0;
    HDDEDATA answer =
        ::DdeClientTransaction(static_cast<::LPBYTE>(const_cast<void*>(data)), length, conversation,
                               item, format, type, timeout, result != nullptr ? &outcome : nullptr);
    // Copied even when answer is null; outcome starts at 0, so the caller never reads an
    // indeterminate value.
    if (result != nullptr) *result = static_cast<DWORD>(outcome);
    return answer;
}

UINT DdeGetLastError(DWORD instance) {
    return ::DdeGetLastError(instance);
}

} // namespace win
