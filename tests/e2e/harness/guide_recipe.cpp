/*
 * Fetches a command block from a guide, fits its paths to the test's folders and helps run it
 * through the shell. GuideRecipe calls the shared script and reads its output; WithPaths then
 * rewrites the text. Both report a mismatch as a test failure and still return, so the calling
 * test carries on.
 */
#include "e2e/harness/guide_recipe.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace netmeridian::e2e {

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool RunShell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string GuideRecipe(std::string_view guide, std::string_view start) {
  const std::filesystem::path source(NETMERIDIAN_SOURCE_DIR);
  const std::string command = "sh " + ShellQuoted((source / "tests/support/guide_recipe.sh").string()) +
                              " " + ShellQuoted((source / "doc" / guide).string()) + " " +
                              ShellQuoted(start);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string text;
  char buffer[4096];
  // Reads to the end before pclose, so the script can finish writing.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  if (status != 0 || text.empty()) {
    ADD_FAILURE() << "doc/" << guide << " has no block that starts with \"" << start << "\"";
    return {};
  }
  return text;
}

std::string WithPaths(std::string recipe,
                      const std::vector<std::pair<std::string, std::string>>& paths) {
  for (const auto& [path, here] : paths) {
    std::size_t at = recipe.find(path);
    if (at == std::string::npos) {
      ADD_FAILURE() << path << " is not in the recipe:\n" << recipe;
      continue;
    }
    // The search resumes behind the inserted text. With /etc/app replaced by /tmp/x/etc/app,
    // starting at the same place would find the path again inside its replacement, without end.
    for (; at != std::string::npos; at = recipe.find(path, at + here.size())) {
      recipe.replace(at, path.size(), here);
    }
  }
  return recipe;
}

void WriteExecutable(const std::filesystem::path& path, std::string_view script) {
  // The stream closes with this statement; Linux refuses to execute a file still open for writing.
  std::ofstream(path, std::ios::binary) << script;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
}

}  // namespace netmeridian::e2e
