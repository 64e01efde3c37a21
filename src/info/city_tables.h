#pragma once

#include <array>
#include <string>
#include <string_view>

namespace netmeridian {

// A city and its two-letter state code, as the city tables show them.
struct CityPair {
  std::string_view city;
  std::string_view state;
};

// One row of a three-column city table. A row of two pairs leaves the third
// empty.
using CityRow = std::array<CityPair, 3>;

// One row of the two-column outdial city table.
struct OutdialRow {
  std::string_view first;
  std::string_view second;
};

// The cities of the Leisure Time account on the service description.
inline constexpr std::array<CityRow, 5> serviceCities{{
    {{{"Milwaukee", "WI"}, {"San Jose", "CA"}, {"Washington", "DC"}}},
    {{{"Seattle", "WA"}, {"Fort Worth", "TX"}, {"Houston", "TX"}}},
    {{{"Atlanta", "GA"}, {"Miami", "FL"}, {"Los Angeles", "CA"}}},
    {{{"Albuquerque", "NM"}, {"Dallas", "TX"}, {"Chicago", "IL"}}},
    {{{"Miami", "FL"}, {"Tampa", "FL"}, {"Falls Church", "VA"}}},
}};

// The same cities as the signup's eligibility screen shows them: not quite
// the service table ("Greater Washington", and no Falls Church).
inline constexpr std::array<CityRow, 5> eligibilityCities{{
    {{{"Milwaukee", "WI"}, {"San Jose", "CA"}, {"Greater Washington", "DC"}}},
    {{{"Seattle", "WA"}, {"Fort Worth", "TX"}, {"Houston", "TX"}}},
    {{{"Atlanta", "GA"}, {"Miami", "FL"}, {"Los Angeles", "CA"}}},
    {{{"Albuquerque", "NM"}, {"Dallas", "TX"}, {"Chicago", "IL"}}},
    {{{"Miami", "FL"}, {"Tampa", "FL"}, {}}},
}};

// The cities with outdial capability, a list of its own.
inline constexpr std::array<OutdialRow, 7> outdialCities{{
    {"Albuquerque, New Mexico", "Los Angeles, California"},
    {"San Jose, California", "Seattle, Washington"},
    {"Chicago, Illinois", "Milwaukee, Wisconsin"},
    {"Atlanta, Georgia", "Tampa, Florida"},
    {"Miami, Florida", "Dallas, Texas"},
    {"Fort Worth, Texas", "Houston, Texas"},
    {"Northern VA, Southern MD, Washington, DC", "Boston, Massachusetts"},
}};

// The line of a city table row: the cities start in columns 1, 25 and 49,
// their states stand in columns 14, 41 and 68. Blanks fill the gaps and the
// line ends just after the last state shown (69 characters for three pairs,
// 48 for two: a short row keeps its trailing blanks up to where the third
// city would begin).
std::string CityTableLine(const CityRow& row);

// The line of an outdial table row: entries from columns 1 and 44.
std::string OutdialTableLine(const OutdialRow& row);

}  // namespace netmeridian
