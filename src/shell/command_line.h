#pragma once

#include <string>

namespace netmeridian {

// What the command line asks for. The program takes no arguments of its
// own; --help and --version answer on standard output without touching the
// terminal.
struct CommandLineRequest {
  enum class Action { kRun, kShowHelp, kShowVersion, kReject };
  Action action = Action::kRun;
  // The text for standard output (help, version) or the one-line error for
  // standard error (reject), with its line end.
  std::string text;
};

CommandLineRequest ParseCommandLine(int argumentCount, const char* const* arguments);

}  // namespace netmeridian
