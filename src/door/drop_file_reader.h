#pragma once

#include <string>

#include "door/drop_file.h"

namespace netmeridian {

// Reads and parses the drop file at `path`, known by its last part. A file
// that cannot be read or does not parse ends the program (ProgramExit,
// status 2) with a message that names the path and, where there is one,
// the line.
DoorSettings ReadDropFile(const std::string& path);

}  // namespace netmeridian
