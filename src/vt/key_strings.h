#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vt/terminal_capabilities.h"

namespace netmeridian {

// The key strings a terminal's entry names (and the keypad's, while it is
// switched to transmit mode), matched before the built-in sequences.
class KeyStringTable {
 public:
  KeyStringTable() = default;
  // Only strings that start with ESC are kept, and a one-byte Backspace
  // (8 or 127): any other control byte is already a key of its own (an
  // entry whose Down key is a line feed would take Enter's place).
  explicit KeyStringTable(const std::vector<KeyString>& keys);

  bool Empty() const { return keys_.empty(); }

  struct Match {
    enum class Status {
      kNone,        // no key string starts `bytes`
      kIncomplete,  // `bytes` is the start of a key string: wait for more
      kDone,        // the first `length` bytes are the key `key`
    };
    Status status = Status::kNone;
    std::size_t length = 0;
    std::string key;
  };
  // The longest key string at the front of `bytes`. With `final` no more
  // bytes will come, so a key string that `bytes` only begins is no match.
  Match Find(std::string_view bytes, bool final) const;

 private:
  std::vector<KeyString> keys_;
  // The bytes that some key string starts with: any other byte is no key
  // string's start, without a look at each (a paste is mostly such bytes).
  std::bitset<256> firstBytes_;
};

// What the numeric keypad sends in application mode (ESC O p is 0, ESC O M
// Enter, ...): the keys it is labelled with, so that digits typed on the
// keypad still type digits once the program has switched it to transmit.
std::vector<KeyString> ApplicationKeypadKeys();

}  // namespace netmeridian
