/*
 * Filters key strings into a table and matches them against the front of the waiting input. The
 * constructor sorts by falling length, and Find depends on that order to prefer longer strings.
 * ApplicationKeypadKeys builds a list in the form the constructor takes.
 */
#include "vt/key_strings.h"

#include <algorithm>

#include "shell/console.h"

namespace netmeridian {

KeyStringTable::KeyStringTable(const std::vector<KeyString>& keys) {
  for (const KeyString& key : keys) {
    if (key.bytes.empty() || key.key.empty()) continue;
    const auto first = static_cast<unsigned char>(key.bytes[0]);
    // A lone ESC is left out, since it would match the front of other escape sequences and cut
    // them apart.
    const bool escape = first == 27 && key.bytes.size() > 1;
    const bool backspace = key.bytes.size() == 1 && (first == 8 || first == 127);
    if (escape || backspace) {
      keys_.push_back(key);
      firstBytes_.set(first);
    }
  }
  // Longest first, so that the first full match is the longest.
  std::stable_sort(keys_.begin(), keys_.end(), [](const KeyString& a, const KeyString& b) {
    return a.bytes.size() > b.bytes.size();
  });
}

KeyStringTable::Match KeyStringTable::Find(std::string_view bytes, bool final) const {
  Match match;
  if (bytes.empty() || !firstBytes_.test(static_cast<unsigned char>(bytes[0]))) return match;
  for (const KeyString& key : keys_) {
    if (bytes.starts_with(key.bytes)) {
      // A longer string met earlier may still be completed, so this match waits. With ESC O and
      // ESC O p in the table, the input ESC O is incomplete, but with `final` it is the shorter
      // key.
      if (match.status != Match::Status::kIncomplete) {
        return Match{Match::Status::kDone, key.bytes.size(), key.key};
      }
      return match;
    }
    if (!final && key.bytes.size() > bytes.size() &&
        std::string_view(key.bytes).starts_with(bytes)) {
      match.status = Match::Status::kIncomplete;
    }
  }
  return match;
}

std::vector<KeyString> ApplicationKeypadKeys() {
  std::vector<KeyString> keys;
  for (char digit = '0'; digit <= '9'; ++digit) {
    // Final bytes rise with the digits: 7 gives 'p' + 7, so ESC O w.
    keys.push_back(
        {std::string("\x1bO") + static_cast<char>('p' + (digit - '0')), std::string(1, digit)});
  }
  const std::pair<char, char> others[] = {{'n', '.'}, {'j', '*'}, {'k', '+'}, {'l', ','},
                                          {'m', '-'}, {'o', '/'}, {'X', '='}};
  for (const auto& [final, character] : others) {
    keys.push_back({std::string("\x1bO") + final, std::string(1, character)});
  }
  keys.push_back({"\x1bOM", keys::Ordinary(keys::kEnter)});
  return keys;
}

}  // namespace netmeridian
