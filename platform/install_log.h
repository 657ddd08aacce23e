// The installation log: a record of what an installation did (files written, backups rotated,
// Program Manager commands, INI entries, how the run ended), kept when the machine is asked to
// keep one. Each implementation decides where the lines go; one that keeps no log does nothing.
#pragma once

namespace win {

// Appends one line (without its line end) to the log and makes it durable at once, so that a
// run that ends abruptly still leaves what it did. Does nothing when no log is kept. Failures
// to write are not reported to the caller: the log never changes what the program does.
void WriteInstallLog(const char* line);

// Appends a line that reports something the installation could not do (an entry not written, a
// group Program Manager refused, a list that could not be saved). The log gets it like any other
// line; a run that nobody watches (the hosted machine's unattended front end) also prints it on
// standard error, where its operator looks. Failures to write are not reported to the caller.
void WriteInstallProblem(const char* line);

} // namespace win
