#pragma once

#include <string_view>

namespace netmeridian::e2e::keys {

// The bytes an xterm-like terminal sends for each key, in its normal
// cursor-key mode.
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kBackspace = "\x7f";  // xterm's Backspace
inline constexpr std::string_view kCtrlH = "\x08";      // Backspace of others (BBS clients)
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kCtrlE = "\x05";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kInsert = "\x1b[2~";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kPageUp = "\x1b[5~";
inline constexpr std::string_view kPageDown = "\x1b[6~";
inline constexpr std::string_view kF1 = "\x1bOP";

}  // namespace netmeridian::e2e::keys
