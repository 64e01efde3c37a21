#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_folder.h"

namespace netmeridian::test_support {

// Compiles terminfo entries given in tic's source form into a database in
// `folder`, as tic does for a user's own entries; returns the database's
// path (for TERMINFO), empty when tic fails.
std::string CompileTerminfo(const std::filesystem::path& folder, const std::string& source);

// A database of one entry in a folder of its own: `base`'s entry under the
// name `name`, with the capabilities in `replaced` given the values there
// (in tic's source form, "\\E[%p1%dH"). Point TERMINFO at Folder() and
// TERM at the name to use it.
class CraftedTerminfo {
 public:
  CraftedTerminfo(const std::string& base, const std::string& name,
                  const std::map<std::string, std::string>& replaced);

  // Empty when tic failed; else why.
  const std::string& Problem() const { return problem_; }
  const std::string& Folder() const { return database_; }

 private:
  TempFolder folder_;
  std::string database_;
  std::string problem_;
};

}  // namespace netmeridian::test_support
