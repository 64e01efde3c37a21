#pragma once

#include <string>
#include <string_view>

#include "input/exit_key.h"
#include "input/field_mask.h"
#include "shell/console.h"

namespace netmeridian {

// Colours of a field while it is edited: the reverse of the normal 7 on 1.
inline constexpr int fieldForeground = 1;
inline constexpr int fieldBackground = 7;

// The seven ending-key switches. InputField sets each to 1 on entry, so
// every ending key always ends the edit, whatever the caller passed.
struct FieldSwitches {
  int exitOnUp = 0;
  int exitOnPageUp = 0;
  int exitOnDown = 0;
  int exitOnPageDown = 0;
  int exitOnEnter = 0;
  int exitOnTab = 0;
  int exitOnEscape = 0;
};

// The one-line field editor. The field begins at the cursor. Returns the
// characters at data positions, without literals or markers, trimmed of
// leading and trailing blanks. On return `fieldData` and `mask` are empty,
// `exitKey` tells the ending key, and colour 7 on 1 is in force.
// caseMode: 1 upper-cases typed letters, 2 lower-cases them.
std::string InputField(Console& console, std::string& fieldData, FieldMask& mask, int& caseMode,
                       int& exitKey, FieldSwitches& switches);

// How every caller in the program asks: empty starting data, case mode 0,
// only the returned text used.
std::string AskField(Console& console, std::string_view mask);

// "Y", "N" or something else, from a "Y/N*" field at the cursor.
std::string AskYesNo(Console& console);

// A question of the program's own, not of the screens: asked on row 25
// over whatever the screen shows, in the normal colours, with a "Y/N*"
// field after it, until the answer is Y or N; then the screen is as it was.
// True for Y.
bool AskYesNoOverScreen(Console& console, std::string_view question);

}  // namespace netmeridian
