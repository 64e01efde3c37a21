#pragma once

#include <map>
#include <string>

#include "support/temp_folder.h"

namespace netmeridian::test_support {

// A terminfo database of one entry, compiled with tic in a folder of its
// own: `base`'s entry under the name `name`, with the capabilities in
// `replaced` given the values there (in tic's source form, "\\E[%p1%dH").
// Point TERMINFO at Folder() and TERM at the name to use it.
class CraftedTerminfo {
 public:
  CraftedTerminfo(const std::string& base, const std::string& name,
                  const std::map<std::string, std::string>& replaced);

  // Empty when infocmp or tic failed; else why.
  const std::string& Problem() const { return problem_; }
  std::string Folder() const { return (folder_.Path() / "terminfo").string(); }

 private:
  TempFolder folder_;
  std::string problem_;
};

}  // namespace netmeridian::test_support
