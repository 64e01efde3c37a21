/*
 * Works out, without creating anything, where a printer path leads and whether a file could be
 * made there. Splitting a path is plain text work; following links, reading name limits and
 * checking rights ask the file system at the moment of the call. Nothing is kept between calls, so
 * an answer can be outdated by the time a file is opened.
 */
#include "printer/printer_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <algorithm>
#include <cerrno>
#include <string>

namespace netmeridian {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/x" the cut below would give an empty string instead of the root folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LinkTargetOf(const std::string& path) {
  std::string current = path;
  // As many links as the system itself follows in one path.
  for (int links = 0; links < 40; ++links) {
    struct stat status {};
    // A name that is no link, or that cannot be examined, ends the walk, so a target that does not
    // exist yet is returned as the result.
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    // readlink cuts a long target without an error, so one that fills the buffer may be
    // incomplete; the walk then stays at the link.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    // "/a/l" pointing to "../b" becomes "/a/../b"; the ".." is left for the system to resolve.
    current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
  }
  return current;
}

namespace {

// The longest name the folder `folder` may hold.
std::size_t NameLimitIn(const std::string& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 both for a failure and for no fixed limit; either falls back to NAME_MAX.
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

}  // namespace

std::string OverLongNameProblem(const std::string& path, std::size_t addedToLastName) {
  const std::string added = addedToLastName == 0
                                ? std::string()
                                : " and the " + std::to_string(addedToLastName) +
                                      " characters its temporary file adds";
  // PATH_MAX counts the terminating null byte, so a length equal to it is already too long.
  if (path.size() + addedToLastName >= PATH_MAX) {
    return "the path (" + std::to_string(path.size()) + " characters)" + added +
           (added.empty() ? " is" : " are") + " longer than the " + std::to_string(PATH_MAX - 1) +
           " characters a path may have";
  }
  constexpr std::size_t kQuoted = 24;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t slash = path.find('/', start);
    const bool last = slash == std::string::npos;
    const std::size_t length = (last ? path.size() : slash) - start;
    // "/a/b" is walked with start at 0 (an empty name, which fits), 1 (folder "/") and 3 (folder
    // "/a").
    const std::string folder = start == 0   ? "."
                               : start == 1 ? "/"
                                            : path.substr(0, start - 1);
    const std::size_t limit = NameLimitIn(folder);
    if (length + (last ? addedToLastName : 0) > limit) {
      std::string name = path.substr(start, std::min(length, kQuoted));
      if (length > kQuoted) name += "...";
      return "the name \"" + name + "\" (" + std::to_string(length) + " characters)" +
             (last ? added : std::string()) + (last && !added.empty() ? " are" : " is") +
             " longer than the " + std::to_string(limit) + " characters a name may have in " +
             folder;
    }
    start += length + 1;
  }
  return "";
}

int CreatableError(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat status {};
  // stat follows links, so a link to a folder passes as one.
  if (::stat(folder.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  // The effective user's rights, as open would apply them.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

}  // namespace netmeridian
