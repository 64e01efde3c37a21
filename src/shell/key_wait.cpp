/*
 * Pauses on Console::NextKey, with or without a prompt.
 */
#include "shell/key_wait.h"

#include <string>

namespace netmeridian {

void WaitForKey(Console& console) { console.NextKey(); }

void PressAnyKeyPrompt(Console& console) {
  console.Locate(23, 20);
  console.PrintText("[ Press A Key To Continue ]");
  WaitForKey(console);
  console.Locate(23, 20);
  // The prompt is 27 characters long; the cursor ends at row 24, column 1.
  console.PrintLine(std::string(27, ' '));
}

}  // namespace netmeridian
