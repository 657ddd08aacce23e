// Fault injection of the hosted file services, for tests: make a read fail or a write fall
// short at a chosen call, as a failing diskette or a full disk would, or act on the machine
// right before a chosen read; and a record of the calls, so that a test can strike each in turn.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hosted {

// The nth read from now (1: the next one) on a file whose host path contains pathPart fails
// with -1. Reads through _lread, _hread and the DOS read service all count.
void InjectReadFailure(int nthCall, const std::string& pathPart = "");
// The nth write from now on a file whose host path contains pathPart writes only bytesKept bytes
// (at most what was asked) and reports that count, as DOS does on a full disk.
void InjectShortWrite(int nthCall, long bytesKept = 0, const std::string& pathPart = "");
// Runs action right before the nth read from now on a file whose host path contains pathPart;
// the read then goes on with what the action left (a file it cut short or made longer, a read
// failure it injected). The action may use every file service.
void InjectBeforeRead(int nthCall, std::function<void()> action, const std::string& pathPart = "");
// Disarms every injected fault and action.
void ClearInjectedFaults();

// One read or write as the file table saw it: the host path of the open file and the count
// asked for.
struct FileCall {
    bool write = false;
    std::string hostPath;
    long count = 0;
};
// Starts (with an empty record) or stops recording every read and write.
void RecordFileCalls(bool recording);
// The calls recorded since recording started.
std::vector<FileCall> RecordedFileCalls();

} // namespace hosted
