#pragma once

#include "shell/console.h"
#include "shell/session.h"

namespace netmeridian {

// The program's entry: start screen, then the menu loop. Never returns; the
// program ends by ProgramExit from the thank-you screen or the signup.
[[noreturn]] void RunMainMenu(Session& session);

// "[ Press A Key To Continue ]" on row 23, a key, then the prompt erased.
void PressAnyKeyPrompt(Console& console);
// Returns once any key has been read; the key is dropped. Keys typed ahead
// are not flushed, so a waiting key ends the wait at once.
void WaitForKey(Console& console);
// The banner and the blinking thank-you line; ends the program.
[[noreturn]] void ShowThankYouScreen(Console& console);

// The numeric value of a menu answer: a digit gives its value, anything
// else (the empty answer included) gives 0.
int MenuChoiceValue(const std::string& answer);

}  // namespace netmeridian
