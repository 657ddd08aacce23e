// DDEML client services: conversations with a DDE server such as Program Manager.
#pragma once

#include "platform/types.h"

namespace win {

struct HSZ__;
using HSZ = HSZ__*;
struct HCONV__;
using HCONV = HCONV__*;
struct HDDEDATA__;
using HDDEDATA = HDDEDATA__*;

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA data, DWORD data1, DWORD data2);

constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr DWORD CBF_FAIL_ALLSVRXACTIONS = 0x0003F000;
constexpr int CP_WINANSI = 1004;
constexpr UINT CF_TEXT = 1;
constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;

constexpr UINT XCLASS_FLAGS = 0x4000;
constexpr UINT XTYPF_NOBLOCK = 0x0002;
constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD commands, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ text);
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void* context);
BOOL DdeDisconnect(HCONV conversation);
// For XTYP_EXECUTE, data is the command text and its length includes the terminating zero.
// Gives a non-null result when the server accepted the command.
HDDEDATA DdeClientTransaction(const void* data, DWORD length, HCONV conversation, HSZ item,
                              UINT format, UINT type, DWORD timeout, DWORD* result);
UINT DdeGetLastError(DWORD instance);

} // namespace win
