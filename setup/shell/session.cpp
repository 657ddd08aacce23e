/*
 * Keeps the shared installer record in a function-local static, which CreateSession and
 * ReleaseSession reset by assigning a fresh one.
 */
#include "setup/shell/session.h"

#include "platform/kernel.h"

namespace setup {

SetupSession& Session() {
    static SetupSession session;
    return session;
}

void CreateSession() {
    SetupSession& session = Session();
    session = SetupSession{};
    session.DateFormats = ReadDateTimeFormats();
}

void ReleaseSession() {
    SetupSession& session = Session();
    // The library must be freed before the reset, which wipes its handle.
    if (win::IsModuleHandle(session.LzhLibrary)) win::FreeLibrary(session.LzhLibrary);
    session = SetupSession{};
}

} // namespace setup
