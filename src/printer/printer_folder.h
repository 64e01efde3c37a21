#pragma once

#include <string>

namespace netmeridian {

// The folder of a printer file: what comes before the last "/", or "." for
// a plain name.
std::string FolderOf(const std::string& path);

// Whether a file could be created at `path` now: its folder exists and this
// process may write into it. 0, or the errno that says why not.
int CreatableError(const std::string& path);

}  // namespace netmeridian
