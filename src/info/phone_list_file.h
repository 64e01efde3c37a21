#pragma once

#include <string>
#include <string_view>

#include "info/phone_list_scanner.h"
#include "shell/descriptor_wait.h"

namespace netmeridian {

// Reads the phone list at `path` from its first byte to its end and hands
// the lines of `code` to `sink`, through a fixed buffer: memory does not
// grow with the file or with its longest line. A missing file ends the
// program with "File not found"; any other open or read error ends it with
// the system's words for it. The file is closed on every way out, a
// ProgramExit thrown by the sink or by `wait` included.
//
// With a `wait`, the list is opened without waiting (a FIFO with no writer
// yet would otherwise block in open) and every read is preceded by
// `wait->AwaitReadable`, which also answers a Break or an ending signal: a
// FIFO that never delivers, or a list that never ends (a link to
// /dev/zero), cannot keep the program from ending. Anything that gives
// bytes is read as a file is.
void StreamPhoneList(const std::string& path, std::string_view code, PhoneListSink& sink,
                     DescriptorWait* wait = nullptr);

}  // namespace netmeridian
