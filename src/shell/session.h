#pragma once

#include <string>

#include "shell/applicant_record.h"
#include "shell/console.h"
#include "shell/descriptor_wait.h"
#include "shell/printer.h"

namespace netmeridian {

// The services and data of one program run, passed to every screen that
// needs more than the console.
struct Session {
  Console& console;
  Printer& printer;
  ApplicantRecord record{};
  // Opened by this plain name, so it is looked for in the current folder.
  std::string phoneListPath = "fonelist.txt";
  // How the phone list is waited for when it is not a plain file (a FIFO);
  // null: it is read with blocking calls, as a test's file is.
  DescriptorWait* fileWait = nullptr;
};

}  // namespace netmeridian
