/*
 * Writes a terminfo entry that overrides chosen capabilities of a base entry and has tic compile
 * it into a private database. An empty path from the compile step is the failure signal that the
 * constructor turns into a problem text.
 */
#include "support/crafted_terminfo.h"

#include <cstdlib>
#include <fstream>

namespace netmeridian::test_support {

std::string CompileTerminfo(const std::filesystem::path& folder, const std::string& source) {
  const std::filesystem::path file = folder / "entries.src";
  // The temporary stream closes at the end of this statement, so the source is on disk before tic
  // reads it.
  std::ofstream(file) << source;
  const std::filesystem::path database = folder / "terminfo";
  const std::string command =
      "tic -x -o '" + database.string() + "' '" + file.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "";
  return database.string();
}

CraftedTerminfo::CraftedTerminfo(const std::string& base, const std::string& name,
                                 const std::map<std::string, std::string>& replaced) {
  // What an entry gives before its use= wins over what the entry it uses
  // gives.
  std::string source = name + "|" + base + " with crafted capabilities,\n";
  for (const auto& [capability, value] : replaced) source += "\t" + capability + "=" + value + ",\n";
  source += "\tuse=" + base + ",\n";
  database_ = CompileTerminfo(folder_.Path(), source);
  if (database_.empty()) problem_ = "tic could not compile " + source;
}

}  // namespace netmeridian::test_support
