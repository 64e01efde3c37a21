#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vt/key_decoder.h"

namespace netmeridian {

// How long a lone Escape byte waits for the rest of a sequence. On a local
// terminal a sequence arrives in one piece; over a network its bytes may be
// split by a delay, so a remote session waits longer before taking the ESC
// as the Escape key.
inline constexpr int kLocalEscapeTimeoutMilliseconds = 25;
inline constexpr int kRemoteEscapeTimeoutMilliseconds = 150;

// How the bytes of this session's keyboard are read.
struct KeyboardSettings {
  KeyDecoder::DeleteByte deleteByte = KeyDecoder::DeleteByte::kBackspace;
  int escapeTimeoutMilliseconds = kLocalEscapeTimeoutMilliseconds;
};

// The value of an environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The settings for the session that `variable` describes, on a terminal of
// type `terminalType`:
// - ESCDELAY, read as ncurses reads it (a whole number of milliseconds,
//   C notation, nothing after it), gives the escape timeout; otherwise it is
//   the remote one for an SSH session (SSH_CONNECTION), a telnet login
//   (REMOTEHOST) or a door, and the local one else.
// - Under the ANSI-BBS terminal types (ansi, pc3, ansi-bbs, syncterm) and in
//   a door, byte 127 is the Delete key.
KeyboardSettings KeyboardSettingsFor(const EnvironmentLookup& variable,
                                     const std::optional<std::string>& terminalType,
                                     bool door = false);

}  // namespace netmeridian
