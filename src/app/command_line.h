#pragma once

#include <optional>
#include <string>

namespace netmeridian {

// What the command line asks for: the program on the terminal, the program
// as a BBS door (--door PATH, the drop file, and --node N), or --help and
// --version, which answer on standard output without touching the terminal.
struct CommandLineRequest {
  enum class Action { kRun, kRunDoor, kShowHelp, kShowVersion, kReject };
  Action action = Action::kRun;
  // The text for standard output (help, version) or the one-line error for
  // standard error (reject), with its line end.
  std::string text;
  std::string dropFile;     // kRunDoor: the drop file's path
  std::optional<int> node;  // kRunDoor: the node, when given
};

CommandLineRequest ParseCommandLine(int argumentCount, const char* const* arguments);

}  // namespace netmeridian
