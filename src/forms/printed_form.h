#pragma once

#include <initializer_list>
#include <string_view>

#include "shell/printer.h"

namespace netmeridian {

// A page break on the printed forms: the form feed, then a line end, so the
// new page begins with one empty line.
inline void PrintPageBreak(Printer& printer) { printer.PrinterPrintLine("\f"); }

// One printed line made of several items. They go out one by one because the
// printer's width rule decides per item whether a line end comes first; the
// last item carries the line end.
inline void PrintItemsLine(Printer& printer, std::initializer_list<std::string_view> items) {
  std::string_view last;
  bool first = true;
  for (std::string_view item : items) {
    if (!first) printer.PrinterPrintText(last);
    last = item;
    first = false;
  }
  printer.PrinterPrintLine(last);
}

}  // namespace netmeridian
