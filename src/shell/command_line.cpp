/*
 * Turns the program's arguments into a request to run, show the version, show the help or refuse,
 * together with the text that goes with it. Nothing is printed and the program is not ended here;
 * the caller acts on the returned action. The checks run from the argument count to the first
 * argument and then to any second one, so a refusal names the earliest argument that does not fit.
 */
#include "shell/command_line.h"
#include "shell/text_helpers.h"

#include <string_view>

namespace netmeridian {

namespace {

// NETMERIDIAN_VERSION must be a macro that expands to a string literal, because it is joined to
// its neighbours at compile time: with "1.2" the text is "netmeridian 1.2" and a line end. A bare
// number would not compile.
constexpr std::string_view kVersion = "netmeridian " NETMERIDIAN_VERSION "\n";

// The literals join into a single text, so a line that lacks its own \n would run into the next
// one. The option list in the first line has to be kept in step with ParseCommandLine by hand.
constexpr std::string_view kUsage =
    "Usage: netmeridian [--help | --version]\n"
    "\n"
    "The Netmeridian console: the service and its price plans, the connected\n"
    "bulletin boards, the outdial area-code lookup and the membership signup,\n"
    "on a colour terminal of at least 80x25. The signup prints the membership\n"
    "application and the keep-this-form sheet.\n"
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
    "                       folder when not set. For a caller on another\n"
    "                       machine: \"terminal:\" prints on the printer of the\n"
    "                       caller's terminal (transparent printing, mc5/mc4);\n"
    "                       \"zmodem:NAME\" sends the printout as the file NAME by\n"
    "                       ZMODEM (lrzsz's sz) when the program ends. A file of\n"
    "                       such a name is reached as ./terminal: or ./zmodem:NAME\n"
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
    "  NO_COLOR             set and not empty: a monochrome screen\n"
    "  NETMERIDIAN_CHARSET  the character set of the screen and of typed\n"
    "                       characters, an iconv name such as CP437 (code page\n"
    "                       437 bytes for BBS clients); the locale's when not set\n"
    "\n"
    "Exit status:\n"
    "  0    normal end\n"
    "  1    printer or phone list error\n"
    "  2    unsuitable terminal, unknown NETMERIDIAN_CHARSET, bad argument or bad\n"
    "       NETMERIDIAN_PRINTER_TIMEOUT\n"
    "  129  hang-up, end of input or terminal closed\n"
    "  130  Ctrl+Break (Ctrl+C) or SIGINT\n"
    "  143  SIGTERM\n";

}  // namespace

CommandLineRequest ParseCommandLine(int argumentCount, const char* const* arguments) {
  using Action = CommandLineRequest::Action;
  // Covers a count of 0 as well as 1, so arguments[1] is not read unless it exists. The text stays
  // empty for a normal run.
  if (argumentCount < 2) return {Action::kRun, {}};
  const std::string_view first = arguments[1];
  // Used for a bad first argument and for a surplus second one, so both get the same wording.
  const auto reject = [](std::string_view argument) {
    // Shown as typed, except that control characters cannot act on the
    // terminal the message goes to.
    const std::string shown = WithoutControlCharacters(argument, '?');
    // The cleaned copy goes into the message, never the raw argument: "--a" followed by an Escape
    // character is shown as '--a?'.
    return CommandLineRequest{Action::kReject, "netmeridian: unknown argument '" + shown +
                                                   "'; see netmeridian --help\n"};
  };
  // Anything else, or anything after --help or --version, is refused.
  if (first != "--help" && first != "-h" && first != "--version") return reject(first);
  // The first argument is already accepted here, so the surplus one is named: "--help extra"
  // complains about 'extra', while "extra --help" was refused above for its first word. Further
  // arguments are not looked at.
  if (argumentCount > 2) return reject(arguments[2]);
  // The text is copied into a std::string, so the request owns it just as it owns a refusal's
  // message.
  if (first == "--version") return {Action::kShowVersion, std::string(kVersion)};
  // What is left is --help or its short form -h; an option added to the accepted list above
  // without a branch of its own would end up here and show the help.
  return {Action::kShowHelp, std::string(kUsage)};
}

}  // namespace netmeridian
