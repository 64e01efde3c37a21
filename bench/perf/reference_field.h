#pragma once

#include <string>
#include <string_view>

namespace reference {

// The masked field editor for masks without literal characters, as the
// reference's screens use them: "9" positions take codes 32 to the digit,
// "@" letters, the blank and Backspace, "#" every key. Keys: typing in
// overwrite mode (the first typed key clears the field), Insert and typing
// in insert mode, Delete, Backspace, Left, Right, Home, End, Ctrl+E; Enter,
// Tab, Escape, Up, Down, Page Up and Page Down end the edit. The field is
// drawn in blue on light grey at the cursor while it is edited and in the
// normal colours afterwards; the result is trimmed of blanks.
std::string EditField(int row, int column, std::string_view mask);

}  // namespace reference
