/*
 * Shows the start screen, then loops over the numbered menu and runs one screen per answer. Each
 * pass clears and redraws the frame, since the chosen screen has taken its place, and
 * MenuChoiceValue turns the typed answer into the number the switch works on. The loop has no exit
 * of its own: the thank-you screen leaves it by throwing ProgramExit.
 */
#include "app/main_menu.h"

#include "info/area_code_lookup.h"
#include "info/information_screens.h"
#include "input/input_field.h"
#include "shell/key_wait.h"
#include "shell/program_exit.h"
#include "shell/screen_furniture.h"
#include "signup/signup_sequence.h"

namespace netmeridian {

int MenuChoiceValue(const std::string& answer) {
  // The size test comes first, so an empty answer is never indexed; "7" gives 7, but "12" gives 0.
  if (answer.size() == 1 && answer[0] >= '0' && answer[0] <= '9') return answer[0] - '0';
  return 0;
}

void ShowThankYouScreen(Console& console) {
  console.ClearScreen();
  DrawBanner(console);
  console.Locate(19, 15);
  console.SetColor(kStressedColours);
  console.PrintLine("Thank You For Investigating Netmeridian");
  console.SetColor(kNormalColours);
  // The prompt comes at row 20, under the thank-you line.
  throw ProgramExit{kExitNormal, {}, ExitReason::kMenuChoice7, true};
}

void RunMainMenu(Session& session) {
  Console& console = session.console;
  console.SetColor(kNormalColours);
  console.ClearScreen();
  DrawBanner(console);
  PressAnyKeyPrompt(console);

  for (;;) {
    console.ClearScreen();
    DrawMenuFrame(console);
    console.Locate(13, 48);
    const int menuChoice = MenuChoiceValue(AskField(console, "9"));
    switch (menuChoice) {
      case 1:
        console.ClearScreen();
        ShowServiceDescription(console);
        PressAnyKeyPrompt(console);
        break;
      case 2:
        console.ClearScreen();
        ShowConnectedBoards(console);
        PressAnyKeyPrompt(console);
        break;
      case 3:
        console.ClearScreen();
        ShowOutdialCities(console);
        PressAnyKeyPrompt(console);
        break;
      case 4:
        console.ClearScreen();
        ShowCustomerServiceHours(console);
        PressAnyKeyPrompt(console);
        break;
      case 5:
        // The lookup runs its own loop until "999"; the menu follows at once.
        console.ClearScreen();
        LookUpAreaCode(session);
        break;
      case 6:
        console.ClearScreen();
        // There is no break here: were this call to return, control would run on into the
        // thank-you screen.
        RunSignup(session);  // ends the program on every path
      case 7:
        ShowThankYouScreen(console);
      // 0, 8 and 9 land here, as does a non-digit answer; after a key the menu is drawn again.
      default:
        PressAnyKeyPrompt(console);
        break;
    }
  }
}

}  // namespace netmeridian
