#pragma once

#include <functional>
#include <string>

#include "support/memory_console.h"
#include "shell/printer.h"
#include "shell/program_exit.h"
#include "shell/session.h"

namespace netmeridian::test_support {

// A whole program run in memory: scripted keys in, screen model and printer
// bytes out.
struct SessionFixture {
  MemoryConsole console;
  MemoryPrinterPort printerPort;
  Printer printer{printerPort};
  Session session{console, printer};

  // Runs `body` and returns the status it ended the program with, keeping
  // the reason in `reason`; fails the test (by rethrowing) when it returns
  // normally or the keys run out.
  int RunUntilExit(const std::function<void(Session&)>& body);
  ExitReason reason = ExitReason::kUnspecified;

  const ScreenModel& Screen() const { return console.Screen(); }
  const std::string& Printed() const { return printerPort.Bytes(); }
};

}  // namespace netmeridian::test_support
