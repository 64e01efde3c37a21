#include "forms/agreement_printout.h"

#include "forms/agreement_text.h"
#include "forms/printed_form.h"

namespace netmeridian {

namespace {

// Each line goes out on its own, so the printer's width rule treats it as
// one item: a line of exactly the width gets an empty line after it, a
// longer one continues on the next printer line.
void PrintClause(Printer& printer, const AgreementClause& clause) {
  const int lastLine = static_cast<int>(clause.lines.size());
  for (int line = 1; line <= lastLine; ++line) {
    printer.PrinterPrintLine(clause.lines[line - 1]);
    if (clause.pageBreakAfterLine == line) PrintPageBreak(printer);
  }
  if (clause.pageBreakAfterLine != lastLine) printer.PrinterPrintLine("");
}

}  // namespace

void PrintAgreementClauses(Printer& printer, std::string_view accountType) {
  for (const AgreementClause& clause : AgreementFor(accountType)) PrintClause(printer, clause);
}

}  // namespace netmeridian
