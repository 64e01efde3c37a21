#pragma once

#include <functional>
#include <optional>

#include "shell/program_exit.h"

namespace netmeridian::test_support {

// How `action` ended the program, or nothing when it returned.
inline std::optional<ProgramExit> EndOf(const std::function<void()>& action) {
  try {
    action();
  } catch (ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

}  // namespace netmeridian::test_support
