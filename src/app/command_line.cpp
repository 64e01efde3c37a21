/*
 * Turns the program's arguments into one CommandLineRequest: run normally, run as a door, show a
 * text, or refuse with a message. Nothing is printed or started here; the request carries the
 * finished text or the drop file path and node back to the caller. ParseCommandLine looks at the
 * first argument to choose the branch and hands a command line that begins with a door option to
 * ParseDoorArguments. The first problem found ends the parsing, so a refusal names a single
 * argument.
 */
#include "app/command_line.h"
#include "shell/text_helpers.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace netmeridian {

namespace {

// The macro has to expand to a string literal, because the three pieces are joined by the compiler
// as adjacent literals.
constexpr std::string_view kVersion = "netmeridian " NETMERIDIAN_VERSION "\n";

// One literal joined from adjacent pieces, so each line needs its own \n. The options described
// here are matched by hand in the functions below; a change to one has to be carried over to the
// other.
constexpr std::string_view kUsage =
    "Usage: netmeridian [--door DROPFILE [--node N] | --help | --version]\n"
    "\n"
    "The Netmeridian console: the service and its price plans, the connected\n"
    "bulletin boards, the outdial area-code lookup and the membership signup,\n"
    "on a colour terminal of at least 80x24 (the screen is 80x25; 24 rows show\n"
    "it without its blank bottom row, or following the cursor). The signup\n"
    "prints the membership application and the keep-this-form sheet.\n"
    "\n"
    "  --door DROPFILE  run as a BBS door for the caller the drop file names:\n"
    "                   DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT (in any\n"
    "                   case). Keys and screen go over standard input and output,\n"
    "                   or the telnet socket of a DOOR32.SYS, in code page 437\n"
    "                   unless NETMERIDIAN_CHARSET is UTF-8 or ASCII; the program\n"
    "                   ends when the caller's time is up\n"
    "  --node N         the caller's node, for a drop file without one (CHAIN.TXT)\n"
    "                   or instead of the drop file's\n"
    "\n"
    "Keys:\n"
    "  Ctrl+C      Ctrl+Break: ends the program from any screen\n"
    "  Backspace   blanks the character under the cursor and moves left\n"
    "  Insert      switches between overwrite (thin cursor) and insert (block)\n"
    "  Escape      brings back the field's starting text\n"
    "  Ctrl+E      clears the field\n"
    "  Ctrl+Z      suspends the program; it comes back with the shell's fg\n"
    "\n"
    "Files and environment:\n"
    "  fonelist.txt         the outdial phone list, read from the current folder\n"
    "  NETMERIDIAN_PRINTER  where the forms are printed: a device or file (appended\n"
    "                       to), \"|command ...\" to pipe them to a print command\n"
    "                       such as \"|lp -o raw\", or a name ending in .pdf to\n"
    "                       typeset them as a PDF; printer.txt in the current\n"
    "                       folder when not set; %N in it is the door's node.\n"
    "                       For a caller on another\n"
    "                       machine: \"terminal:\" prints on the printer of the\n"
    "                       caller's terminal (transparent printing, mc5/mc4)\n"
    "                       once the terminal reports its printer ready, or the\n"
    "                       caller says one is attached when it does not answer;\n"
    "                       \"zmodem:NAME\" sends the printout as the file NAME by\n"
    "                       ZMODEM when the program ends. A file of\n"
    "                       such a name is reached as ./terminal: or ./zmodem:NAME\n"
    "  NETMERIDIAN_IDLE     seconds without a key before the program ends (a beep\n"
    "                       30 seconds before); 300 for a door, otherwise no\n"
    "                       limit; 0 switches it off\n"
    "  NETMERIDIAN_PRINTER_TIMEOUT\n"
    "                       seconds a printer may take no byte before the program\n"
    "                       ends with \"Device timeout\" (default 60, 0: no limit)\n"
    "  NETMERIDIAN_LOG      off: nothing goes to the system log; otherwise the end\n"
    "                       of each run is logged there (how it ended, the\n"
    "                       printout's kind, TERM, the run's length) and printer\n"
    "                       or phone list faults as errors; read it with\n"
    "                       journalctl -t netmeridian\n"
    "  ESCDELAY             milliseconds a lone Escape waits for the rest of a\n"
    "                       key's sequence, as in ncurses; 25 when not set, 150\n"
    "                       when SSH_CONNECTION or REMOTEHOST (a telnet login)\n"
    "                       is set\n"
    "  TERM                 the terminal type; its terminfo entry tells what the\n"
    "                       terminal can do (8 colours: bright as bold; none:\n"
    "                       fields in reverse video); an unknown name is taken\n"
    "                       for a plain ANSI terminal\n"
    "  NETMERIDIAN_TERM     the callers' terminal type, over TERM, where the\n"
    "                       operator knows it; a door's caller is otherwise an\n"
    "                       ANSI-BBS terminal (ansi-bbs, syncterm and pc3 are\n"
    "                       known without terminfo)\n"
    "  NO_COLOR             set and not empty: a monochrome screen\n"
    "  NETMERIDIAN_CHARSET  the character set of the screen and of typed\n"
    "                       characters, an iconv name such as CP437 (code page\n"
    "                       437 bytes for BBS clients); the locale's when not set;\n"
    "                       one that does not keep ASCII as it is is refused\n"
    "\n"
    "Exit status:\n"
    "  0    normal end, a door caller's time up or idle limit\n"
    "  1    printer or phone list error\n"
    "  2    unsuitable terminal, bad argument, drop file or setting (unknown\n"
    "       NETMERIDIAN_CHARSET or one that changes ASCII, bad\n"
    "       NETMERIDIAN_PRINTER_TIMEOUT or NETMERIDIAN_IDLE)\n"
    "  129  hang-up, end of input or terminal closed\n"
    "  130  Ctrl+Break (Ctrl+C) or SIGINT\n"
    "  143  SIGTERM\n";

using Action = CommandLineRequest::Action;

// The complaint is a fragment without a final stop or line end: the program name goes before it,
// the pointer to --help and the newline after it. Path and node stay empty in a refusal.
CommandLineRequest Reject(std::string_view complaint) {
  std::string text = "netmeridian: " + std::string(complaint) + "; see netmeridian --help\n";
  return {Action::kReject, std::move(text), {}, {}};
}

// Serves for repeated options and surplus words as well as for unrecognised ones, so a second
// --door is also reported as an unknown argument.
CommandLineRequest RejectUnknown(std::string_view argument) {
  // Shown as typed, except that control characters cannot act on the
  // terminal the message goes to.
  return Reject("unknown argument '" + WithoutControlCharacters(argument, '?') + "'");
}

// substr cuts its count to the text's length, so a text shorter than the start compares unequal
// instead of reading past its end: "--do" does not start with "--door".
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// --door PATH and --node N, in either order, each at most once; either may
// be joined to its value with "=".
CommandLineRequest ParseDoorArguments(int argumentCount, const char* const* arguments) {
  // Being optional, these also record whether the option has been seen, which is how repeats are
  // caught. An absent node therefore stays distinct from node 0.
  std::optional<std::string> dropFile;
  std::optional<int> node;
  for (int index = 1; index < argumentCount; ++index) {
    const std::string_view word = arguments[index];
    const bool isDoor = word == "--door" || StartsWith(word, "--door=");
    const bool isNode = word == "--node" || StartsWith(word, "--node=");
    if (!isDoor && !isNode) return RejectUnknown(word);
    std::string_view value;
    // Both option names are 6 characters long, so a longer word that got this far has "=" at index
    // 6 and its value from index 7: "--node=12" gives "12", and "--door=" gives an empty value.
    if (word.size() > 6) {
      value = word.substr(7);
    } else if (index + 1 < argumentCount) {
      // Stepping the index here keeps the loop from reading the value as an option. The next word
      // is taken whatever it looks like: "--door --node" makes "--node" the path. With no next
      // word the value stays empty and is refused below.
      value = arguments[++index];
    }
    if (isDoor) {
      if (dropFile) return RejectUnknown(word);
      if (value.empty()) return Reject("--door needs the path of a drop file");
      dropFile = std::string(value);
      continue;
    }
    if (node) return RejectUnknown(word);
    int number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // from_chars stops at the first character that is not part of the number, so the stop != end
    // test is what refuses "12x". "+5" and numbers too large for an int come back as errors, while
    // "-1" parses and is refused by its sign.
    if (value.empty() || error != std::errc{} || stop != end || number < 0) {
      return Reject("--node needs a node number, not '" + WithoutControlCharacters(value, '?') +
                    "'");
    }
    node = number;
  }
  // Without a drop file there must have been a --node: the caller comes here only with a door
  // option first, and each word that passes the loop sets one of the two.
  if (!dropFile) return Reject("--node goes with --door");
  return {Action::kRunDoor, {}, std::move(*dropFile), node};
}

}  // namespace

// A count of 0 or 1 means no arguments, and returning first keeps arguments[1] from being read
// when it is not there.
CommandLineRequest ParseCommandLine(int argumentCount, const char* const* arguments) {
  if (argumentCount < 2) return {Action::kRun, {}, {}, {}};
  const std::string_view first = arguments[1];
  // Only the beginning is compared, so "--doorway" goes this way too and is refused by the
  // stricter match in ParseDoorArguments.
  if (StartsWith(first, "--door") || StartsWith(first, "--node")) {
    return ParseDoorArguments(argumentCount, arguments);
  }
  // Anything else, or anything after --help or --version, is refused.
  if (first != "--help" && first != "-h" && first != "--version") return RejectUnknown(first);
  // Checked before either text is chosen, so "--version extra" is refused with "extra" named.
  if (argumentCount > 2) return RejectUnknown(arguments[2]);
  if (first == "--version") return {Action::kShowVersion, std::string(kVersion), {}, {}};
  return {Action::kShowHelp, std::string(kUsage), {}, {}};
}

}  // namespace netmeridian
