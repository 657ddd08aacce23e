// The DDE servers built into the virtual PC, as the DDEML client services see them.
//
// A server answers one service name and a set of topics, carries out execute transactions
// synchronously, and takes a (virtual) time to answer that the client's time-out is measured
// against; no real time passes.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace hosted {

enum class DdeExecuteReply {
    Accepted, // DDE_FACK
    Refused,  // DDE_FNOTPROCESSED
};

struct BuiltInDdeServer {
    const char* service;
    // Whether the server is running and answers a conversation on the topic (empty: any topic).
    bool (*answers)(std::string_view topic);
    // Carries out an execute transaction: the command text up to its terminating zero.
    DdeExecuteReply (*execute)(std::string_view commands);
    // How long the server takes to answer an execute, in milliseconds.
    win::DWORD (*responseTime)();
};

// The server that answers a conversation on service and topic (empty: any), or null.
const BuiltInDdeServer* FindBuiltInDdeServer(std::string_view service, std::string_view topic);

// Called by a server that stops: every conversation with it ends, and each client whose
// callback takes disconnect notifications is told (XTYP_DISCONNECT).
void EndConversationsWith(const BuiltInDdeServer& server);

// The built-in Program Manager (service "PROGMAN").
const BuiltInDdeServer& ProgramManagerDdeServer();

} // namespace hosted
