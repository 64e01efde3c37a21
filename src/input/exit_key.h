#pragma once

namespace netmeridian {

// The exitKey values: which key ended the edit of a field.
enum ExitKey : int {
  kEndedByUp = 1,
  kEndedByPageUp = 2,
  kEndedByDown = 3,
  kEndedByPageDown = 4,
  kEndedByEnter = 5,
  kEndedByTab = 6,
  kEndedByEscape = 7,
};

}  // namespace netmeridian
