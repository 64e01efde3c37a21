#pragma once

#include <string>
#include <string_view>

namespace netmeridian {

// A city and its two-letter state code, as the city tables show them.
struct CityPair {
  std::string_view city;
  std::string_view state;
};

// One row of a three-column city table: the cities start in columns 1, 25
// and 49, their states stand in columns 14, 41 and 68. Blanks fill the gaps
// and the line ends just after the last state shown (69 characters for
// three pairs, 48 for two: a short row keeps its trailing blanks up to
// where the third city would begin).
std::string CityTableRow(const CityPair& first, const CityPair& second);
std::string CityTableRow(const CityPair& first, const CityPair& second, const CityPair& third);

// One row of the two-column outdial city table: entries from columns 1 and 44.
std::string OutdialTableRow(std::string_view first, std::string_view second);

}  // namespace netmeridian
