#pragma once

namespace netmeridian {

// The whole program: the command line, then a run on the terminal or as a
// BBS door, its messages and its line in the system log. Gives the exit
// status.
int RunProgram(int argumentCount, const char* const* arguments);

}  // namespace netmeridian
