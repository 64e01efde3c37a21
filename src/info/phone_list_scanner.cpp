#include "info/phone_list_scanner.h"

#include <algorithm>
#include <cstring>

namespace netmeridian {

PhoneListScanner::PhoneListScanner(std::string_view code) : code_(code) {}

void PhoneListScanner::StartLine() {
  state_ = State::kPrefix;
  prefix_.clear();
  lineLength_ = 0;
  lineStarted_ = false;
}

void PhoneListScanner::EndLine(PhoneListSink& sink) {
  if (state_ == State::kShowing) {
    sink.LineEnd(false);
  } else if (state_ == State::kPrefix && prefix_ == code_) {
    // A line shorter than three characters: it matches a code that is the
    // whole line, and shows no text.
    sink.LineEnd(prefix_.empty());
  }
  StartLine();
}

void PhoneListScanner::Feed(std::string_view bytes, PhoneListSink& sink) {
  const char* position = bytes.data();
  const char* const end = position + bytes.size();
  while (position < end) {
    switch (state_) {
      case State::kPrefix: {
        const char byte = *position++;
        if (byte == '\n') {
          EndLine(sink);
          break;
        }
        lineStarted_ = true;
        if (byte == '\r') break;
        prefix_.push_back(byte);
        ++lineLength_;
        if (prefix_.size() == kCodeColumns) {
          state_ = prefix_ == code_ ? State::kShowing : State::kSkipping;
        }
        break;
      }
      case State::kSkipping: {
        // Nearly every line of a large list ends up here, so the line end is
        // found with memchr rather than byte by byte.
        const void* newline = std::memchr(position, '\n', static_cast<std::size_t>(end - position));
        if (newline == nullptr) {
          position = end;
        } else {
          position = static_cast<const char*>(newline) + 1;
          StartLine();
        }
        break;
      }
      case State::kShowing: {
        const char* stop =
            std::find_if(position, end, [](char byte) { return byte == '\n' || byte == '\r'; });
        const auto length = static_cast<std::size_t>(stop - position);
        // Columns 4 and 5 separate the code from the text and are never shown.
        const std::size_t hidden =
            lineLength_ < kTextColumn ? std::min(kTextColumn - lineLength_, length) : 0;
        lineLength_ += length;
        if (length > hidden) sink.DisplayText(std::string_view(position + hidden, length - hidden));
        position = stop;
        if (position < end) {
          if (*position++ == '\n') EndLine(sink);
        }
        break;
      }
    }
  }
}

void PhoneListScanner::Finish(PhoneListSink& sink) {
  if (lineStarted_) EndLine(sink);
  StartLine();
}

}  // namespace netmeridian
