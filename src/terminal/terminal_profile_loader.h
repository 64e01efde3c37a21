#pragma once

#include <optional>
#include <string>

#include "vt/terminal_profile.h"

namespace netmeridian {

// The facts about the terminal that the environment gives, read once at
// start. An unset variable is empty; a set one keeps its value, even "".
struct TerminalEnvironment {
  std::optional<std::string> term;          // TERM
  std::optional<std::string> noColour;      // NO_COLOR
  std::optional<std::string> characterSet;  // NETMERIDIAN_CHARSET
  // The locale's codeset (nl_langinfo(CODESET) under LC_ALL, LC_CTYPE and
  // LANG), as iconv names it.
  std::string localeCodeset = "ANSI_X3.4-1968";
  // For the keyboard: ESCDELAY, SSH_CONNECTION, REMOTEHOST.
  std::optional<std::string> escapeDelay;
  std::optional<std::string> sshConnection;
  std::optional<std::string> remoteHost;
};

// Where the program runs: on its own terminal, or as a BBS door, whose
// drop file has vouched for an ANSI caller.
enum class TerminalPlace { kLocal, kDoor };

// Reads the environment and the locale.
TerminalEnvironment TerminalEnvironmentFromProcess();

// The terminal's profile from `environment`, with the terminfo entry of
// its type and the character set through iconv, each read once:
// - locally, TERM names the terminal; a name terminfo does not know is
//   taken for a plain ANSI terminal (`capabilities.known` false);
// - in a door, TERM when it names a terminal that can be drawn on, else
//   "ansi", which every BBS terminal understands; code page 437 on the wire
//   unless NETMERIDIAN_CHARSET names another set;
// - NO_COLOR set and not empty: a monochrome screen.
TerminalProfile LoadTerminalProfile(const TerminalEnvironment& environment, TerminalPlace place);

}  // namespace netmeridian
