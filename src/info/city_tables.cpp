#include "info/city_tables.h"

namespace netmeridian {
namespace {

// Writes `text` into `line` from the 1-based `column`, widening the line
// with blanks as needed.
void PlaceAt(std::string& line, int column, std::string_view text) {
  const auto start = static_cast<std::size_t>(column - 1);
  if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
  line.replace(start, text.size(), text);
}

constexpr std::array<int, 3> kCityColumns = {1, 25, 49};
constexpr std::array<int, 3> kStateColumns = {14, 41, 68};

}  // namespace

std::string CityTableLine(const CityRow& row) {
  std::string line;
  for (std::size_t index = 0; index < row.size(); ++index) {
    if (row[index].city.empty()) {
      // A short row runs on in blanks up to the column before the missing
      // city's place.
      line.resize(static_cast<std::size_t>(kCityColumns[index] - 1), ' ');
      break;
    }
    PlaceAt(line, kCityColumns[index], row[index].city);
    PlaceAt(line, kStateColumns[index], row[index].state);
  }
  return line;
}

std::string OutdialTableLine(const OutdialRow& row) {
  std::string line;
  PlaceAt(line, 1, row.first);
  PlaceAt(line, 44, row.second);
  return line;
}

}  // namespace netmeridian
