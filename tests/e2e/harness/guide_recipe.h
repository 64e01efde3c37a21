#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The recipes of the guides (doc/*.md) as a reader copies them, for tests
// that run them as written. tests/support/guide_recipe.sh finds them, the
// same for these tests as for the shell and browser tests.
namespace netmeridian::e2e {

// The fenced block of doc/`guide` whose text starts with `start`; empty, with
// a test failure, when the guide has none.
std::string GuideRecipe(std::string_view guide, std::string_view start);

// `recipe` with each path of this machine's install (first) replaced by
// the test's own (second), every place it occurs; a path that the recipe
// does not hold is a test failure, so that a guide that moves one breaks
// the test that stands in for it.
std::string WithPaths(std::string recipe,
                      const std::vector<std::pair<std::string, std::string>>& paths);

// `text` as one word of a shell command line, in single quotes.
std::string ShellQuoted(std::string_view text);

// Runs a shell command of a test's set-up; true when it succeeded.
bool RunShell(const std::string& command);

// Writes `script` as an executable file, runnable by every user.
void WriteExecutable(const std::filesystem::path& path, std::string_view script);

}  // namespace netmeridian::e2e
