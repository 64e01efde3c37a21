#pragma once

#include <cstddef>
#include <string_view>

namespace netmeridian {

// One UTF-8 character read from the front of a byte run.
struct Utf8Read {
  enum class Status {
    kIncomplete,  // a valid start, more bytes needed
    kValid,       // `length` bytes form `codePoint`
    kInvalid,     // drop `length` bytes; the byte after them starts afresh
  };
  Status status = Status::kIncomplete;
  std::size_t length = 0;
  char32_t codePoint = 0;
};

// `bytes` starts with a byte of 128 or more. Overlong forms, surrogates and
// code points past U+10FFFF are invalid. An invalid run never takes the byte
// that broke it, so an ordinary key typed after a truncated character stays.
Utf8Read ReadUtf8Character(std::string_view bytes);

}  // namespace netmeridian
