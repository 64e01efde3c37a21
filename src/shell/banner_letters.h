#pragma once

#include <array>
#include <string>
#include <string_view>

namespace netmeridian {

// The product name in large letters, five rows high, built of full blocks
// with vertical strokes two blocks wide. The first block holds "NETMERI",
// the second "DIAN"; rows are code page 437 text without trailing blanks.
using LetterBlock = std::array<std::string, 5>;

LetterBlock BannerFirstBlock();
LetterBlock BannerSecondBlock();

// Lays the letters of `word` side by side, one blank column between them.
// Letters are drawn with '#' in the table and turned into full blocks here.
LetterBlock SpellInBlocks(std::string_view word);

}  // namespace netmeridian
