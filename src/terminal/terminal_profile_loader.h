#pragma once

#include <optional>
#include <string>

#include "vt/terminal_profile.h"

namespace netmeridian {

// The facts about the terminal that the environment gives, read once at
// start. An unset variable is empty; a set one keeps its value, even "".
struct TerminalEnvironment {
  std::optional<std::string> term{};          // TERM
  // NETMERIDIAN_TERM: the callers' terminal type, where the operator knows
  // it (a host that hands on the caller's type).
  std::optional<std::string> callerTerm{};
  std::optional<std::string> noColour{};      // NO_COLOR
  std::optional<std::string> characterSet{};  // NETMERIDIAN_CHARSET
  // The locale's codeset (nl_langinfo(CODESET) under LC_ALL, LC_CTYPE and
  // LANG), as iconv names it.
  std::string localeCodeset = "ANSI_X3.4-1968";
  // For the keyboard: ESCDELAY, SSH_CONNECTION, REMOTEHOST.
  std::optional<std::string> escapeDelay{};
  std::optional<std::string> sshConnection{};
  std::optional<std::string> remoteHost{};
};

// Where the program runs: on its own terminal, or as a BBS door, whose
// drop file has vouched for an ANSI caller.
enum class TerminalPlace { kLocal, kDoor };

// Reads the environment and the locale.
TerminalEnvironment TerminalEnvironmentFromProcess();

// The terminal's profile from `environment`, with the terminfo entry of
// its type and the character set through iconv, each read once:
// - NETMERIDIAN_TERM, when set and not empty, names the terminal's type,
//   locally and in a door; otherwise locally TERM does, and in a door the
//   drop file: the host's TERM is its own, not the caller's, so an ANSI
//   caller is drawn for as an ANSI-BBS terminal;
// - each type is looked up in terminfo; the ANSI-BBS types (ansi-bbs,
//   syncterm, pc3) are known without an entry there (AnsiBbsCapabilities);
// - a type terminfo does not know is taken locally for a plain ANSI
//   terminal (`capabilities.known` false), in a door for the ANSI-BBS
//   terminal the drop file vouches for; `unknownTerminalNotice` says so;
// - a door speaks code page 437 unless NETMERIDIAN_CHARSET names another
//   set, a local terminal the locale's set;
// - NO_COLOR set and not empty: a monochrome screen.
TerminalProfile LoadTerminalProfile(const TerminalEnvironment& environment, TerminalPlace place);

}  // namespace netmeridian
