#include "info/area_code_lookup.h"

#include <string>
#include <string_view>

#include "info/phone_list_file.h"
#include "input/input_field.h"

namespace netmeridian {
namespace {

constexpr int kLinesPerPage = 18;
constexpr std::string_view kQuitCode = "999";

void ShowCodePrompt(Console& console) {
  console.ClearScreen();
  console.Locate(2, 1);
  console.PrintLine("");
  console.PrintLine("The following area codes are supported for outdial calls:");
  console.PrintLine("");
  console.PrintLine(
      "202, 206, 213, 214, 301, 305, 312, 404, 408, 414, 617, 703, 708, 713, 813, 817");
  console.PrintLine("");
  console.PrintText("Enter area code to display  (999 to quit) : ");
}

// Shows the matching lines as they stream out of the file, with a pause
// after every page. The lines run down the screen and scroll it once they
// reach the bottom row.
class ListingPager : public PhoneListSink {
 public:
  explicit ListingPager(Console& console) : console_(console) {}

  void DisplayText(std::string_view piece) override { console_.PrintText(piece); }

  void LineEnd(bool lineEmpty) override {
    console_.PrintLine("");
    ++shown_;
    if (shown_ >= kLinesPerPage) PagePause();
    // Only the empty entry matches an empty line; each one is paused on.
    if (shown_ > 0 && lineEmpty) PagePause();
  }

  void PagePause() {
    console_.PrintLine("");
    console_.PrintText("                 [ Press A Key To Continue ]");
    console_.NextKey();
    // Ends the prompt's line; the prompt stays in view above the next page.
    console_.PrintLine(std::string(27, ' '));
    shown_ = 0;
  }

 private:
  Console& console_;
  int shown_ = 0;
};

}  // namespace

void LookUpAreaCode(Session& session) {
  Console& console = session.console;
  for (;;) {
    ShowCodePrompt(console);
    const std::string code = AskField(console, "999");
    console.ClearScreen();
    if (code == kQuitCode) return;

    // Every lookup reads the file afresh from its first line.
    ListingPager pager(console);
    StreamPhoneList(session.phoneListPath, code, pager, session.fileWait);
    pager.PagePause();
  }
}

}  // namespace netmeridian
