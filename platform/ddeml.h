// DDEML client services: conversations with a DDE server such as Program Manager.
#pragma once

#include "platform/types.h"

namespace win {

#if defined(_WIN32)
} // namespace win
// The system's own handle types in a Windows build (types.h).
struct HSZ__;
struct HCONV__;
struct HDDEDATA__;
namespace win {
using HSZ = ::HSZ__*;
using HCONV = ::HCONV__*;
using HDDEDATA = ::HDDEDATA__*;
#else
struct HSZ__;
using HSZ = HSZ__*;
struct HCONV__;
using HCONV = HCONV__*;
struct HDDEDATA__;
using HDDEDATA = HDDEDATA__*;
#endif

// The client's callback, called by the system (WIN_CALLBACK: types.h).
using PFNCALLBACK = HDDEDATA(WIN_CALLBACK*)(UINT type, UINT format, HCONV conversation, HSZ hsz1,
                                            HSZ hsz2, HDDEDATA data, ULONG_PTR data1,
                                            ULONG_PTR data2);

// DdeInitialize command and filter flags.
constexpr DWORD APPCLASS_STANDARD = 0x00000000;
constexpr DWORD APPCLASS_MONITOR = 0x00000001;
constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr DWORD CBF_FAIL_ALLSVRXACTIONS = 0x0003F000;
constexpr DWORD CBF_SKIP_CONNECT_CONFIRMS = 0x00040000;
constexpr DWORD CBF_SKIP_REGISTRATIONS = 0x00080000;
constexpr DWORD CBF_SKIP_UNREGISTRATIONS = 0x00100000;
constexpr DWORD CBF_SKIP_DISCONNECTS = 0x00200000;
constexpr DWORD CBF_SKIP_ALLNOTIFICATIONS = 0x003C0000;

constexpr int CP_WINANSI = 1004;
constexpr UINT CF_TEXT = 1;

// Error codes (DdeInitialize's result, DdeGetLastError).
constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_ADVACKTIMEOUT = 0x4000;
constexpr UINT DMLERR_BUSY = 0x4001;
constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_LOW_MEMORY = 0x4007;
constexpr UINT DMLERR_MEMORY_ERROR = 0x4008;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_POKEACKTIMEOUT = 0x400B;
constexpr UINT DMLERR_POSTMSG_FAILED = 0x400C;
constexpr UINT DMLERR_REENTRANCY = 0x400D;
constexpr UINT DMLERR_SERVER_DIED = 0x400E;
constexpr UINT DMLERR_SYS_ERROR = 0x400F;
constexpr UINT DMLERR_UNADVACKTIMEOUT = 0x4010;
constexpr UINT DMLERR_UNFOUND_QUEUE_ID = 0x4011;

// Transaction types.
constexpr UINT XCLASS_BOOL = 0x1000;
constexpr UINT XCLASS_DATA = 0x2000;
constexpr UINT XCLASS_FLAGS = 0x4000;
constexpr UINT XCLASS_NOTIFICATION = 0x8000;
constexpr UINT XTYPF_NOBLOCK = 0x0002;
constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;
constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
constexpr UINT XTYP_CONNECT = 0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK;
constexpr UINT XTYP_XACT_COMPLETE = 0x0080 | XCLASS_NOTIFICATION;
constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_REGISTER = 0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_UNREGISTER = 0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

// Flags of a transaction's result word.
constexpr WORD DDE_FACK = 0x8000;
constexpr WORD DDE_FBUSY = 0x4000;
constexpr WORD DDE_FNOTPROCESSED = 0x0000;

// *instance is 0 for a new instance; the identifier is stored there. Gives DMLERR_NO_ERROR or
// the error.
UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD commands, DWORD reserved);
// Ends every conversation of the instance and frees its string handles.
BOOL DdeUninitialize(DWORD instance);
// Equal texts (letters compared without case) give the same handle. 0 on failure.
HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ text);
// Null when no server answers the service and topic (DMLERR_NO_CONV_ESTABLISHED).
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void* context);
BOOL DdeDisconnect(HCONV conversation);
// For XTYP_EXECUTE, data is the command text and its length includes the terminating zero.
// A synchronous execute gives a non-null result when the server accepted the command, and
// stores the server's DDE_* flags in *result when result is not null. It gives null when the
// server refused the command (DdeGetLastError: DMLERR_NOTPROCESSED), did not answer within the
// time-out (DMLERR_EXECACKTIMEOUT), and with another error when the conversation has ended.
HDDEDATA DdeClientTransaction(const void* data, DWORD length, HCONV conversation, HSZ item,
                              UINT format, UINT type, DWORD timeout, DWORD* result);
// The last error of the instance; resets it to DMLERR_NO_ERROR.
UINT DdeGetLastError(DWORD instance);

} // namespace win
