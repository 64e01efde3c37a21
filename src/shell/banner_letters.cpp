/*
 * Builds large lettering from a table of five-row letter patterns. SpellInBlocks appends one
 * letter after another to five growing rows, turns the pattern's marks into block characters and
 * trims the row ends; the two banner functions call it with fixed words.
 */
#include "shell/banner_letters.h"

#include <map>

#include "shell/screen_furniture.h"

namespace netmeridian {

namespace {

using Glyph = std::array<std::string_view, 5>;

// Built on the first call and shared afterwards. The rows of one letter must be equally wide, or
// the letters after it would no longer line up.
const std::map<char, Glyph>& Glyphs() {
  static const std::map<char, Glyph> glyphs{
      {'N', {"##  ##", "### ##", "######", "## ###", "##  ##"}},
      {'E', {"######", "##    ", "##### ", "##    ", "######"}},
      {'T', {"######", "  ##  ", "  ##  ", "  ##  ", "  ##  "}},
      {'M', {"##    ##", "###  ###", "## ## ##", "##    ##", "##    ##"}},
      {'R', {"##### ", "##  ##", "##### ", "## ## ", "##  ##"}},
      {'I', {"##", "##", "##", "##", "##"}},
      {'D', {"##### ", "##  ##", "##  ##", "##  ##", "##### "}},
      {'A', {" #### ", "##  ##", "######", "##  ##", "##  ##"}},
  };
  return glyphs;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

LetterBlock SpellInBlocks(std::string_view word) {
  LetterBlock rows;
  for (std::size_t index = 0; index < word.size(); ++index) {
    // A character without a pattern makes at() throw std::out_of_range.
    const Glyph& glyph = Glyphs().at(word[index]);
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (index > 0) rows[row] += ' ';
      for (char dot : glyph[row]) rows[row] += dot == '#' ? glyphs::kFullBlock : ' ';
    }
  }
  for (std::string& row : rows) row = TrimRight(row);
  return rows;
}

LetterBlock BannerFirstBlock() { return SpellInBlocks("NETMERI"); }

LetterBlock BannerSecondBlock() { return SpellInBlocks("DIAN"); }

}  // namespace netmeridian
