/*
 * Drives the program through its screens and judges the screen, the output bytes and the process
 * state it leaves behind. The scripts wait for a screen before they send the next key, and hand
 * back the first step that fails. The checks of the output share one parser of escape sequences,
 * whose list they search from the end, because the last sequence for a mode decides how the
 * terminal is left. The printer and blocking checks ask the kernel about a descriptor or a
 * process, and Eventually repeats such a question until it holds or time runs out.
 */
#include "e2e/harness/dialogues.h"

#include <fcntl.h>
#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace netmeridian::e2e {

namespace {

// One escape sequence of the form ESC [ parameters intermediates final.
struct ControlSequence {
  // Bytes 0x30 to 0x3f, a leading private mark included: ESC[?25h gives "?25".
  std::string parameters;
  // Bytes 0x20 to 0x2f, such as the space in ESC[2 q that tells DECSCUSR from other sequences
  // ending in q.
  std::string intermediates;
  char final = 0;
};

// Collects the complete sequences in output order, which Last relies on. Other escapes, such as
// ESC ] strings, are passed over.
std::vector<ControlSequence> ControlSequences(std::string_view output) {
  std::vector<ControlSequence> found;
  for (std::size_t index = 0; index + 1 < output.size(); ++index) {
    if (output[index] != '\x1b' || output[index + 1] != '[') continue;
    ControlSequence sequence;
    std::size_t at = index + 2;
    while (at < output.size() && output[at] >= 0x30 && output[at] <= 0x3f) {
      sequence.parameters += output[at++];
    }
    while (at < output.size() && output[at] >= 0x20 && output[at] <= 0x2f) {
      sequence.intermediates += output[at++];
    }
    // A sequence cut off by the end of the output or broken by a stray byte is dropped. The scan
    // goes on just behind its ESC, so a new sequence that begins at the stray byte is still found.
    if (at >= output.size() || output[at] < 0x40 || output[at] > 0x7e) continue;
    sequence.final = output[at];
    found.push_back(sequence);
    index = at;
  }
  return found;
}

// The last sequence for which `matches` holds, if any.
template <typename Predicate>
std::optional<ControlSequence> Last(const std::vector<ControlSequence>& sequences,
                                    Predicate matches) {
  for (auto sequence = sequences.rbegin(); sequence != sequences.rend(); ++sequence) {
    if (matches(*sequence)) return *sequence;
  }
  return std::nullopt;
}

// Makes the output's tail readable in a failure message: ESC[0m followed by a carriage return
// becomes "ESC[0m\x0d".
std::string Printable(std::string_view bytes) {
  std::string shown;
  for (const char character : bytes) {
    // Where char is signed, a byte such as 0xe2 would be negative and print with more digits than
    // two; the cast keeps it at 226.
    const auto code = static_cast<unsigned char>(character);
    if (code == 0x1b) {
      shown += "ESC";
    } else if (code < 0x20 || code >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      shown += escaped;
    } else {
      shown += character;
    }
  }
  return shown;
}

}  // namespace

// The base that NumberedApplicant changes in three fields; a change to another field here reaches
// the numbered applicants too.
signup::Applicant CardApplicant() {
  signup::Applicant applicant;
  applicant.name = "Ann B Smith";
  applicant.streetAddress = "12 Elm Street";
  applicant.cityStateZip = "Dallas TX 75201";
  applicant.homePhone = "2145550101";
  applicant.workPhone = "2145550199";
  applicant.occupation = "Teacher";
  applicant.socialSecurityNumber = "123456789";
  applicant.password = "secret7";
  applicant.paymentMethod = "V";
  applicant.cardNumber = "4111111111111111";
  applicant.cardExpiry = "1294";
  applicant.cardholder = "Ann Smith";
  applicant.hours = "30";
  applicant.baudRate = "2400";
  applicant.modemBrand = "Hayes";
  return applicant;
}

signup::Applicant NumberedApplicant(int index) {
  signup::Applicant applicant = CardApplicant();
  // Two digits keep the lengths equal for every index: 3 becomes "03", which gives the number
  // 987654303 (9 digits), the card 4111999999999903 (16 digits) and the name "Applicant D
  // Numbered".
  const std::string number = (index < 10 ? "0" : "") + std::to_string(index);
  applicant.name = std::string("Applicant ") + static_cast<char>('A' + index) + " Numbered";
  applicant.socialSecurityNumber = "9876543" + number;
  applicant.cardNumber = "41119999999999" + number;
  return applicant;
}

::testing::AssertionResult StartRunsPrintingAtOnce(int count, const ProgramOptions& together,
                                                   RunsPrintingAtOnce& runs) {
  for (int index = 0; index < count; ++index) {
    runs.alone.push_back(std::make_unique<ProgramSession>());
    runs.together.push_back(std::make_unique<ProgramSession>(together));
    // Both runs of a pair get the same applicant, so that the printout of `alone` can stand as the
    // expected text for `together`.
    for (ProgramSession* session : {runs.alone.back().get(), runs.together.back().get()}) {
      ::testing::AssertionResult step =
          signup::ReachApplicantForm(*session, signup::Account::kLeisureTime);
      if (step) {
        step = signup::FillApplicantForm(*session, NumberedApplicant(index),
                                         signup::Account::kLeisureTime);
      }
      // Stops at the first failure; the sessions started so far stay in `runs`, which owns them.
      if (!step) return step << " (applicant " << index << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Expects sessions that StartRunsPrintingAtOnce has brought to the ready prompt. The group under
// test is answered first, with no `alone` answer in between, to keep its prints close together.
void PrintAtOnce(RunsPrintingAtOnce& runs) {
  for (auto* group : {&runs.together, &runs.alone}) {
    for (auto& session : *group) signup::AnswerReadyPrompt(*session, signup::Account::kLeisureTime);
  }
}

::testing::AssertionResult LookUpAndLeave(PtySession& session, milliseconds startDeadline) {
  ::testing::AssertionResult step = session.WaitUntil("the start screen", ShowsBanner, startDeadline);
  if (!step) return step;
  session.Send(" ");
  if (!(step = session.WaitUntil("the menu", ShowsMenuAwaitingChoice))) return step;
  session.Send("5\r");
  // Seeing the lookup between the two menus matters: otherwise the next wait for the menu could be
  // met by the old menu still on the screen.
  if (!(step = session.WaitUntil("the lookup's prompt", ShowsLookupPrompt))) return step;
  session.Send("999\r");
  if (!(step = session.WaitUntil("the menu again", ShowsMenuAwaitingChoice))) return step;
  session.Send("7\r");
  return session.WaitUntil("the thank-you line", [](const VtermScreen& screen) {
    return AnyRowContains(screen, kThankYou);
  });
}

::testing::AssertionResult SignUpToReadyPrompt(ProgramSession& session, signup::Account account) {
  ::testing::AssertionResult step = signup::ReachApplicantForm(session, account);
  if (step) step = signup::FillApplicantForm(session, CardApplicant(), account);
  return step;
}

namespace {

// "N" to the eligibility question: the Regular description and its
// question on row 19, answer cell in column 35.
::testing::AssertionResult ReachLookUpQuestion(ProgramSession& session) {
  ::testing::AssertionResult step = signup::StartSignup(session);
  // Each step runs only if the one before held, so `step` ends up as the first failure, with its
  // own message.
  if (step) step = signup::AnswerAt(session, 13, 70, "N");
  if (step) step = session.WaitForText(19, 1, signup::kLookUpNowQuestion);
  return step;
}

}  // namespace

::testing::AssertionResult LeaveToLookUpAnAccessNumber(ProgramSession& session) {
  ::testing::AssertionResult step = ReachLookUpQuestion(session);
  if (step) step = signup::AnswerAt(session, 19, 35, "Y");
  return step;
}

::testing::AssertionResult DeclineToProceed(ProgramSession& session) {
  ::testing::AssertionResult step = ReachLookUpQuestion(session);
  if (step) step = signup::AnswerAt(session, 19, 35, "N");
  if (step) step = session.WaitForText(20, 1, signup::kProceedQuestion);
  if (step) step = signup::AnswerAt(session, 20, 62, "N");
  return step;
}

// The prompt's 44 characters fill columns 1 to 44, so column 45 is the start of an empty field.
// Checking the cursor as well as the text tells a prompt that awaits input from one still being
// drawn or already typed into.
bool ShowsLookupPrompt(const VtermScreen& screen) {
  return screen.HasTextAt(7, 1, kLookupPrompt) && screen.CursorRow() == 7 &&
         screen.CursorColumn() == 45;
}

// Copies the screen cell by cell, so a picture can be compared with a later one after the screen
// has changed.
Picture PictureOf(const VtermScreen& screen) {
  Picture picture;
  for (int row = 1; row <= 25; ++row) {
    picture.rows.push_back(screen.TextAt(row, 1, 80));
    for (int column = 1; column <= 80; ++column) {
      // Packs a cell into one number: foreground 7, background 1 and blinking give 700 + 2 + 1 =
      // 703. Different looks keep different numbers as long as the background stays below 50.
      picture.colours.push_back(screen.Foreground(row, column) * 100 +
                                screen.Background(row, column) * 2 + screen.Blink(row, column));
    }
  }
  picture.cursorRow = screen.CursorRow();
  picture.cursorColumn = screen.CursorColumn();
  picture.cursorVisible = screen.CursorVisible();
  picture.shape = screen.Shape();
  return picture;
}

// Built from PictureOf, so that both comparisons read rows and colours in the same way.
Seen SeenOn(const VtermScreen& screen) {
  Picture picture = PictureOf(screen);
  return Seen{std::move(picture.rows), std::move(picture.colours), picture.cursorRow,
              picture.cursorColumn};
}

std::string WriteAnsiDropFile(const test_support::TempFolder& folder) {
  const std::string path = (folder.Path() / "DOOR32.SYS").string();
  // Binary mode keeps the CR LF line ends as written. The temporary stream closes at the end of
  // the statement, so the file is complete before its path is returned.
  std::ofstream(path, std::ios::binary)
      << "0\r\n0\r\n38400\r\nHost BBS\r\n1\r\nAda Caller\r\nada\r\n20\r\n60\r\n1\r\n2\r\n";
  return path;
}

PtyOptions ProgramUnderShell(const test_support::TempFolder& folder, std::string script,
                             std::vector<std::string> arguments) {
  PtyOptions options;
  // After `-c script`, sh takes the next word as $0 and the rest as the positional parameters. The
  // script therefore starts the program as "$0" "$@", whatever its path holds.
  options.arguments = {"/bin/sh", "-c", std::move(script), NETMERIDIAN_BINARY};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.environment = {{"TERM", "xterm-256color"},
                         {"LC_ALL", "C.UTF-8"},
                         {"NETMERIDIAN_PRINTER", (folder.Path() / "printer.txt").string()},
                         {"NETMERIDIAN_LOG", "off"}};
  options.workingDirectory = folder.Path().string();
  return options;
}

// Relies on `folder_` being declared before `path_`. If the FIFO cannot be made or opened,
// `reader_` stays -1 and Ready() is false, so a test asks that first.
StuckPrinter::StuckPrinter() : path_(folder_.Path() / "printer") {
  if (::mkfifo(path_.c_str(), 0600) != 0) return;
  // Open before the program starts, which then opens the FIFO at once.
  reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Shrinks the pipe's buffer from the system's default, so that a short printout is enough to
  // fill it.
  if (reader_ >= 0) ::fcntl(reader_, F_SETPIPE_SZ, kBuffer);
}

// Closes the reading end before the members go, and with them the folder that holds the FIFO.
StuckPrinter::~StuckPrinter() {
  if (reader_ >= 0) ::close(reader_);
}

// Asks for the count without reading, so the buffer stays as full as it was.
int StuckPrinter::Waiting() const {
  int bytes = 0;
  ::ioctl(reader_, FIONREAD, &bytes);
  return bytes;
}

bool StuckPrinter::Full() const {
  // A writer's end of its own for the question: the reader is there, so
  // the open does not wait.
  const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // Without a reader, a non-blocking open for writing fails, and the FIFO does not count as full.
  if (writer < 0) return false;
  const bool full = TakesNoMore(writer);
  ::close(writer);
  return full;
}

// Empties the buffer, which lets a program waiting to print go on.
std::string StuckPrinter::TakeAll() {
  std::string taken;
  char buffer[4096];
  ssize_t count;
  // Ends on 0 when no writer has the FIFO open, and on -1 when one has but nothing is left; the
  // descriptor is non-blocking, so neither case waits.
  while ((count = ::read(reader_, buffer, sizeof buffer)) > 0) {
    taken.append(buffer, static_cast<std::size_t>(count));
  }
  return taken;
}

::testing::AssertionResult TerminalGivenBack(const PtySession& session, bool linuxConsole) {
  // The settings and the emulated screen are checked before the bytes, so the first plain
  // difference is what gets reported.
  if (::testing::AssertionResult settings = SettingsRestored(session); !settings) return settings;
  if (!session.Screen().CursorVisible()) return ::testing::AssertionFailure() << "cursor hidden";
  if (!session.Screen().AutoWrap()) return ::testing::AssertionFailure() << "auto-wrap off";
  return OutputLeavesTerminalReset(session.Output(), linuxConsole);
}

::testing::AssertionResult OutputLeavesTerminalReset(std::string_view output, bool linuxConsole) {
  // Gathers the problems instead of stopping at the first, so one failure names them together. A
  // mode that was never touched counts as a problem too, so empty output fails.
  const std::vector<ControlSequence> sequences = ControlSequences(output);
  std::vector<std::string> problems;
  const auto lastMode = [&](std::string_view mode) {
    return Last(sequences, [&](const ControlSequence& sequence) {
      // The parameters must match whole: ESC[?25h counts for "?25", a sequence that sets several
      // modes at once does not.
      return sequence.parameters == mode && (sequence.final == 'h' || sequence.final == 'l');
    });
  };

  const std::optional<ControlSequence> sgr = Last(sequences, [](const ControlSequence& sequence) {
    // Characters from '<' to '?' mark private sequences, such as ESC[>4;2m, which end in m but set
    // no attributes.
    return sequence.final == 'm' && sequence.intermediates.empty() &&
           (sequence.parameters.empty() || sequence.parameters[0] < '<');
  });
  // Empty parameters mean 0, so ESC[m passes like ESC[0m, while ESC[0;37m does not.
  if (!sgr || !(sgr->parameters.empty() || sgr->parameters == "0")) {
    problems.push_back("the last SGR is not SGR 0");
  }
  const std::optional<ControlSequence> visibility = lastMode("?25");
  if (!visibility || visibility->final != 'h') problems.push_back("the cursor is not shown");
  const std::optional<ControlSequence> wrap = lastMode("?7");
  if (!wrap || wrap->final != 'h') problems.push_back("auto-wrap is not switched on");

  const auto isDecscusr = [](const ControlSequence& sequence) {
    return sequence.intermediates == " " && sequence.final == 'q';
  };
  if (linuxConsole) {
    // One DECSCUSR anywhere in the output is a failure here, not only a last one.
    if (Last(sequences, isDecscusr)) problems.push_back("a DECSCUSR reached the Linux console");
    const std::optional<ControlSequence> shape =
        Last(sequences, [](const ControlSequence& sequence) {
          // The '?' keeps out device attribute requests such as ESC[c, which also end in c.
          return sequence.final == 'c' && !sequence.parameters.empty() &&
                 sequence.parameters[0] == '?';
        });
    if (!shape || shape->parameters != "?0") {
      problems.push_back("the cursor shape is not reset with ESC[?0c");
    }
  } else {
    const std::optional<ControlSequence> shape = Last(sequences, isDecscusr);
    // DECSCUSR 0, or the steady block (2) with which the terminfo entries
    // of xterm, tmux and st restore the cursor (their Se).
    if (!shape ||
        !(shape->parameters.empty() || shape->parameters == "0" || shape->parameters == "2")) {
      problems.push_back("the cursor shape is not reset with DECSCUSR 0 or the entry's Se");
    }
  }

  if (problems.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (const std::string& problem : problems) failure << problem << "; ";
  constexpr std::size_t kTail = 160;
  const std::string_view tail =
      output.size() > kTail ? output.substr(output.size() - kTail) : output;
  return failure << "the output ends with: " << Printable(tail);
}

// Looks for the ESC byte itself, so it also catches escapes that ControlSequences passes over and
// ones cut short.
bool HasNoEscapeSequence(std::string_view output) {
  return output.find('\x1b') == std::string_view::npos;
}

std::vector<std::vector<int>> SgrParameterLists(std::string_view output) {
  std::vector<std::vector<int>> lists;
  for (const ControlSequence& sequence : ControlSequences(output)) {
    if (sequence.final != 'm' || !sequence.intermediates.empty()) continue;
    // Starts with one 0, since a missing parameter means 0: ESC[m gives {0}, ESC[1;31m gives {1,
    // 31} and ESC[;5m gives {0, 5}.
    std::vector<int> numbers{0};
    for (const char character : sequence.parameters) {
      if (character == ';') {
        numbers.push_back(0);
      } else if (character >= '0' && character <= '9') {
        numbers.back() = numbers.back() * 10 + (character - '0');
      }
    }
    lists.push_back(numbers);
  }
  return lists;
}

// Answers without writing, so the question itself does not fill the buffer. A descriptor that
// cannot be queried counts as still taking bytes.
bool TakesNoMore(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return false;
  if (S_ISSOCK(status.st_mode)) {
    std::uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_MEMINFO, memory, &length) != 0) return false;
    // Compares the bytes queued for sending with the buffer's limit. Polling would not do for a
    // socket: Linux can report one as not writable while it still has room.
    return memory[SK_MEMINFO_WMEM_QUEUED] >= memory[SK_MEMINFO_SNDBUF];
  }
  pollfd writable{descriptor, POLLOUT, 0};
  // A zero timeout asks about this moment only; a result of 0 means that no event is ready, so
  // there is no room. An error or hang-up counts as an event and gives false.
  return ::poll(&writable, 1, 0) == 0;
}

bool BlockedOnOutput(pid_t pid, int output) {
  // Both halves are needed: a program asleep may just be waiting for a key, and one facing a full
  // buffer may still be running.
  return TakesNoMore(output) && ProcessState(pid) == 'S';
}

std::optional<pid_t> WaitForChild(pid_t pid, milliseconds deadline) {
  std::optional<pid_t> child;
  Eventually(
      [&] {
        // Opened anew on each try, since the stream would not show children that came later. The
        // kernel lists children per thread, here those of the main thread; once `pid` has gone the
        // open fails and the wait runs to its deadline.
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                               "/children");
        pid_t first = 0;
        if (children >> first) child = first;
        return child.has_value();
      },
      deadline);
  return child;
}

bool Eventually(const std::function<bool()>& condition, milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Tested before the clock, so the condition is tried at least once even with a deadline of
    // zero.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

}  // namespace netmeridian::e2e
