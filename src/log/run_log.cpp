/*
 * Collects the facts of one run and turns them into a single report when it ends. The Note calls
 * and Withhold only store values, and WriteEnd copies them into a RunSummary, has ComposeRunLog
 * word it and passes the lines to the writer. The printer destination is kept as given and
 * examined only in WriteEnd, so its path is resolved against the folder current at that moment.
 */
#include "log/run_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "printer/printer_destination.h"
#include "shell/private_fields.h"
#include "shell/text_helpers.h"

namespace netmeridian {

namespace {

std::string Absolute(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::string folder(4096, '\0');
  // When getcwd fails, for instance because the folder's name does not fit the buffer, the path
  // stays relative.
  if (::getcwd(folder.data(), folder.size()) == nullptr) return std::string(path);
  // Cuts the buffer at the terminating NUL. In /srv, out.txt becomes /srv/out.txt; in the root
  // folder no second slash is added.
  folder.resize(folder.find('\0'));
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + std::string(path);
}

}  // namespace

bool RunLogWanted(const char* setting) {
  return setting == nullptr || AsciiUpperCased(setting) != "OFF";
}

PrintoutDestination DescribePrintoutDestination(std::string_view destination) {
  switch (ClassifyPrinterDestination(destination)) {
    case PrinterDestinationKind::kCommand:
      return {PrintoutKind::kCommand, {}};
    case PrinterDestinationKind::kPdf:
      return {PrintoutKind::kPdf, Absolute(destination)};
    // The caller's own printer or download: nothing on this machine to name.
    case PrinterDestinationKind::kTerminal:
      return {PrintoutKind::kTerminal, {}};
    case PrinterDestinationKind::kZmodem:
      return {PrintoutKind::kZmodem, {}};
    case PrinterDestinationKind::kDevice:
      break;
  }
  PrintoutDestination described{PrintoutKind::kFile, Absolute(destination)};
  struct stat status {};
  // stat follows symbolic links, so a link to a device counts as a device. A failing stat leaves
  // the kind at file.
  if (::stat(described.path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    described.kind = PrintoutKind::kDevice;
  }
  return described;
}

RunLog::RunLog(Writer writer)
    : writer_(std::move(writer)),
      wanted_(RunLogWanted(std::getenv("NETMERIDIAN_LOG"))),
      started_(std::chrono::steady_clock::now()) {}

void RunLog::NotePrinterDestination(std::string_view destination) {
  destination_ = std::string(destination);
}

void RunLog::Withhold(const ApplicantRecord& record) {
  for (std::string& answer : PrivateAnswers(record)) withheld_.push_back(std::move(answer));
}

void RunLog::WriteEnd(const ProgramExit& end) const {
  if (!wanted_) return;
  RunSummary run;
  run.status = end.status;
  run.reason = end.reason;
  run.message = end.message;
  // The separator appears only between two texts: "a" with detail "b" gives "a; b", an empty
  // message just "b".
  if (!end.logDetail.empty()) run.message += (run.message.empty() ? "" : "; ") + end.logDetail;
  run.messageOnlyHere = messageOnlyHere_;
  run.printoutStarted = printoutStarted_;
  if (printoutStarted_ && !destination_.empty()) {
    PrintoutDestination described = DescribePrintoutDestination(destination_);
    run.printoutKind = described.kind;
    run.printoutPath = std::move(described.path);
  }
  run.node = node_;
  run.term = term_;
  run.terminalNotice = terminalNotice_;
  // The cast drops the fraction, so 59.9 seconds are logged as 59.
  run.seconds = static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_)
          .count());
  run.withheld = withheld_;
  writer_(ComposeRunLog(run));
}

}  // namespace netmeridian
