/*
 * Shows the two account descriptions, each from row 2 of a cleared screen. One returns as soon as
 * its text is printed; the other asks a question of its own first and then either returns or ends
 * the program by throwing ProgramExit. Nothing positions the cursor after the first Locate, so the
 * number of lines printed decides the row of each later question.
 */
#include "signup/account_descriptions.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "input/input_field.h"
#include "shell/program_exit.h"
#include "shell/settings.h"

namespace netmeridian {

namespace {

void PrintLines(Console& console, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) console.PrintLine(line);
}

// One screen line assembled from fixed text and settings, nothing between.
void PrintJoined(Console& console, std::initializer_list<std::string_view> pieces) {
  // Joined before printing, because PrintLine ends the row and would put each piece on a row of
  // its own.
  std::string line;
  for (std::string_view piece : pieces) line += piece;
  console.PrintLine(line);
}

}  // namespace

void ShowLeisureTimeAccountInfo(Console& console) {
  console.ClearScreen();
  // The eleven lines below fill rows 2 to 12 and leave the cursor on row 13; ConfirmProceed then
  // prints one empty line, which brings its question to row 14.
  console.Locate(2, 1);
  PrintLines(console, {
      "The Netmeridian Leisure Time Account.",
      "",
      "The cost to you for this method is $30.00 for up to 30 hours, or",
      "$60.00 for up to 60 hours usage per month.",
      "",
      "You will be asked which you prefer later in this program.",
      "",
      "We will send your local access number to you along with your account number",
      "when we process your application.",
      "",
      "",
  });
  // No key wait: the proceed question follows below, on row 14.
}

void ShowRegularAccountInfo(Console& console) {
  console.ClearScreen();
  console.Locate(2, 1);
  PrintLines(console, {
      "Netmeridian Regular Account",
      "---------------------------",
      "",
      "The use of the Netmeridian network regular account requires that you",
      "connect with Netmeridian through the Compuserve Data Network.",
      "",
      "The cost to you for this method is $3.00 per hour, day or night, which",
      "includes the CompuServe connect time. You DON'T need to be a CompuServe",
      "member to use this method. There is also a $10 per month account fee.",
      "",
      "You may determine if your area has a CompuServe access number by ",
  });
  // The eleven lines above fill rows 2 to 12, so this one stands on row 13 and the question below
  // on row 19.
  PrintJoined(console, {"calling ", settings::lookupDialNumber,
                        " with your modem. When prompted for a host name,"});
  PrintJoined(console, {"enter '", settings::lookupHostName, "'. When asked for a 'UIC' use '",
                        settings::lookupUserId, "'. Use '", settings::lookupPassword, "' as the"});
  PrintLines(console, {
      "password. You will then be able to look up your local access number.",
      "",
  });
  PrintJoined(console, {"You may also call ", settings::lookupVoiceNumber,
                        " VOICE for the same information."});
  console.PrintLine("");

  console.PrintText("Would you like to do this now? ");
  // Only "Y" stops the program; a blank answer goes on with the signup just as "N" does.
  if (AskYesNo(console) != "Y") return;  // the signup goes on below, on row 20

  // The first empty line ends the question's row, the second leaves a blank row before the
  // message.
  console.PrintLine("");
  console.PrintLine("");
  console.PrintLine("Terminating Program");
  console.PrintLine("Run program again to continue with signup.");
  // Ends at once, the screen left as it is so the instructions stay in view.
  throw ProgramExit{kExitNormal, {}, ExitReason::kLeftToLookUpNumber};
}

}  // namespace netmeridian
