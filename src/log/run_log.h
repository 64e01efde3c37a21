#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/run_summary.h"
#include "log/system_log.h"
#include "shell/applicant_record.h"
#include "shell/printer.h"
#include "shell/program_exit.h"

namespace netmeridian {

// NETMERIDIAN_LOG's value: "off" (in any case) turns the log off; unset or
// anything else leaves it on.
bool RunLogWanted(const char* setting);

struct PrintoutDestination {
  PrintoutKind kind = PrintoutKind::kFile;
  std::string path;  // absolute, for a file, device or PDF
};

// How the log names a printer destination (NETMERIDIAN_PRINTER's value): a
// command by its kind alone, never its words; a file, device or PDF by its
// path, made absolute against the current folder. A path that is not a
// regular file (a character device, a FIFO) is a device; one that does not
// exist is a file.
PrintoutDestination DescribePrintoutDestination(std::string_view destination);

// Gathers the facts of one run as it goes and hands its lines to a writer
// as it ends: the system log (WriteToSystemLog), or a test's recorder.
// Creating it notes the time and reads NETMERIDIAN_LOG, once for the run:
// the log is opened at the end, so start-up and the waits for keys pay
// nothing.
class RunLog {
 public:
  using Writer = std::function<void(const RunLogLines& lines)>;

  explicit RunLog(Writer writer = WriteToSystemLog);

  void NotePrinterDestination(std::string_view destination);
  void NotePrintoutStarted() { printoutStarted_ = true; }
  void NoteNode(int node) { node_ = node; }
  // TERM as the terminal's profile read it; empty when not set.
  void NoteTerm(std::optional<std::string> term) { term_ = std::move(term); }
  // What the terminal's profile had to tell the operator (a terminal type
  // terminfo does not know), for a line of its own.
  void NoteTerminalNotice(std::optional<std::string> notice) {
    terminalNotice_ = std::move(notice);
  }
  // The ending's message was kept from the user's screen: the log has it.
  void NoteMessageOnlyHere() { messageOnlyHere_ = true; }
  // The applicant's private answers, kept out of every line.
  void Withhold(const ApplicantRecord& record);

  // Whether NETMERIDIAN_LOG leaves the log on.
  bool Wanted() const { return wanted_; }
  // Writes the lines for `end`, unless NETMERIDIAN_LOG turns them off.
  void WriteEnd(const ProgramExit& end) const;

 private:
  Writer writer_;
  bool wanted_;
  std::chrono::steady_clock::time_point started_;
  std::string destination_;
  bool printoutStarted_ = false;
  std::optional<int> node_;
  std::optional<std::string> term_;
  std::optional<std::string> terminalNotice_;
  bool messageOnlyHere_ = false;
  std::vector<std::string> withheld_;
};

// Passes the printout on to `port` and tells `log` when the first byte
// goes out.
class PrintoutWatch : public PrinterPort {
 public:
  PrintoutWatch(PrinterPort& port, RunLog& log) : port_(port), log_(log) {}

  void Send(std::string_view bytes) override {
    if (!bytes.empty()) log_.NotePrintoutStarted();
    port_.Send(bytes);
  }
  void Check() override { port_.Check(); }

 private:
  PrinterPort& port_;
  RunLog& log_;
};

}  // namespace netmeridian
