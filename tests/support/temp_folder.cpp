/*
 * Gives tests a private folder on disk and plain byte access to files. The constructor creates the
 * folder, Write fills it and the destructor removes it; the two free functions work on any path.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace netmeridian::test_support {

TempFolder::TempFolder() {
  // mkdtemp replaces the six X's in place, so it needs this writable string, which afterwards
  // holds the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "netmeridian_test_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check after it also catches a late write error.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<std::filesystem::path> FilesOfSubfolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::directory_entry& subfolder :
       std::filesystem::directory_iterator(folder)) {
    // Files lying directly in the folder are skipped: with a/x and y in it, only a/x is returned.
    // The order is whatever the directory iteration gives.
    if (!subfolder.is_directory()) continue;
    for (const std::filesystem::directory_entry& file :
         std::filesystem::directory_iterator(subfolder.path())) {
      files.push_back(file.path());
    }
  }
  return files;
}

}  // namespace netmeridian::test_support
