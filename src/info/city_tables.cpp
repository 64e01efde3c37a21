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

constexpr int kCityColumns[] = {1, 25, 49};
constexpr int kStateColumns[] = {14, 41, 68};

}  // namespace

std::string CityTableRow(const CityPair& first, const CityPair& second) {
  std::string line;
  PlaceAt(line, kCityColumns[0], first.city);
  PlaceAt(line, kStateColumns[0], first.state);
  PlaceAt(line, kCityColumns[1], second.city);
  PlaceAt(line, kStateColumns[1], second.state);
  // The two-pair row runs on in blanks up to the column before the third
  // city's place.
  line.resize(static_cast<std::size_t>(kCityColumns[2] - 1), ' ');
  return line;
}

std::string CityTableRow(const CityPair& first, const CityPair& second, const CityPair& third) {
  std::string line;
  PlaceAt(line, kCityColumns[0], first.city);
  PlaceAt(line, kStateColumns[0], first.state);
  PlaceAt(line, kCityColumns[1], second.city);
  PlaceAt(line, kStateColumns[1], second.state);
  PlaceAt(line, kCityColumns[2], third.city);
  PlaceAt(line, kStateColumns[2], third.state);
  return line;
}

std::string OutdialTableRow(std::string_view first, std::string_view second) {
  std::string line;
  PlaceAt(line, 1, first);
  PlaceAt(line, 44, second);
  return line;
}

}  // namespace netmeridian
