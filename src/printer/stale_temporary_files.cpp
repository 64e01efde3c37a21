/*
 * Clears away what earlier runs left on disk, in two sweeps of the same shape: read a folder, pass
 * over names of the wrong form, then examine each match through the open folder's descriptor and
 * unlink it only if every test holds. Temporary PDFs are judged by lock and content, kept
 * printouts by age. Nothing is reported: an entry that cannot be examined stays where it is.
 * TemporaryTemplateFor builds the names that the first sweep later recognises.
 */
#include "printer/stale_temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "printer/printer_destination.h"
#include "shell/file_descriptor.h"

namespace netmeridian {

namespace {

constexpr std::size_t kPdfSuffixLength = 4;  // ".pdf"
constexpr std::size_t kRandomLength = 6;     // mkostemp's XXXXXX
// Ties the header's figure to the lengths used here: two dots and six random characters make 8.
static_assert(kTemporaryNameExtra == 1 + 1 + kRandomLength);

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// Removes `name` in the folder open as `folder` if it is a stale temporary
// file of ours (see RemoveStaleTemporaryFiles).
void RemoveIfStale(int folder, const char* name) {
  struct stat before {};
  if (::fstatat(folder, name, &before, AT_SYMLINK_NOFOLLOW) != 0) return;
  // The mask 07777 takes in the setuid, setgid and sticky bits, so the mode must be exactly 0600;
  // 0644 or 04600 is left alone.
  if (!S_ISREG(before.st_mode) || before.st_uid != ::geteuid() ||
      (before.st_mode & 07777) != 0600) {
    return;
  }
  // The name may have changed hands since fstatat: O_NOFOLLOW refuses a symbolic link, and
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer.
  const FileDescriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsOpen()) return;
  // A writer holds its lock; a lock we get means nobody does.
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) == 0) {
    char start[5] = {};
    // Zero bytes means an empty file, which counts as ours; one to four bytes, or a failed read
    // (-1), does not, and the file stays.
    const ssize_t got = ::pread(file.Get(), start, sizeof start, 0);
    const bool ours = got == 0 || (got == 5 && std::string_view(start, 5) == "%PDF-");
    struct stat held {};
    // unlinkat goes by name, not by descriptor, so inode and device are compared: a writer may
    // have renamed its file, and another may have taken the name, before the lock was won.
    struct stat now {};
    // Still the very file that was looked at, under that name.
    const bool same = ::fstat(file.Get(), &held) == 0 &&
                      ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      held.st_ino == now.st_ino && held.st_dev == now.st_dev;
    if (ours && same) ::unlinkat(folder, name, 0);
  }
}

bool AlphanumericTail(std::string_view name, std::size_t length) {
  // Without this test the subtraction below would wrap around for a short name.
  if (name.size() < length) return false;
  for (const char character : name.substr(name.size() - length)) {
    if (std::isalnum(static_cast<unsigned char>(character)) == 0) return false;
  }
  return true;
}

bool OldEnough(const struct stat& status, std::time_t now) {
  // The lifetime is 168 hours, or 604800 seconds; a file of exactly that age is old enough, and
  // one dated in the future is not.
  const auto lifetime = std::chrono::duration_cast<std::chrono::seconds>(kKeptPrintoutLifetime);
  return now - status.st_mtime >= lifetime.count();
}

// Removes the kept printout's folder `name` in `root` when it and all it
// holds are ours and old (see RemoveStaleKeptPrintouts).
void RemoveIfStaleKeptPrintout(int root, const char* name, std::time_t now) {
  struct stat folderStatus {};
  if (::fstatat(root, name, &folderStatus, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(folderStatus.st_mode) || folderStatus.st_uid != ::geteuid() ||
      (folderStatus.st_mode & 07777) != 0700) {
    return;
  }
  const int folder = ::openat(root, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  // On success the stream owns `folder` and closes it, yet the number stays usable for fstatat and
  // unlinkat while `directory` lives; only after a failure is it closed by hand.
  const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(folder));
  if (!directory) {
    ::close(folder);
    return;
  }
  // Names are gathered first and deleted after the whole folder has passed, so one recent or
  // foreign entry keeps everything.
  std::vector<std::string> files;
  bool removable = true;
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    struct stat status {};
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 07777) != 0600 || !OldEnough(status, now)) {
      removable = false;
      break;
    }
    files.emplace_back(entryName);
  }
  // An empty folder has no file to date it, so its own time decides; otherwise a folder that
  // another run has just made, before writing its printout, would vanish.
  if (!removable || (files.empty() && !OldEnough(folderStatus, now))) return;
  for (const std::string& file : files) ::unlinkat(folder, file.c_str(), 0);
  ::unlinkat(root, name, AT_REMOVEDIR);
}

}  // namespace

bool IsKeptPrintoutFolderName(std::string_view name) {
  return name.size() == kKeptPrintoutPrefix.size() + kRandomLength &&
         name.starts_with(kKeptPrintoutPrefix) && AlphanumericTail(name, kRandomLength);
}

void RemoveStaleKeptPrintouts(const std::string& temporaryRoot) {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(temporaryRoot.c_str()));
  if (!directory) return;
  const int descriptor = ::dirfd(directory.get());
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(directory.get())) {
    if (IsKeptPrintoutFolderName(entry->d_name)) {
      RemoveIfStaleKeptPrintout(descriptor, entry->d_name, now);
    }
  }
}

// "out/bill.pdf" gives "out/.bill.pdf.XXXXXX", and "bill.pdf" gives ".bill.pdf.XXXXXX".
std::string TemporaryTemplateFor(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::string(kRandomLength, 'X');
}

bool IsPdfTemporaryName(std::string_view name) {
  // The shortest name accepted has 13 characters, as in ".a.pdf.XXXXXX"; this also keeps the
  // substr arithmetic below from wrapping.
  if (name.size() < 1 + kPdfSuffixLength + 1 + kRandomLength + 1) return false;
  if (name.front() != '.') return false;
  const std::string_view random = name.substr(name.size() - kRandomLength);
  for (const char character : random) {
    if (std::isalnum(static_cast<unsigned char>(character)) == 0) return false;
  }
  // For ".bill.pdf.a1B2c3", 16 characters long, this takes 9 from index 1: "bill.pdf.".
  const std::string_view rest = name.substr(1, name.size() - 1 - kRandomLength);
  // rest is "<name>.pdf." with a name of at least one character.
  return rest.size() > kPdfSuffixLength + 1 && rest.back() == '.' &&
         HasPdfSuffix(rest.substr(0, rest.size() - 1));
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
  if (!directory) return;
  const int descriptor = ::dirfd(directory.get());
  while (const dirent* entry = ::readdir(directory.get())) {
    if (IsPdfTemporaryName(entry->d_name)) RemoveIfStale(descriptor, entry->d_name);
  }
}

}  // namespace netmeridian
