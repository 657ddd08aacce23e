// Lets the windows do their work in the middle of a long operation.
#pragma once

namespace setup {

// Takes every message waiting for the program (any window, any message), translates and
// dispatches it, and returns as soon as none is waiting; it never waits for one. A quit
// message met on the way is posted again and ends the pumping, so that the loop that owns the
// program's end still receives it.
void PumpMessages();

} // namespace setup
