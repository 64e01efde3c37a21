#include "support/crafted_terminfo.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace netmeridian::test_support {

namespace {

std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  ::pclose(pipe);
  return output;
}

}  // namespace

CraftedTerminfo::CraftedTerminfo(const std::string& base, const std::string& name,
                                 const std::map<std::string, std::string>& replaced) {
  // One capability a line (-1), extended ones too (-x): each line is
  // "\tname=value," or "\tname#number," or "\tflag,".
  const std::string source = CommandOutput("infocmp -x -1 " + base + " 2>/dev/null");
  std::istringstream lines(source);
  std::string crafted;
  std::set<std::string> seen;
  bool named = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (!named) {
      crafted += name + "|crafted from " + base + ",\n";
      named = true;
      continue;
    }
    const std::size_t start = line.find_first_not_of('\t');
    const std::size_t end = line.find_first_of("=#,", start);
    const std::string capability = line.substr(start, end - start);
    if (const auto found = replaced.find(capability); found != replaced.end()) {
      crafted += "\t" + capability + "=" + found->second + ",\n";
      seen.insert(capability);
    } else {
      crafted += line + "\n";
    }
  }
  if (!named) {
    problem_ = "infocmp knows no entry " + base;
    return;
  }
  for (const auto& [capability, value] : replaced) {
    if (!seen.contains(capability)) crafted += "\t" + capability + "=" + value + ",\n";
  }
  const std::string file = folder_.Write("crafted.src", crafted);
  const std::string command =
      "tic -x -o " + Folder() + " " + file + " >" + (folder_.Path() / "tic.log").string() + " 2>&1";
  if (std::system(command.c_str()) != 0) {
    problem_ = "tic failed: " + ReadFileBytes(folder_.Path() / "tic.log");
  }
}

}  // namespace netmeridian::test_support
