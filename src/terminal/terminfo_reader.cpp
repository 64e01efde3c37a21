#include "terminal/terminfo_reader.h"

#include <term.h>
#include <unistd.h>

#include <string_view>

#include "shell/console.h"
#include "terminal/capability_formatter.h"
#include "vt/capability_parameters.h"
#include "vt/key_strings.h"

namespace netmeridian {
namespace {

// The PC's scan codes of F11 and F12.
constexpr unsigned char kScanF11 = 133;
constexpr unsigned char kScanF12 = 134;

// A string capability of the entry that setupterm loaded; empty when the
// entry does not have it. The casts are for ncurses' older prototypes.
std::string StringCapability(const char* name) {
  const char* value = ::tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

bool Flag(const char* name) { return ::tigetflag(const_cast<char*>(name)) > 0; }

// The string with parameters filled in, padding left out; empty when the
// entry lacks it or gives it with a string parameter.
std::string Apply(const char* name, long first, long second = 0) {
  return FormatCapability(::tigetstr(const_cast<char*>(name)), first, second);
}

bool IsSgr(std::string_view text) {
  return text.size() > 3 && text.starts_with("\x1b[") && text.ends_with("m");
}

// The Linux console's cursor form, ESC [ ? n c, in the strings that show
// and hide its cursor.
bool HasLinuxCursorForm(std::string_view text) {
  for (std::size_t at = text.find("\x1b[?"); at != std::string_view::npos;
       at = text.find("\x1b[?", at + 1)) {
    std::size_t end = at + 3;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > at + 3 && end < text.size() && text[end] == 'c') return true;
  }
  return false;
}

std::vector<KeyString> EntryKeys() {
  struct Named {
    const char* name;
    std::string key;
  };
  std::vector<Named> named = {
      {"kcuu1", keys::Extended(keys::kScanUp)},     {"kcud1", keys::Extended(keys::kScanDown)},
      {"kcub1", keys::Extended(keys::kScanLeft)},   {"kcuf1", keys::Extended(keys::kScanRight)},
      {"khome", keys::Extended(keys::kScanHome)},   {"kend", keys::Extended(keys::kScanEnd)},
      {"kich1", keys::Extended(keys::kScanInsert)}, {"kdch1", keys::Extended(keys::kScanDelete)},
      {"kpp", keys::Extended(keys::kScanPageUp)},   {"knp", keys::Extended(keys::kScanPageDown)},
      {"kbs", keys::Ordinary(keys::kBackspace)},    {"kf11", keys::Extended(kScanF11)},
      {"kf12", keys::Extended(kScanF12)},
  };
  static const char* const kFunctionKeys[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                              "kf6", "kf7", "kf8", "kf9", "kf10"};
  for (int index = 0; index < 10; ++index) {
    named.push_back(
        {kFunctionKeys[index], keys::Extended(static_cast<unsigned char>(keys::kScanF1 + index))});
  }
  std::vector<KeyString> result;
  for (const Named& key : named) {
    std::string bytes = StringCapability(key.name);
    if (!bytes.empty()) result.push_back({std::move(bytes), key.key});
  }
  return result;
}

TerminalCapabilities FromLoadedEntry() {
  TerminalCapabilities found;
  found.known = true;
  // A hardcopy terminal prints on paper: whatever its entry says, there is
  // no screen to address.
  found.canAddressCursor = !Flag("hc") && Apply("cup", 4, 9) == "\x1b[5;10H";

  const int colourCount = ::tigetnum(const_cast<char*>("colors"));
  const bool sgrColours = IsSgr(Apply("setaf", 1)) && IsSgr(Apply("setab", 1));
  // Bright colours as SGR 90-97 (or the 256-colour form, whose terminals
  // take 90-97 as well); an entry that gives them as bold, as
  // linux-16color does, has 8 colours as far as the renderer goes.
  const std::string brightRed = Apply("setaf", 9);
  const bool brightSgr = brightRed == "\x1b[91m" || brightRed == "\x1b[38;5;9m";
  if (!sgrColours || colourCount < 8) {
    found.colours = ColourDepth::kNone;
  } else {
    found.colours = colourCount >= 16 && brightSgr ? ColourDepth::kSixteen : ColourDepth::kEight;
  }
  found.backgroundColourErase = Flag("bce");
  found.bold = StringCapability("bold").starts_with("\x1b[1m");
  found.blink = StringCapability("blink").starts_with("\x1b[5m");
  found.reverse = StringCapability("rev").starts_with("\x1b[7m");

  found.eraseCharacters = Apply("ech", 5) == "\x1b[5X";
  found.eraseToLineEnd = StringCapability("el") == "\x1b[K";
  found.eraseToScreenEnd = StringCapability("ed") == "\x1b[J";
  found.columnAddress = Apply("hpa", 4) == "\x1b[5G";
  found.rowAddress = Apply("vpa", 4) == "\x1b[5d";
  found.repeatCharacter = Apply("rep", 'x', 5) == "x\x1b[4b";
  found.autoMargins = Flag("am");

  found.keypadTransmit = StringCapability("smkx");
  found.keypadLocal = StringCapability("rmkx");
  const std::string autoWrapOff = StringCapability("rmam");
  const std::string autoWrapOn = StringCapability("smam");
  if (!autoWrapOff.empty() && !autoWrapOn.empty()) {
    found.autoWrapOff = autoWrapOff;
    found.autoWrapOn = autoWrapOn;
  }
  found.cursorInvisible = StringCapability("civis");
  found.cursorVisible = StringCapability("cnorm");

  const std::string shapeTemplate = StringCapability("Ss");
  if (!shapeTemplate.empty() && CapabilityTakesNumbersOnly(shapeTemplate)) {
    found.cursorShapes = CursorShapeForm::kEntry;
    // 3 and 1: the blinking underline and block, as the PC's cursor blinks.
    found.lineCursor = Apply("Ss", 3);
    found.blockCursor = Apply("Ss", 1);
    found.defaultCursor = StringCapability("Se");
    if (found.defaultCursor.empty()) found.defaultCursor = Apply("Ss", 0);
  } else if (HasLinuxCursorForm(found.cursorInvisible + found.cursorVisible)) {
    found.cursorShapes = CursorShapeForm::kLinuxConsole;
  } else if (!StringCapability("kmous").empty()) {
    // An xterm-like terminal (it reports the mouse as xterm does) without
    // Ss in its entry, such as rxvt-unicode or PuTTY: DECSCUSR.
    found.cursorShapes = CursorShapeForm::kDecscusr;
  } else {
    found.cursorShapes = CursorShapeForm::kNone;
  }

  found.printerOn = StringCapability("mc5");
  found.printerOff = StringCapability("mc4");
  found.xtermLike = Flag("XT") || !StringCapability("XM").empty() ||
                    StringCapability("kmous").starts_with("\x1b[<");

  found.keys = EntryKeys();
  // DECKPAM in the transmit string switches the numeric keypad too.
  if (found.keypadTransmit.find("\x1b=") != std::string::npos) {
    for (KeyString& key : ApplicationKeypadKeys()) found.keys.push_back(std::move(key));
  }
  return found;
}

// A printing terminal: nothing the renderer needs.
TerminalCapabilities HardcopyCapabilities() {
  TerminalCapabilities found = MonochromeCapabilities();
  found.canAddressCursor = false;
  found.bold = found.blink = found.reverse = false;
  return found;
}

}  // namespace

std::string WithoutPadding(const std::string& text) {
  std::string result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '$' && at + 1 < text.size() && text[at + 1] == '<') {
      const std::size_t end = text.find('>', at);
      if (end != std::string::npos) {
        at = end;
        continue;
      }
    }
    result += text[at];
  }
  return result;
}

std::optional<TerminalCapabilities> ReadTerminfo(const std::string& termName) {
  int status = 0;
  // With a place for the status, setupterm reports instead of printing
  // and exiting.
  if (::setupterm(const_cast<char*>(termName.c_str()), STDOUT_FILENO, &status) != 0) {
    // ncurses declines a hardcopy entry (tty33) with status 1: a known
    // terminal that has no screen, not one the database lacks. It has
    // loaded the entry all the same.
    if (TERMINAL* loaded = ::set_curterm(nullptr)) ::del_curterm(loaded);
    if (status == 1) return HardcopyCapabilities();
    return std::nullopt;
  }
  TerminalCapabilities capabilities = FromLoadedEntry();
  ::del_curterm(::set_curterm(nullptr));
  return capabilities;
}

}  // namespace netmeridian
