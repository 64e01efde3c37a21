#pragma once

#include <string>

namespace netmeridian {

// The folder of a printer file: what comes before the last "/", or "." for
// a plain name.
std::string FolderOf(const std::string& path);

// The last part of a path: what follows the last "/".
std::string LastNameOf(const std::string& path);

// Where the symbolic link `path` finally leads, followed link by link (a
// relative target counts from the link's folder), as far as the links go;
// `path` itself when it is no link. For a link whose target does not exist
// yet.
std::string LinkTargetOf(const std::string& path);

// Whether a file could be created at `path` now: its folder exists and this
// process may write into it. 0, or the errno that says why not.
int CreatableError(const std::string& path);

// Why a file could never be made at `path` because a name in it is too
// long: the whole path longer than PATH_MAX allows, or one of its names
// longer than the folder that holds it allows (pathconf's _PC_NAME_MAX;
// NAME_MAX where the folder does not exist yet). `addedToLastName`
// characters are counted on top of the last name, for a file made beside
// it under a longer name. Empty when every name fits.
std::string OverLongNameProblem(const std::string& path, std::size_t addedToLastName = 0);

}  // namespace netmeridian
