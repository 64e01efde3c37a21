#include "printer/pdf_printer_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "printer/printer_folder.h"
#include "printer/printer_messages.h"
#include "printer/stale_temporary_files.h"
#include "shell/program_exit.h"
#include "terminal/output_writer.h"
#include "vt/cp437.h"

namespace netmeridian {

namespace {

// The baseline sits this far below the top of its 12-point line, which
// leaves room for descenders above the next line's capitals.
constexpr double kBaselineOffset = 9.5;


bool StartsUtf8Character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The functions that the port calls cairo through.
CairoLibrary LoadedCairo(const char* fileName, const std::string& path) {
  std::string failure;
  const std::optional<CairoLibrary> library = LoadCairoLibrary(fileName, failure);
  if (!library) {
    throw ProgramExit{kExitFailure, "Device unavailable (printer " + path + ": " + failure + ")",
                      ExitReason::kPrinterFault};
  }
  return *library;
}

}  // namespace

// Cairo is loaded before anything is created, so a cairo that is missing
// leaves no file behind.
PdfPrinterPort::PdfPrinterPort(std::string path, const PrinterWait* wait,
                               const char* cairoLibrary)
    : cairo_(LoadedCairo(cairoLibrary, path)), path_(std::move(path)), wait_(wait) {
  struct stat existing {};
  if (::lstat(path_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    throw ProgramExit{kExitFailure, PrinterErrorMessage(EISDIR, path_), ExitReason::kPrinterFault};
  }
  if (const int error = CreatableError(path_); error != 0) {
    throw ProgramExit{kExitFailure, PrinterOpenFailure(error, path_),
                      ExitReason::kPrinterFault};
  }
  RemoveStaleTemporaryFiles(FolderOf(path_));
}

void PdfPrinterPort::CreateTemporaryFile() {
  for (;;) {
    // mkostemp creates the file with mode 0600.
    temporaryPath_ = TemporaryTemplateFor(path_);
    descriptor_.Reset(::mkostemp(temporaryPath_.data(), O_CLOEXEC));
    if (!descriptor_.IsOpen()) {
      const int error = errno;
      temporaryPath_.clear();
      Fail(PrinterErrorMessage(error, path_));
    }
    // Held until the rename: this file is never taken for a stale one.
    while (::flock(descriptor_.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    // Another run's sweep may have taken the file in the moment before the
    // lock, while it was empty and unlocked: then once more, by a new name.
    struct stat status {};
    if (::fstat(descriptor_.Get(), &status) != 0 || status.st_nlink > 0) break;
    descriptor_.Reset();
  }
  if (wait_ != nullptr) wait_->RemoveWhenKilled(temporaryPath_);
}

void PdfPrinterPort::StartDocument() {
  CreateTemporaryFile();
  surface_ = cairo_.pdfSurfaceCreateForStream(
      [](void* port, const unsigned char* data, unsigned int length) {
        return static_cast<cairo_status_t>(WriteToFile(port, data, length));
      },
      this, kPageWidth, kPageHeight);
  cairo_.pdfSurfaceSetMetadata(surface_, CAIRO_PDF_METADATA_TITLE, "Netmeridian printout");
  cairo_.pdfSurfaceSetMetadata(surface_, CAIRO_PDF_METADATA_CREATOR, "netmeridian");
  context_ = cairo_.create(surface_);
  cairo_.selectFontFace(context_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_.setFontSize(context_, kFontSize);
  cairo_.setSourceRgb(context_, 0, 0, 0);
  font_ = cairo_.getScaledFont(context_);
  const cairo_status_t status = cairo_.status(context_);
  if (status != CAIRO_STATUS_SUCCESS) Fail(CairoFailure(status));
}

PdfPrinterPort::~PdfPrinterPort() {
  if (finished_) return;
  // Reporting is impossible here; the document is still completed.
  finished_ = true;
  if (!Finish().empty()) Discard();
}

void PdfPrinterPort::Send(std::string_view bytes) {
  if (finished_ || bytes.empty()) return;
  if (!printed_) StartDocument();
  printed_ = true;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code == '\f') {
      FlushRun();
      EndPage();
    } else if (code == '\r') {
      FlushRun();
      column_ = 0;
    } else if (code == '\n') {
      FlushRun();
      if (++line_ == kLinesPerPage) EndPage();
    } else if (code >= 32 && code != 127) {
      if (run_.empty()) {
        runLine_ = line_;
        runColumn_ = column_;
      }
      run_ += cp437::ToUtf8(code);
      ++column_;
    }
    // Every other control character takes no room on the paper.
  }
  CheckCairo();
}

void PdfPrinterPort::Close() {
  if (finished_) return;
  finished_ = true;
  std::string failure = Finish();
  if (failure.empty()) return;
  Discard();
  throw ProgramExit{kExitFailure, std::move(failure), ExitReason::kPrinterFault};
}

// Draws the pending run, each character at its own column, so the pitch is
// exactly 10 per inch whatever the font's own advance width.
void PdfPrinterPort::FlushRun() {
  if (run_.empty()) return;
  const double baseline = runLine_ * kLinePitch + kBaselineOffset;
  cairo_glyph_t* glyphs = nullptr;
  int glyphCount = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int clusterCount = 0;
  cairo_text_cluster_flags_t flags{};
  const cairo_status_t status = cairo_.scaledFontTextToGlyphs(
      font_, 0, baseline, run_.data(), static_cast<int>(run_.size()), &glyphs, &glyphCount,
      &clusters, &clusterCount, &flags);
  if (status == CAIRO_STATUS_SUCCESS) {
    int glyph = 0;
    std::size_t byte = 0;
    int column = runColumn_;
    for (int cluster = 0; cluster < clusterCount; ++cluster) {
      for (int index = 0; index < clusters[cluster].num_glyphs; ++index, ++glyph) {
        glyphs[glyph].x = kLeftMargin + column * kColumnPitch;
        glyphs[glyph].y = baseline;
      }
      for (int index = 0; index < clusters[cluster].num_bytes; ++index, ++byte) {
        if (StartsUtf8Character(run_[byte])) ++column;
      }
    }
    cairo_.showTextGlyphs(context_, run_.data(), static_cast<int>(run_.size()), glyphs, glyphCount,
                           clusters, clusterCount, flags);
  }
  cairo_.glyphFree(glyphs);
  cairo_.textClusterFree(clusters);
  run_.clear();
}

void PdfPrinterPort::EndPage() {
  cairo_.showPage(context_);
  line_ = 0;
}

void PdfPrinterPort::CheckCairo() {
  const cairo_status_t status = cairo_.status(context_);
  if (status == CAIRO_STATUS_SUCCESS && writeError_ == 0) return;
  Fail(status == CAIRO_STATUS_SUCCESS ? CairoFailure(CAIRO_STATUS_WRITE_ERROR)
                                      : CairoFailure(status));
}

std::string PdfPrinterPort::Finish() {
  if (!printed_) {
    Discard();
    return "";
  }
  FlushRun();
  cairo_.destroy(context_);
  context_ = nullptr;
  cairo_.surfaceFinish(surface_);
  const cairo_status_t status = cairo_.surfaceStatus(surface_);
  cairo_.surfaceDestroy(surface_);
  surface_ = nullptr;
  if (status != CAIRO_STATUS_SUCCESS || writeError_ != 0) {
    return CairoFailure(status == CAIRO_STATUS_SUCCESS ? CAIRO_STATUS_WRITE_ERROR : status);
  }
  if (::fsync(descriptor_.Get()) != 0) return PrinterErrorMessage(errno, path_);
  // Renamed while still open, and so still locked: another run's sweep
  // for stale temporary files must not find it unlocked under its
  // temporary name.
  if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    return PrinterErrorMessage(errno, path_);
  }
  temporaryPath_.clear();
  if (wait_ != nullptr) wait_->RemoveWhenKilled("");
  // Written and synced already; what close might still say is reported.
  if (::close(descriptor_.Release()) != 0) return PrinterErrorMessage(errno, path_);
  return "";
}

void PdfPrinterPort::Fail(std::string message) {
  finished_ = true;
  Discard();
  throw ProgramExit{kExitFailure, std::move(message), ExitReason::kPrinterFault};
}

// Drops the document: no file is left, under either name.
void PdfPrinterPort::Discard() {
  if (context_ != nullptr) cairo_.destroy(context_);
  context_ = nullptr;
  // Destroying the surface still writes the document out; the file it goes
  // to is removed below.
  if (surface_ != nullptr) cairo_.surfaceDestroy(surface_);
  surface_ = nullptr;
  // Removed before it is closed, while still locked as ours.
  if (!temporaryPath_.empty()) {
    ::unlink(temporaryPath_.c_str());
    if (wait_ != nullptr) wait_->RemoveWhenKilled("");
  }
  temporaryPath_.clear();
  descriptor_.Reset();
}

std::string PdfPrinterPort::CairoFailure(int status) const {
  if (status == CAIRO_STATUS_WRITE_ERROR && writeError_ != 0) {
    return PrinterErrorMessage(writeError_, path_);
  }
  return "Device fault (printer " + path_ + ": " +
         cairo_.statusToString(static_cast<cairo_status_t>(status)) + ")";
}

int PdfPrinterPort::WriteToFile(void* port, const unsigned char* data, unsigned int length) {
  auto& self = *static_cast<PdfPrinterPort*>(port);
  if (self.writeError_ != 0 || !self.descriptor_.IsOpen()) return CAIRO_STATUS_WRITE_ERROR;
  // The hidden temporary file, a plain file: the write never waits.
  const WriteResult result = WriteWatched(
      self.descriptor_.Get(), std::string_view(reinterpret_cast<const char*>(data), length), {});
  if (!result.Written()) {
    self.writeError_ = result.error;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace netmeridian

#ifdef __SANITIZE_ADDRESS__
// Fontconfig, which cairo asks for the font, keeps allocations for the life
// of the process that LeakSanitizer would otherwise report at every exit of
// a sanitized build that printed a PDF. Cairo, and fontconfig with it, is
// loaded at run time and never unloaded, so the library is still mapped,
// and named in the allocations' stacks, when LeakSanitizer looks at exit.
// The list of suppressions used is not printed either: it would follow the
// program's own last message.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
