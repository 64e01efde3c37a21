#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace netmeridian::test_support {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes `bytes` unchanged (binary) to `name` in the folder; returns its path.
  std::string Write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// The files one level down in `folder`: those of each of its folders (the
// printouts kept in a temporary folder, each in a private folder of its
// own).
std::vector<std::filesystem::path> FilesOfSubfolders(const std::filesystem::path& folder);

// The whole content of a file, as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace netmeridian::test_support
