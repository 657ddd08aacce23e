// Fault injection of the hosted file services, for tests: make a read fail or a write fall
// short at a chosen call, as a failing diskette or a full disk would.
#pragma once

#include <string>

namespace hosted {

// The nth read from now (1: the next one) on a file whose host path contains pathPart fails
// with -1. Reads through _lread, _hread and the DOS read service all count.
void InjectReadFailure(int nthCall, const std::string& pathPart = "");
// The nth write from now on a file whose host path contains pathPart writes only bytesKept bytes
// (at most what was asked) and reports that count, as DOS does on a full disk.
void InjectShortWrite(int nthCall, long bytesKept = 0, const std::string& pathPart = "");
// Disarms every injected fault.
void ClearInjectedFaults();

} // namespace hosted
