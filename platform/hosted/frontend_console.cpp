// The console front end: the screen in the terminal through ncurses.
#include "platform/hosted/frontend.h"

namespace hosted {

std::unique_ptr<FrontEnd> MakeConsoleFrontEnd() {
    return nullptr;
}

} // namespace hosted
