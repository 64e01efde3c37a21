#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vt/character_set.h"
#include "vt/keyboard_settings.h"
#include "vt/terminal_capabilities.h"

namespace netmeridian {

// Everything the program knows about the caller's terminal, learnt once at
// start (see LoadTerminalProfile) and handed to whoever needs it: the
// console and its renderer, the key decoder, the terminal's printer and the
// log. Nothing else reads TERM, NO_COLOR, the locale or terminfo, so no two
// parts of the program can disagree about the terminal.
struct TerminalProfile {
  // What the renderer draws with: the terminal's abilities and the
  // caller's character set.
  TerminalCapabilities capabilities{};
  CharacterSet characters{};

  // The terminal type the screen is drawn for; empty when there is none
  // (TERM not set on a local terminal, which is refused).
  std::optional<std::string> termName{};
  // TERM as the environment gave it, for the log.
  std::optional<std::string> termVariable{};
  // How the keyboard's bytes are read.
  KeyboardSettings keyboard{};
  // For the operator, when the terminal's type is one that neither the
  // terminfo database nor the program knows: what the screen was drawn for
  // instead. Locally it goes to standard error at the end; in a door to
  // the system log, never to the caller's screen.
  std::optional<std::string> unknownTerminalNotice{};
  // Why the character set that was asked for (NETMERIDIAN_CHARSET) cannot
  // be used (iconv does not know it, or it changes ASCII), naming the
  // setting; `characters` is plain ASCII then, and the console refuses the
  // terminal once it has checked the terminal itself.
  std::optional<std::string> characterSetRefusal{};
};

// The terminal types of the BBS clients that the program knows where the
// terminfo database has no entry for them (ansi-bbs, syncterm, pc3):
// AnsiBbsCapabilities.
bool IsBuiltInAnsiBbsType(std::string_view name);

}  // namespace netmeridian
