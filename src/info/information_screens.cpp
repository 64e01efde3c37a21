/*
 * Writes five fixed texts to the console, mixing literal lines with rows built from the tables of
 * cities and connected boards. Each function stands alone: no state is shared, no key is read and
 * nothing is returned, so pausing is left to the caller. Positions come purely from counting lines
 * down from the top, so an added line or table row pushes down everything below it. Lines made of
 * several pieces use PrintText for each piece but the last, whose PrintLine ends the row.
 */
#include "info/information_screens.h"

#include <string>

#include "info/city_tables.h"
#include "shell/settings.h"

namespace netmeridian {
namespace {

// A double quote on these screens is written as an item of its own.
constexpr std::string_view kQuote = "\"";

// The width of a board's name column: descriptions start in column 29.
constexpr std::size_t kBoardNameWidth = 28;

}  // namespace

// Fills 22 rows from the top, five of them city rows, and leaves the cursor on row 23.
void ShowServiceDescription(Console& console) {
  console.PrintLine("");
  console.PrintLine("Netmeridian provides a way for you to connect with the most popular");
  console.PrintLine("Bulletin Board Systems in the US very inexpensively.");
  console.PrintLine("");
  console.PrintLine("To those living within a local telephone call of a the following cities,");
  console.PrintText("we offer the ");
  console.PrintText(kQuote);
  console.PrintText("Netmeridian Leisure Time Account");
  console.PrintText(kQuote);
  console.PrintLine(".");
  console.PrintLine("");
  // Each row pads itself to its columns: "Milwaukee" takes columns 1 to 9, and blanks follow until
  // "WI" in column 14.
  for (const CityRow& row : serviceCities) console.PrintLine(CityTableLine(row));
  console.PrintLine("");
  console.PrintLine("You can select either 30 hours for $30.00 or 60 hours for $60.00 per month.");
  console.PrintLine("");
  console.PrintLine("At the end of the month, any unused time is forfeited. All hours used ");
  console.PrintLine("over the 30 or 60 hours are charged at the rate of $3.00 per hour.");
  console.PrintLine(std::string(74, '-'));
  console.PrintLine("If you do not live near a Netmeridian access number, we offer our");
  console.PrintText(kQuote);
  console.PrintText("Netmeridian Regular Account");
  console.PrintText(kQuote);
  console.PrintLine(". This type of account is charged");
  console.PrintLine("$3.00 per hour, day or night.");
  console.PrintLine("");
}

void ShowLeisureTimeEligibility(Console& console) {
  console.ClearScreen();
  console.PrintLine("");
  console.PrintText("The Netmeridian Leisure Time account, if desired, is available ");
  // The colour stays in force for later output, so it is set back right after the one stressed
  // word; otherwise the rest of the screen would be stressed too.
  console.SetColor(kStressedColours);
  console.PrintText("only");
  console.SetColor(kNormalColours);
  console.PrintLine(" to those");
  console.PrintLine("residing within the local telephone dialing area of the following cities:");
  console.PrintLine("");
  // The longest city here, "Greater Washington", runs from column 49 to 66 and so stays clear of
  // its state in column 68.
  for (const CityRow& row : eligibilityCities) console.PrintLine(CityTableLine(row));
  console.PrintLine("");
  console.PrintLine("");
}

void ShowConnectedBoards(Console& console) {
  console.PrintLine("");
  console.PrintLine("The Following Bulletin Board Systems are directly connected to Netmeridian");
  console.PrintLine("");
  for (const settings::ConnectedBoard& board : settings::connectedBoards) {
    std::string name(board.name);
    // Pads a short name and cuts a long one, so the description keeps its column either way: a
    // 10-character name gets 18 blanks, a 30-character name loses its last two characters.
    name.resize(kBoardNameWidth, ' ');
    console.PrintText(name);
    console.PrintLine(board.description);
  }
  console.PrintLine("");
  console.PrintLine("");
  console.PrintText(kQuote);
  console.PrintText("Connected BBS");
  console.PrintText(kQuote);
  console.PrintLine(" indicates that the BBS is directly connected");
  console.PrintLine("to the network with a 56KBPS fiber optic digital link. This, coupled with");
  console.PrintLine("Netmeridians high-speed dialup modems, insures a perfect, high-speed");
  console.PrintLine("connection every time. ");
}

void ShowOutdialCities(Console& console) {
  console.PrintLine("");
  console.PrintLine("The Following Cities have Netmeridian Outdial Capability");
  console.PrintLine("");
  // The longest left entry has 40 characters, which leaves three blanks before the second column
  // at 44. One longer than 43 would be overwritten there.
  for (const OutdialRow& row : outdialCities) console.PrintLine(OutdialTableLine(row));
  console.PrintLine("");
  console.PrintLine("You may place calls into the central dialing area of any of these cities.");
  console.PrintLine("There is no charge for local telephone calls. Your normal connect time  ");
  console.PrintLine("charge covers all outdial charges.");
}

void ShowCustomerServiceHours(Console& console) {
  console.PrintLine("");
  console.PrintLine("The Netmeridian Customer Service Department is open from 8AM until 10PM,");
  console.PrintLine(
      "Monday - Friday, and 8AM - 8PM Saturdays. Hours are stated in Mountain Time.");
  console.PrintLine("");
  console.PrintText("The customer service/information/signup number is ");
  // Both telephone numbers come from the settings, so a change there needs no edit here.
  console.PrintText(settings::customerServiceNumber);
  console.PrintLine("!");
  console.PrintLine("");
  console.PrintText("The local number is ");
  console.PrintText(settings::customerServiceLocalNumber);
  console.PrintLine("!");
  console.PrintLine("");
  console.PrintLine("These are voice numbers. Please do not call them with your modem.");
}

}  // namespace netmeridian
