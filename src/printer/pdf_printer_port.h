#pragma once

#include <string>
#include <string_view>

#include "printer/cairo_library.h"
#include "printer/printer_destination.h"
#include "printer/printer_wait.h"
#include "shell/file_descriptor.h"

namespace netmeridian {

// A printer that typesets the printout as a PDF document, as a 10-pitch
// line printer on continuous US Letter forms would print it: 66 lines of
// 6 lines per inch fill each 11-inch page, 10 characters per inch in a
// 12 point monospace font, column 1 half an inch from the left edge. A form
// feed starts a new page, and so does a line feed past the 66th line; a
// carriage return goes back to column 1; DC2 and the other control
// characters take no room. Bytes of 128 and more print as code page 437
// shows them.
//
// The document is written to a temporary file (readable and writable by
// its owner only) in the folder of `path` and renamed to `path` by Close,
// so a half-written PDF never stands under that name; a run that printed
// nothing leaves no file, not even a temporary one: it is created with the
// first byte. An existing file of that name is replaced.
//
// The temporary file, ".<name>.XXXXXX", is locked (flock) while it is
// written, and named to the signal handlers (PrinterWait::RemoveWhenKilled)
// so that a signal that ends the process removes it. Only SIGKILL (or a
// power cut) can leave one behind: a port made for a folder removes the
// temporary files of this naming there that are its user's, private, and
// locked by no live process.
//
// Cairo is loaded when the port is created (see CairoLibrary), so a
// machine without it is told at start, as of any printer that cannot be
// opened.
class PdfPrinterPort : public ClosablePrinterPort {
 public:
  static constexpr int kLinesPerPage = 66;
  static constexpr double kPageWidth = 612;    // points: 8.5 inches
  static constexpr double kPageHeight = 792;   // points: 11 inches
  static constexpr double kLinePitch = 12;     // points: 6 lines per inch
  static constexpr double kColumnPitch = 7.2;  // points: 10 characters per inch
  static constexpr double kFontSize = 12;
  static constexpr double kLeftMargin = 36;
  // The family fontconfig is asked for. DejaVu Sans Mono comes with
  // fonts-dejavu-core, the font package that Debian's fontconfig itself
  // pulls in, and has every glyph of code page 437 (box lines, blocks,
  // accented letters). Its own advance is 0.602 em, not Courier's 0.6, so
  // each glyph is placed at its column rather than left to advance.
  static constexpr const char* kFontFamily = "DejaVu Sans Mono";

  // Loads cairo from `cairoLibrary` (another name only where a test wants
  // a cairo that cannot be loaded) and creates the temporary file; a
  // failure of either ends the program here (ProgramExit, 1) with a printer
  // message naming `path`, "Device unavailable" for a cairo that did not
  // load.
  // `wait`, if given, must outlive the port.
  explicit PdfPrinterPort(std::string path, const PrinterWait* wait = nullptr,
                          const char* cairoLibrary = CairoLibrary::kFileName);
  // Finishes the document and renames it if Close was not called (so the
  // PDF is complete however the program ends); reports nothing.
  ~PdfPrinterPort() override;
  PdfPrinterPort(const PdfPrinterPort&) = delete;
  PdfPrinterPort& operator=(const PdfPrinterPort&) = delete;

  void Send(std::string_view bytes) override;
  // Completes the document and puts it under its name; a failure to write
  // it is reported here (ProgramExit, 1).
  void Close() override;

  const std::string& Destination() const { return path_; }

 private:
  // The first byte's work: the temporary file and the document on it.
  void StartDocument();
  void CreateTemporaryFile();
  void FlushRun();
  void EndPage();
  void CheckCairo();
  // Finishes the document: an empty string, or the failure message.
  std::string Finish();
  [[noreturn]] void Fail(std::string message);
  void Discard();
  std::string CairoFailure(int status) const;
  static int WriteToFile(void* port, const unsigned char* data, unsigned int length);

  CairoLibrary cairo_;
  std::string path_;
  const PrinterWait* wait_;
  std::string temporaryPath_;
  FileDescriptor descriptor_;
  int writeError_ = 0;  // errno of the first write that failed
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
  cairo_scaled_font_t* font_ = nullptr;  // owned by context_
  bool finished_ = false;
  bool printed_ = false;  // any byte was sent

  int line_ = 0;    // 0 to 65 on the current page
  int column_ = 0;  // from 0 at the left margin
  // Printable characters not yet drawn: consecutive columns of one line.
  std::string run_;
  int runLine_ = 0;
  int runColumn_ = 0;
};

}  // namespace netmeridian
