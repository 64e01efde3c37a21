#pragma once

#include "shell/console.h"

namespace netmeridian {

// The code page 437 codes of the double-line boxes and the banner letters.
namespace glyphs {
inline constexpr char kTopLeft = static_cast<char>(201);
inline constexpr char kTopRight = static_cast<char>(187);
inline constexpr char kBottomLeft = static_cast<char>(200);
inline constexpr char kBottomRight = static_cast<char>(188);
inline constexpr char kHorizontal = static_cast<char>(205);
inline constexpr char kVertical = static_cast<char>(186);
inline constexpr char kFullBlock = static_cast<char>(219);
}  // namespace glyphs

// 17 lines from the cursor's row (rows 1 to 17 after ClearScreen).
void DrawBanner(Console& console);
// 15 lines from the cursor's row; row 13 holds "Enter your selection".
void DrawMenuFrame(Console& console);
// Moves to row 2 itself and draws the applicant form's box on rows 2 to 17.
void DrawFormFrame(Console& console);

}  // namespace netmeridian
