#pragma once

#include <string>
#include <string_view>

// The printer messages, as a user of a line printer would expect them:
// "Device unavailable", "Device timeout", "Device fault", "Out of paper" or
// "Device I/O error", then the printer and what went wrong, in brackets.
namespace netmeridian {

// The message name for a system error.
std::string_view PrinterErrorName(int error);
// The whole message: the name, the destination and the system's own words.
std::string PrinterErrorMessage(int error, std::string_view destination);

// "<name> (printer <destination>: <detail>[: <commandSaid>])".
std::string PrinterMessage(std::string_view name, std::string_view destination,
                           std::string_view detail, std::string_view commandSaid = {});

// The printer message for how a print command ended, or empty when it took
// the whole printout and ended with status 0. `waitStatus` is as waitpid
// gives it; `writeError` the errno of a write to the command that failed
// (EPIPE: it stopped reading), 0 when every write went through;
// `commandSaid` the last line the command wrote to its standard error.
// Exit statuses 126 and 127 are the shell's "cannot run" and "not found":
// "Device unavailable"; any other failure is a "Device fault".
std::string PrintCommandFailure(std::string_view destination, int waitStatus, int writeError,
                                std::string_view commandSaid);

}  // namespace netmeridian
