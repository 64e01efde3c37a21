#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace netmeridian {

// The drop file kinds a BBS writes for a door, told apart by the file's name
// in any case: DOOR32.SYS, DOOR.SYS, DORINFOn.DEF (n the node: 1 to 9, 0 for
// node 10, A to Z for nodes 11 to 36) and CHAIN.TXT.
enum class DropFileKind { kDoor32Sys, kDoorSys, kDorinfoDef, kChainTxt };

// How the caller reaches the door. Only DOOR32.SYS says so; the others are
// read as a local connection on standard input and output.
enum class DoorConnection {
  kLocal,   // standard input and output (a pty the BBS made, or pipes)
  kSerial,  // a serial port the BBS holds open; still standard input and output
  kTelnet,  // telnet on `socketHandle`, when it is a socket inherited from the BBS
};

// What the door needs to know from a drop file.
struct DoorSettings {
  DropFileKind kind = DropFileKind::kDoor32Sys;
  DoorConnection connection = DoorConnection::kLocal;
  int socketHandle = -1;  // kTelnet only; may be no socket at all
  int node = 1;           // CHAIN.TXT has none: 1
  // The caller's time left on the BBS at the moment the door starts; none
  // when it is more than kLongestTimeLeft (BBSes write 2147483647 minutes,
  // or the largest number they have, for a caller without a limit).
  std::optional<std::chrono::seconds> timeLeft = std::chrono::seconds(0);
  // False for a caller whose terminal shows no ANSI colour: DOOR32.SYS
  // emulation 0, DOOR.SYS "NG" or "7E", DORINFO graphics 0, CHAIN.TXT 0.
  bool ansi = true;
  std::string callerName;  // empty where the file has none
};

// The longest time left that the door counts; any more is no limit. A
// hundred years, far within what the session's clock can count.
inline constexpr std::chrono::hours kLongestTimeLeft{24 * 366 * 100};

// Why a drop file cannot be used: the line counted from 1, or 0 when the
// fault is the file's name or the file as a whole.
struct DropFileError {
  int line = 0;
  std::string reason;
};

// The kind that `fileName` (the last part of a path) names, if any.
std::optional<DropFileKind> DropFileKindOf(std::string_view fileName);

// Reads the content of a drop file named `fileName`. Lines end in LF or
// CR LF; lines past those the door reads are not looked at.
std::variant<DoorSettings, DropFileError> ParseDropFile(std::string_view fileName,
                                                        std::string_view content);

}  // namespace netmeridian
