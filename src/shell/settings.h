#pragma once

#include <array>
#include <string_view>

namespace netmeridian::settings {

// Fixed texts supplied with the program. All telephone numbers are in the
// 555-01xx range that is reserved for fiction.

// Toll-free voice number on the banner and the customer service screen,
// 12 characters so that it fills the banner box exactly.
inline constexpr std::string_view customerServiceNumber = "800-555-0142";
inline constexpr std::string_view customerServiceLocalNumber = "505-555-0186";
inline constexpr std::string_view bannerNoticeLine =
    "Copyright (C) 1991 Netmeridian Communications Inc.  All rights reserved.";

struct ConnectedBoard {
  std::string_view name;         // at most 26 characters
  std::string_view description;  // at most 44 characters
};

inline constexpr std::array<ConnectedBoard, 12> connectedBoards{{
    {"The Lighthouse BBS", "Programming conferences and shareware files"},
    {"Mesa Verde Exchange", "Southwest news, weather and local forums"},
    {"Pixel Palace", "Graphics, GIF archives and art conferences"},
    {"The Ham Shack", "Amateur radio, packet and antenna projects"},
    {"Chess Clubhouse", "Correspondence chess and ladder tournaments"},
    {"Starlight Astronomy", "Sky charts, observing logs and space news"},
    {"Desktop Publishers Guild", "Fonts, layouts and typesetting help"},
    {"Railroad Roundhouse", "Model railroading and rail history"},
    {"Genealogy Gateway", "Family history research and GEDCOM files"},
    {"Orrery Information Net", "Netmeridian's own news and member services"},
    {"The Writers Block", "Fiction workshops and poetry exchanges"},
    {"Small Business Forum", "Accounting, taxes and office software"},
}};

// The outside data network's access-number look-up service, shown verbatim
// on the Regular account screen. These are the service's public guest
// values, printed for every applicant; nothing else reads them.
inline constexpr std::string_view lookupDialNumber = "1-800-555-0163";
inline constexpr std::string_view lookupHostName = "PHONES";
inline constexpr std::string_view lookupUserId = "GUEST";
inline constexpr std::string_view lookupPassword = "ACCESS";
inline constexpr std::string_view lookupVoiceNumber = "1-800-555-0177";

struct MailingAddress {
  std::string_view boxNumber;
  std::string_view city;
  std::string_view stateCode;  // two letters, the state of homeStateName
  std::string_view zipPlus4;
};

inline constexpr MailingAddress companyMailingAddress{"5550", "Albuquerque", "NM", "87199-5550"};
inline constexpr std::string_view homeStateName = "New Mexico";

}  // namespace netmeridian::settings
