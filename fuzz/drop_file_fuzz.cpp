// A drop file is written by another program and may be anything. Parsing
// never crashes; what it accepts has a node and a time left of 0 or more,
// what it refuses names a reason and a line of the file (or 0). LF and
// CR LF line ends read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "door/drop_file.h"

namespace {

using netmeridian::DoorSettings;
using netmeridian::DropFileError;

void Check(bool condition) {
  if (!condition) std::abort();
}

const char* const kNames[] = {"DOOR32.SYS", "door.sys", "DORINFO3.DEF", "chain.txt", "OTHER.TXT"};

std::string WithCarriageReturns(const std::string& content) {
  std::string out;
  for (const char byte : content) {
    if (byte == '\n') out.push_back('\r');
    out.push_back(byte);
  }
  return out;
}

bool Same(const DoorSettings& left, const DoorSettings& right) {
  return left.kind == right.kind && left.connection == right.connection &&
         left.socketHandle == right.socketHandle && left.node == right.node &&
         left.timeLeft == right.timeLeft && left.ansi == right.ansi &&
         left.callerName == right.callerName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char* name = kNames[data[0] % (sizeof(kNames) / sizeof(kNames[0]))];
  const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto parsed = netmeridian::ParseDropFile(name, content);
  if (const auto* settings = std::get_if<DoorSettings>(&parsed)) {
    Check(settings->node >= 0);
    // A time left is a count of seconds the clock can hold, or no limit.
    Check(!settings->timeLeft ||
          (settings->timeLeft->count() >= 0 && *settings->timeLeft <= netmeridian::kLongestTimeLeft));
  } else {
    const DropFileError& error = std::get<DropFileError>(parsed);
    Check(error.line >= 0 && !error.reason.empty());
  }
  // Line ends: only for content without carriage returns of its own.
  if (content.find('\r') == std::string::npos) {
    const auto crlf = netmeridian::ParseDropFile(name, WithCarriageReturns(content));
    Check(parsed.index() == crlf.index());
    if (const auto* settings = std::get_if<DoorSettings>(&parsed)) {
      Check(Same(*settings, std::get<DoorSettings>(crlf)));
    } else {
      Check(std::get<DropFileError>(parsed).line == std::get<DropFileError>(crlf).line);
    }
  }
  return 0;
}
