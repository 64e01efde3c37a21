#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace netmeridian {

// The temporary files that the PDF printer writes its documents to, as
// ".<name>.XXXXXX" beside the document (mkostemp's six characters).

// The mkostemp template for the document at `path`.
std::string TemporaryTemplateFor(const std::string& path);
// How many characters longer the temporary file's name is than the
// document's: the dot before it, and the dot and six characters after.
inline constexpr std::size_t kTemporaryNameExtra = 8;

// Whether `name` (a folder entry) is one of those temporary files of a PDF
// document: ".", a name ending in ".pdf" (any case), ".", and six letters
// or digits.
bool IsPdfTemporaryName(std::string_view name);

// Removes from `folder` the temporary PDF files that a run killed outright
// (SIGKILL, a power cut) left behind: those of that naming that are plain
// files of this user, readable and writable by the owner only, empty or a
// PDF's start, and that no live process holds locked. A run writing its
// document holds its lock (flock) from the file's creation to its rename,
// so its file is never taken for a stale one.
void RemoveStaleTemporaryFiles(const std::string& folder);

// The printouts that did not reach the caller by ZMODEM, each kept in a
// folder of its own, "netmeridian-print-XXXXXX" (mkdtemp's six characters)
// in the temporary folder, readable by its owner only.
inline constexpr std::string_view kKeptPrintoutPrefix = "netmeridian-print-";
// How long a kept printout stays before a later run removes it.
inline constexpr std::chrono::hours kKeptPrintoutLifetime{7 * 24};

// Whether `name` (a folder entry) is such a folder's: the prefix and six
// letters or digits.
bool IsKeptPrintoutFolderName(std::string_view name);

// Removes from `temporaryRoot` the kept printouts older than
// kKeptPrintoutLifetime: folders of that naming, of this user, mode 0700,
// whose every entry is a plain file of this user, mode 0600, last changed
// that long ago. Anything else there is left alone.
void RemoveStaleKeptPrintouts(const std::string& temporaryRoot);

}  // namespace netmeridian
