#pragma once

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

}  // namespace netmeridian
