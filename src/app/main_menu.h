#pragma once

#include "shell/console.h"
#include "shell/session.h"

namespace netmeridian {

// The program's entry: start screen, then the menu loop. Never returns; the
// program ends by ProgramExit from the thank-you screen or the signup.
[[noreturn]] void RunMainMenu(Session& session);

// The banner and the blinking thank-you line; ends the program.
[[noreturn]] void ShowThankYouScreen(Console& console);

// The numeric value of a menu answer: a digit gives its value, anything
// else (the empty answer included) gives 0.
int MenuChoiceValue(const std::string& answer);

}  // namespace netmeridian
