// The DDEML client services against the built-in Program Manager: instances, string handles,
// conversations, execute transactions and their errors, and the client's callback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ddeml.h"
#include "platform/hosted/progman/program_manager.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

// Drives the DDEML client calls as an application would: start an instance, make string handles,
// connect, execute commands, disconnect and end the instance. The server side is the hosted
// Program Manager, which the tests stop, slow down and ask for the commands it received. Callbacks
// go into a shared list, so a test can check both that a notice came and that none did. Errors are
// read through DdeGetLastError, which also clears them, so each read belongs to the call just
// before it.
struct CallbackCall {
    UINT type;
    HCONV conversation;
};
// DdeInitialize takes no context pointer for the callback, so the calls are collected in a global,
// which SetUp must empty before each test.
std::vector<CallbackCall> callbackCalls;

HDDEDATA WIN_CALLBACK RecordingCallback(UINT type, UINT, HCONV conversation, HSZ, HSZ,
                                        HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    callbackCalls.push_back({type, conversation});
    return data;
}

class DdemlTest : public test_support::VirtualPcTest {
  protected:
    void SetUp() override {
        // Some tests leave Program Manager stopped or slow, so it is reset both before and after
        // each test.
        hosted::ResetProgramManager();
        callbackCalls.clear();
    }
    void TearDown() override {
        // An instance of 0 means that none was started or that the test has already ended it
        // itself.
        if (instance != 0) DdeUninitialize(instance);
        hosted::ResetProgramManager();
    }

    // A client-only instance with the service and topic handles for "ProgMan".
    void Initialize(DWORD commands = APPCMD_CLIENTONLY) {
        // The instance id must be 0 on entry to ask for a new instance; any other value means
        // re-initialising an existing one. A failed ASSERT here leaves only this helper, and the
        // calling test goes on.
        ASSERT_EQ(DdeInitialize(&instance, RecordingCallback, commands, 0), DMLERR_NO_ERROR);
        ASSERT_NE(instance, 0u);
        service = DdeCreateStringHandle(instance, "ProgMan", CP_WINANSI);
        // The same text as the service, so this gives the same handle again and adds a second use
        // to it, which the string handle test counts on.
        topic = DdeCreateStringHandle(instance, "ProgMan", CP_WINANSI);
        ASSERT_NE(service, nullptr);
    }

    // Sends text with its closing zero counted in the length. The item handle is null because an
    // execute transaction names no item. The timeout is in milliseconds, and result may be null.
    HDDEDATA Execute(HCONV conversation, const char* text, DWORD timeout, DWORD* result) {
        return DdeClientTransaction(text, static_cast<DWORD>(std::strlen(text) + 1), conversation,
                                    nullptr, CF_TEXT, XTYP_EXECUTE, timeout, result);
    }

    DWORD instance = 0;
    HSZ service = nullptr;
    HSZ topic = nullptr;
};

TEST_F(DdemlTest, InitializeRefusesMissingCallbackAndReservedValue) {
    DWORD id = 0;
    EXPECT_EQ(DdeInitialize(&id, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    // The last argument is reserved and must be 0.
    EXPECT_EQ(DdeInitialize(&id, RecordingCallback, APPCMD_CLIENTONLY, 1), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeInitialize(nullptr, RecordingCallback, APPCMD_CLIENTONLY, 0),
              DMLERR_INVALIDPARAMETER);
    id = 12345; // no such instance to re-initialise
    EXPECT_EQ(DdeInitialize(&id, RecordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    // An id that names no instance gives an error of its own instead of a stored one.
    EXPECT_EQ(DdeGetLastError(12345), DMLERR_DLL_NOT_INITIALIZED);
}

TEST_F(DdemlTest, InstancesAreDistinctAndEndOnce) {
    Initialize();
    DWORD second = 0;
    ASSERT_EQ(DdeInitialize(&second, RecordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    EXPECT_NE(second, instance);
    EXPECT_EQ(DdeUninitialize(second), TRUE);
    // An ended id stays refused: it can neither be ended again nor make string handles, while the
    // first instance is left for TearDown.
    EXPECT_EQ(DdeUninitialize(second), FALSE);
    EXPECT_EQ(DdeCreateStringHandle(second, "ProgMan", CP_WINANSI), nullptr);
}

TEST_F(DdemlTest, StringHandlesAreSharedByTextWithoutCase) {
    Initialize();
    // Initialize has made the service and topic handles from the same text, so this is the third
    // use of one handle, although the case differs.
    HSZ upper = DdeCreateStringHandle(instance, "PROGMAN", CP_WINANSI);
    EXPECT_EQ(upper, service);
    EXPECT_EQ(topic, service);
    HSZ other = DdeCreateStringHandle(instance, "Other", CP_WINANSI);
    EXPECT_NE(other, service);

    // Three uses of the one handle: each free takes one; a fourth is refused.
    EXPECT_EQ(DdeFreeStringHandle(instance, upper), TRUE);
    EXPECT_EQ(DdeFreeStringHandle(instance, topic), TRUE);
    EXPECT_EQ(DdeFreeStringHandle(instance, service), TRUE);
    EXPECT_EQ(DdeFreeStringHandle(instance, service), FALSE);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_INVALIDPARAMETER);
    // Reading the error clears it, so the second read finds none.
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_ERROR);
}

TEST_F(DdemlTest, StringHandleRefusesEmptyOverlongAndOtherCodePages) {
    Initialize();
    // 255 characters is the longest string accepted and 256 the first refused.
    std::string longest(255, 'x');
    EXPECT_NE(DdeCreateStringHandle(instance, longest.c_str(), CP_WINANSI), nullptr);
    std::string overlong(256, 'x');
    const char* refused[] = {"", overlong.c_str(), nullptr};
    for (const char* text : refused) {
        EXPECT_EQ(DdeCreateStringHandle(instance, text, CP_WINANSI), nullptr);
        EXPECT_EQ(DdeGetLastError(instance), DMLERR_INVALIDPARAMETER);
    }
    // The text itself is acceptable here; only the code page causes the refusal.
    EXPECT_EQ(DdeCreateStringHandle(instance, "ProgMan", 1200), nullptr);
}

TEST_F(DdemlTest, ConnectsOnlyToProgramManagerWhileItRuns) {
    Initialize();
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(DdeDisconnect(conversation), TRUE);
    // The handle is dead after the first disconnect, so a second one fails.
    EXPECT_EQ(DdeDisconnect(conversation), FALSE);

    // Any topic of Program Manager, and Program Manager as the server of the topic.
    HCONV anyTopic = DdeConnect(instance, service, nullptr, nullptr);
    EXPECT_NE(anyTopic, nullptr);
    HCONV anyServer = DdeConnect(instance, nullptr, topic, nullptr);
    EXPECT_NE(anyServer, nullptr);
    DdeDisconnect(anyTopic);
    DdeDisconnect(anyServer);

    HSZ other = DdeCreateStringHandle(instance, "Excel", CP_WINANSI);
    // An unknown service and an unknown topic fail with the same error. Reading it after each call
    // clears it, so the second check cannot pass on the first call's error.
    EXPECT_EQ(DdeConnect(instance, other, topic, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(DdeConnect(instance, service, other, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_CONV_ESTABLISHED);

    hosted::SetProgramManagerRunning(false);
    EXPECT_EQ(DdeConnect(instance, service, topic, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_CONV_ESTABLISHED);
    hosted::SetProgramManagerRunning(true);
    // The same string handles work again after the restart, since they belong to the instance and
    // not to the server.
    conversation = DdeConnect(instance, service, topic, nullptr);
    EXPECT_NE(conversation, nullptr);
    DdeDisconnect(conversation);
}

TEST_F(DdemlTest, ExecuteGivesTheServersAnswer) {
    Initialize();
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    ASSERT_NE(conversation, nullptr);

    // The odd starting value shows that the call really writes the result word; it is set again
    // before the refused command for the same reason.
    DWORD result = 0x1234;
    EXPECT_NE(Execute(conversation, "[CreateGroup(Tools,TOOLS.GRP)]", 3000, &result), nullptr);
    EXPECT_EQ(result, DDE_FACK);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_ERROR);

    // Refused by Program Manager: no such item.
    result = 0x1234;
    EXPECT_EQ(Execute(conversation, "[ReplaceItem(Nothing)]", 3000, &result), nullptr);
    EXPECT_EQ(result, DDE_FNOTPROCESSED);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NOTPROCESSED);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_ERROR);

    // No result word asked for.
    EXPECT_NE(Execute(conversation, "[ShowGroup(Tools,1)]", 1000, nullptr), nullptr);

    // The text ends at the length given even without its zero.
    const char text[] = "[ShowGroup(Tools,1)]garbage";
    // The first 20 characters end exactly at the closing bracket, so the server must not see the
    // word after it.
    EXPECT_NE(
        DdeClientTransaction(text, 20, conversation, nullptr, CF_TEXT, XTYP_EXECUTE, 1000, nullptr),
        nullptr);
    // The count of four includes the refused ReplaceItem, so commands are recorded whether or not
    // they succeed; index 3 is the one cut to 20 characters.
    ASSERT_EQ(hosted::ProgramManagerCommands().size(), 4u);
    EXPECT_EQ(hosted::ProgramManagerCommands()[3].text, "[ShowGroup(Tools,1)]");
    DdeDisconnect(conversation);
}

TEST_F(DdemlTest, SlowServerTimesOutButStillCarriesOutTheCommand) {
    Initialize();
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    ASSERT_NE(conversation, nullptr);
    // An answer takes 2000 ms, which is too long for the 1000 ms allowed first and short enough
    // for the 3000 ms allowed afterwards.
    hosted::SetProgramManagerResponseTime(2000);

    DWORD result = 0x1234;
    EXPECT_EQ(Execute(conversation, "[CreateGroup(Tools)]", 1000, &result), nullptr);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_EXECACKTIMEOUT);
    // A timeout writes the result word too, with the same value as a refusal; only the error code
    // tells the two apart.
    EXPECT_EQ(result, DDE_FNOTPROCESSED);
    // Within the time-out the same server answers.
    EXPECT_NE(Execute(conversation, "[ShowGroup(Tools,1)]", 3000, &result), nullptr);
    EXPECT_EQ(result, DDE_FACK);
    ASSERT_EQ(hosted::ProgramManagerCommands().size(), 2u);
    // The command that timed out has still taken effect, so a client that simply sends it again
    // would carry it out twice.
    EXPECT_TRUE(hosted::ProgramManagerCommands()[0].carriedOut);
    DdeDisconnect(conversation);
}

TEST_F(DdemlTest, RefusesTransactionsItCannotCarry) {
    Initialize();
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    ASSERT_NE(conversation, nullptr);
    const char text[] = "[ShowGroup(Tools,1)]";
    struct Case {
        const void* data;
        DWORD length;
        UINT type;
        DWORD timeout;
        UINT error;
    } cases[] = {
        {text, sizeof text, XTYP_EXECUTE, TIMEOUT_ASYNC, DMLERR_INVALIDPARAMETER},
        {nullptr, 0, XTYP_EXECUTE, 1000, DMLERR_INVALIDPARAMETER},
        {text, 0xFFFFFFFF, XTYP_EXECUTE, 1000, DMLERR_INVALIDPARAMETER},
        {nullptr, 0, XTYP_REQUEST, 1000, DMLERR_NOTPROCESSED},
        {text, sizeof text, XTYP_POKE, 1000, DMLERR_NOTPROCESSED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DdeClientTransaction(c.data, c.length, conversation, nullptr, CF_TEXT, c.type,
                                       c.timeout, nullptr),
                  nullptr);
        EXPECT_EQ(DdeGetLastError(instance), c.error) << "type " << c.type;
    }
    // Each refusal happens before anything reaches the server.
    EXPECT_TRUE(hosted::ProgramManagerCommands().empty());
    DdeDisconnect(conversation);
}

TEST_F(DdemlTest, StoppingProgramManagerEndsTheConversationAndTellsTheClient) {
    Initialize();
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    ASSERT_NE(conversation, nullptr);
    EXPECT_TRUE(callbackCalls.empty());

    hosted::SetProgramManagerRunning(false);
    // The notice arrives during the call that stops the server, with no message loop in between,
    // and carries the handle the client knows.
    ASSERT_EQ(callbackCalls.size(), 1u);
    EXPECT_EQ(callbackCalls[0].type, XTYP_DISCONNECT);
    EXPECT_EQ(callbackCalls[0].conversation, conversation);

    // The conversation has already ended by the time the client hears of it, so the handle can
    // neither execute nor be disconnected.
    EXPECT_EQ(Execute(conversation, "[ShowGroup(Tools,1)]", 1000, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(DdeDisconnect(conversation), FALSE);
    EXPECT_TRUE(hosted::ProgramManagerCommands().empty());
}

TEST_F(DdemlTest, ClientThatSkipsDisconnectsIsNotCalled) {
    // The flag suppresses only the notice. The conversation ends all the same, and the client
    // finds out when its next execute fails.
    Initialize(APPCMD_CLIENTONLY | CBF_SKIP_DISCONNECTS);
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    ASSERT_NE(conversation, nullptr);
    hosted::SetProgramManagerRunning(false);
    EXPECT_TRUE(callbackCalls.empty());
    EXPECT_EQ(Execute(conversation, "[ShowGroup(Tools,1)]", 1000, nullptr), nullptr);
}

TEST_F(DdemlTest, UninitializeEndsTheInstancesConversations) {
    Initialize();
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(DdeUninitialize(instance), TRUE);
    // Keeps TearDown from ending the same instance a second time.
    instance = 0;
    // The conversation went with its instance, so its handle is refused even though Program
    // Manager is still running.
    EXPECT_EQ(Execute(conversation, "[CreateGroup(Tools)]", 1000, nullptr), nullptr);
    EXPECT_EQ(DdeDisconnect(conversation), FALSE);
    EXPECT_TRUE(hosted::ProgramManagerCommands().empty());
    // A synchronous conversation made no callback at all.
    EXPECT_TRUE(callbackCalls.empty());
}

} // namespace
