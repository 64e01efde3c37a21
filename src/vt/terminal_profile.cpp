/*
 * Compares whole names, case included; plain "ansi" is not accepted here.
 */
#include "vt/terminal_profile.h"

namespace netmeridian {

bool IsBuiltInAnsiBbsType(std::string_view name) {
  return name == "ansi-bbs" || name == "syncterm" || name == "pc3";
}

}  // namespace netmeridian
