// DDEML client services: instances, string handles, conversations and execute transactions
// with the DDE servers built into the virtual PC.
//
// The client's callback is kept and called where Windows calls it for a client: with
// XTYP_DISCONNECT when the server ends a conversation (unless CBF_SKIP_DISCONNECTS). A
// synchronous transaction makes no callback.
//
// Where the host differs: a server answers at once, inside DdeClientTransaction, and takes a
// virtual response time that is compared with the time-out (no real time passes, no message is
// posted). Asynchronous transactions (TIMEOUT_ASYNC) would need the client's message loop to
// deliver XTYP_XACT_COMPLETE; they are refused with DMLERR_INVALIDPARAMETER. Data handles,
// requests, pokes and advise loops are not offered by the built-in servers (DMLERR_NOTPROCESSED).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ddeml.h"
#include "platform/hosted/ddeml/dde_servers.h"
#include "platform/shared/ascii_text.h"

namespace {

using win::DWORD;
using win::HCONV;
using win::HDDEDATA;
using win::HSZ;
using win::UINT;

constexpr std::size_t kMaxStringHandleText = 255;

// The global atom table behind string handles: one atom per text, counted over all instances.
struct Atom {
    std::string text; // as first created
    long uses = 0;
};
std::map<std::uintptr_t, Atom> atoms;
std::map<std::string, std::uintptr_t> atomsByText; // folded text -> atom
std::uintptr_t nextAtom = 0xC000;                  // string atoms live above 0xC000, as on Windows

struct Conversation {
    DWORD instance = 0;
    const hosted::BuiltInDdeServer* server = nullptr; // null once the server ended it
};

struct Instance {
    win::PFNCALLBACK callback = nullptr;
    DWORD commands = 0;
    UINT lastError = win::DMLERR_NO_ERROR;
    std::map<std::uintptr_t, long> strings; // atom -> uses by this instance
};

std::map<DWORD, Instance> instances;
DWORD nextInstance = 1;
std::map<std::uintptr_t, Conversation> conversations;
std::uintptr_t nextConversation = 1;

HSZ HandleOf(std::uintptr_t atom) {
    return reinterpret_cast<HSZ>(atom);
}
std::uintptr_t AtomOf(HSZ handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}
HCONV ConversationHandle(std::uintptr_t id) {
    return reinterpret_cast<HCONV>(id);
}
std::uintptr_t ConversationId(HCONV handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

Instance* FindInstance(DWORD id) {
    auto found = instances.find(id);
    return found == instances.end() ? nullptr : &found->second;
}

void ReleaseAtom(std::uintptr_t atom, long uses) {
    auto found = atoms.find(atom);
    if (found == atoms.end()) return;
    found->second.uses -= uses;
    if (found->second.uses > 0) return;
    atomsByText.erase(shared::AsciiUpper(found->second.text));
    atoms.erase(found);
}

// The text of a string handle the instance may use; null handle gives "" (any), an unknown
// handle gives false.
bool TextOf(HSZ handle, std::string& text) {
    if (handle == nullptr) {
        text.clear();
        return true;
    }
    auto found = atoms.find(AtomOf(handle));
    if (found == atoms.end()) return false;
    text = found->second.text;
    return true;
}

HDDEDATA Fail(Instance& instance, UINT error) {
    instance.lastError = error;
    return nullptr;
}

} // namespace

namespace hosted {

const BuiltInDdeServer* FindBuiltInDdeServer(std::string_view service, std::string_view topic) {
    const BuiltInDdeServer* servers[] = {&ProgramManagerDdeServer()};
    for (const BuiltInDdeServer* server : servers) {
        if (!service.empty() && shared::AsciiUpper(service) != shared::AsciiUpper(server->service))
            continue;
        if (server->answers(topic)) return server;
    }
    return nullptr;
}

void EndConversationsWith(const BuiltInDdeServer& server) {
    // Mark every conversation ended first: a callback may disconnect or open conversations.
    std::vector<std::uintptr_t> ended;
    for (auto& [id, conversation] : conversations) {
        if (conversation.server != &server) continue;
        conversation.server = nullptr;
        ended.push_back(id);
    }
    for (std::uintptr_t id : ended) {
        auto conversation = conversations.find(id);
        if (conversation == conversations.end()) continue;
        Instance* instance = FindInstance(conversation->second.instance);
        if (instance == nullptr || instance->callback == nullptr) continue;
        if ((instance->commands & win::CBF_SKIP_DISCONNECTS) != 0) continue;
        instance->callback(win::XTYP_DISCONNECT, 0, ConversationHandle(id), nullptr, nullptr,
                           nullptr, 0, 0);
    }
}

} // namespace hosted

namespace win {

// Relied on: a non-zero identifier in *instance and DMLERR_NO_ERROR. A non-zero *instance
// re-initialises that instance (new callback and flags), as Windows does.
UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD commands, DWORD reserved) {
    if (instance == nullptr || callback == nullptr || reserved != 0) return DMLERR_INVALIDPARAMETER;
    if (*instance != 0) {
        // Re-initialising an instance changes its callback and flags.
        Instance* existing = FindInstance(*instance);
        if (existing == nullptr) return DMLERR_INVALIDPARAMETER;
        existing->callback = callback;
        existing->commands = commands;
        return DMLERR_NO_ERROR;
    }
    DWORD id = nextInstance++;
    Instance& created = instances[id];
    created.callback = callback;
    created.commands = commands;
    *instance = id;
    return DMLERR_NO_ERROR;
}

// Relied on: every conversation of the instance ends and its string handles are freed. The
// server is not told: the built-in servers keep nothing per conversation.
BOOL DdeUninitialize(DWORD instance) {
    Instance* found = FindInstance(instance);
    if (found == nullptr) return FALSE;
    for (auto it = conversations.begin(); it != conversations.end();) {
        if (it->second.instance == instance)
            it = conversations.erase(it);
        else
            ++it;
    }
    for (const auto& [atom, uses] : found->strings)
        ReleaseAtom(atom, uses);
    instances.erase(instance);
    return TRUE;
}

// Relied on: a non-zero handle for a text of 1 to 255 characters; equal texts, letters compared
// without case, give the same handle in every instance (a global atom), counted per instance.
HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage) {
    Instance* found = FindInstance(instance);
    if (found == nullptr) return nullptr;
    if (text == nullptr || (codePage != 0 && codePage != CP_WINANSI)) {
        found->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    std::string_view view(text);
    // The empty text is the null handle; texts longer than an atom can hold are refused.
    if (view.empty() || view.size() > kMaxStringHandleText) {
        found->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    std::string folded = shared::AsciiUpper(view);
    std::uintptr_t atom;
    auto known = atomsByText.find(folded);
    if (known != atomsByText.end()) {
        atom = known->second;
    } else {
        atom = nextAtom++;
        atoms[atom].text = std::string(view);
        atomsByText[folded] = atom;
    }
    atoms[atom].uses += 1;
    found->strings[atom] += 1;
    return HandleOf(atom);
}

// Relied on: one use of the handle by the instance is given back; FALSE when it holds none.
BOOL DdeFreeStringHandle(DWORD instance, HSZ text) {
    Instance* found = FindInstance(instance);
    if (found == nullptr) return FALSE;
    auto held = found->strings.find(AtomOf(text));
    if (text == nullptr || held == found->strings.end()) {
        found->lastError = DMLERR_INVALIDPARAMETER;
        return FALSE;
    }
    if (--held->second == 0) found->strings.erase(held);
    ReleaseAtom(AtomOf(text), 1);
    return TRUE;
}

// Relied on: a conversation with the server of the service and topic (null handles: any), or
// null with DMLERR_NO_CONV_ESTABLISHED. The conversation context is not looked at.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void* /*context*/) {
    Instance* found = FindInstance(instance);
    if (found == nullptr) return nullptr;
    if ((found->commands & APPCLASS_MONITOR) != 0) {
        found->lastError = DMLERR_DLL_USAGE;
        return nullptr;
    }
    std::string serviceText;
    std::string topicText;
    if (!TextOf(service, serviceText) || !TextOf(topic, topicText)) {
        found->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    const hosted::BuiltInDdeServer* server = hosted::FindBuiltInDdeServer(serviceText, topicText);
    if (server == nullptr) {
        found->lastError = DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    std::uintptr_t id = nextConversation++;
    conversations[id] = Conversation{instance, server};
    return ConversationHandle(id);
}

// Relied on: TRUE for an open conversation, which ends; FALSE for one the server ended first.
BOOL DdeDisconnect(HCONV conversation) {
    auto found = conversations.find(ConversationId(conversation));
    if (found == conversations.end()) return FALSE;
    bool open = found->second.server != nullptr;
    Instance* instance = FindInstance(found->second.instance);
    conversations.erase(found);
    if (!open) {
        // The server had already ended it; the handle is gone all the same.
        if (instance != nullptr) instance->lastError = DMLERR_NO_CONV_ESTABLISHED;
        return FALSE;
    }
    return TRUE;
}

// Relied on: a synchronous execute carried out before the call returns, answered non-null with
// DDE_FACK when the server accepted it. Bent: the time-out is compared with the server's virtual
// response time; no asynchronous transactions, no data handles, no requests or pokes.
HDDEDATA DdeClientTransaction(const void* data, DWORD length, HCONV conversation, HSZ /*item*/,
                              UINT /*format*/, UINT type, DWORD timeout, DWORD* result) {
    if (result != nullptr) *result = DDE_FNOTPROCESSED;
    auto found = conversations.find(ConversationId(conversation));
    if (found == conversations.end()) return nullptr;
    Instance* instance = FindInstance(found->second.instance);
    if (instance == nullptr) return nullptr;
    const hosted::BuiltInDdeServer* server = found->second.server;
    if (server == nullptr) return Fail(*instance, DMLERR_NO_CONV_ESTABLISHED);
    if (timeout == TIMEOUT_ASYNC) return Fail(*instance, DMLERR_INVALIDPARAMETER);
    if (type != XTYP_EXECUTE) return Fail(*instance, DMLERR_NOTPROCESSED);
    // A length of -1 would name a data handle, which this layer does not create.
    if (data == nullptr || length == 0 || length == 0xFFFFFFFF)
        return Fail(*instance, DMLERR_INVALIDPARAMETER);

    const char* bytes = static_cast<const char*>(data);
    std::size_t size = 0;
    while (size < length && bytes[size] != '\0')
        ++size;
    hosted::DdeExecuteReply reply = server->execute(std::string_view(bytes, size));
    // The server has had the command; a client that stops waiting first sees a time-out.
    if (server->responseTime() > timeout) return Fail(*instance, DMLERR_EXECACKTIMEOUT);
    if (reply != hosted::DdeExecuteReply::Accepted) return Fail(*instance, DMLERR_NOTPROCESSED);
    if (result != nullptr) *result = DDE_FACK;
    return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(TRUE));
}

// Relied on: the instance's last error, reset to DMLERR_NO_ERROR by the call.
UINT DdeGetLastError(DWORD instance) {
    Instance* found = FindInstance(instance);
    if (found == nullptr) return DMLERR_DLL_NOT_INITIALIZED;
    UINT error = found->lastError;
    found->lastError = DMLERR_NO_ERROR;
    return error;
}

} // namespace win
