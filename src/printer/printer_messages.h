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

// PrinterErrorMessage for a printer that cannot be opened or created at
// start. A refusal of the system (permission, a read-only file system)
// names the way out: NETMERIDIAN_PRINTER.
std::string PrinterOpenFailure(int error, std::string_view destination);

// A printer file that users other than its owner and group may read or
// write: refused, since the printout holds an applicant's social security
// number, card number and password.
std::string PrinterFileNotPrivate(std::string_view destination);

// A printer file that was not there at start and, by the first byte, is a
// link, a FIFO or a file of another user: nothing is printed to it.
std::string PrinterNameTakenMeanwhile(std::string_view destination);

// A printer that took no byte for `seconds`.
std::string PrinterTimedOut(std::string_view destination, long long seconds);

// A print command given up on after `seconds` and ended: it took no byte
// for that long (`bytesUnread`), or had not ended that long after the
// printout's end.
std::string PrintCommandTimedOut(std::string_view destination, long long seconds,
                                 bool bytesUnread);

// "<name> (printer <destination>: <detail>[: <commandSaid>])".
std::string PrinterMessage(std::string_view name, std::string_view destination,
                           std::string_view detail, std::string_view commandSaid = {});

// The printer message for how a print command ended, or empty when it took
// the whole printout and ended with status 0. `waitStatus` is as waitpid
// gives it; `writeError` the errno of a write to the command that failed
// (EPIPE: it stopped reading), 0 when every write went through;
// `commandSaid` the last line the command wrote to its standard error.
// `unread`: bytes sent to the command that it had not read when it ended;
// a command that ends with status 0 and leaves any is a "Device fault".
// Exit statuses 126 and 127 are the shell's "cannot run" and "not found":
// "Device unavailable"; any other failure is a "Device fault".
std::string PrintCommandFailure(std::string_view destination, int waitStatus, int writeError,
                                std::string_view commandSaid, long long unread = 0);

}  // namespace netmeridian
