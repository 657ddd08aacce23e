// The installer's lines in the installation log: what each step wrote and how the run ended.
// The platform decides whether a log is kept and where (platform/install_log.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace setup {

void LogLine(const std::string& line);
// A line that reports something the installation could not do: logged, and in a run that
// nobody watches also told on standard error.
void LogProblem(const std::string& line);
// "done", or "failed" with the DOS error code.
std::string DosResultText(win::WORD code);
// How a run with this exit code ended, as the log's last line says it.
std::string RunEndText(int exitCode);

} // namespace setup
