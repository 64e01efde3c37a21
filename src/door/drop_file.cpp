#include "door/drop_file.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "shell/text_helpers.h"

namespace netmeridian {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char character) { return character == ' ' || character == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<long> WholeNumber(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || text.empty()) return std::nullopt;
  return value;
}

constexpr long kMany = 1L << 30;

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A time left of `count` units of `unitSeconds` seconds, given as digits
// (any number of them): none when it is more than the door counts.
std::optional<std::chrono::seconds> TimeLeftOf(std::string_view digits, long unitSeconds) {
  const long most = std::chrono::duration_cast<std::chrono::seconds>(kLongestTimeLeft).count() /
                    unitSeconds;
  long count = 0;
  for (const char digit : digits) {
    count = count * 10 + (digit - '0');
    if (count > most) return std::nullopt;
  }
  return std::chrono::seconds(count * unitSeconds);
}

// Seconds as CHAIN.TXT writes them: a whole number or a decimal fraction
// ("3600.000"); the fraction is dropped. False when the text is no such
// number; `seconds` is then left alone.
bool SecondsValue(std::string_view text, std::optional<std::chrono::seconds>& seconds) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    if (!fraction.empty() && !AllDigits(fraction)) return false;
    if (whole.empty() && fraction.empty()) return false;
    if (whole.empty()) {
      seconds = std::chrono::seconds(0);
      return true;
    }
  }
  if (!AllDigits(whole)) return false;
  seconds = TimeLeftOf(whole, 1);
  return true;
}

// Reads the lines of one file, each error carrying its line.
class LineReader {
 public:
  LineReader(std::string_view kindName, std::string_view content)
      : kindName_(kindName), lines_(SplitLines(content)) {}

  // Line `number` (from 1), trimmed; a file too short throws.
  std::string_view Text(int number, std::string_view what) const {
    if (number > static_cast<int>(lines_.size())) {
      throw DropFileError{
          number, std::string(kindName_) + " ends before this line (" + std::string(what) + ")"};
    }
    return Trimmed(lines_[static_cast<std::size_t>(number - 1)]);
  }
  bool Has(int number) const { return number <= static_cast<int>(lines_.size()); }

  long Number(int number, std::string_view what, long lowest, long highest) const {
    const std::string_view text = Text(number, what);
    const std::optional<long> value = WholeNumber(text);
    if (!value || *value < lowest || *value > highest) Fail(number, what, text, lowest, highest);
    return *value;
  }

  // The minutes left on line `number`: a whole number of 0 or more,
  // however many digits; one too large to count is no limit.
  std::optional<std::chrono::seconds> MinutesLeft(int number) const {
    constexpr std::string_view kWhat = "the minutes left";
    const std::string_view text = Text(number, kWhat);
    if (!AllDigits(text)) Fail(number, kWhat, text, 0, kMany);
    return TimeLeftOf(text, 60);
  }

  [[noreturn]] void Fail(int number, std::string_view what, std::string_view text, long lowest,
                         long highest) const {
    std::string range = highest - lowest <= 4 ? "one of" : "a whole number from";
    if (highest - lowest <= 4) {
      for (long value = lowest; value <= highest; ++value) {
        range += (value == lowest ? " " : value == highest ? " or " : ", ") + std::to_string(value);
      }
    } else {
      range += " " + std::to_string(lowest) + " up";
    }
    throw DropFileError{number, std::string(what) + " must be " + range + ", not \"" +
                                    WithoutControlCharacters(text, '?') + "\""};
  }

 private:
  std::string_view kindName_;
  std::vector<std::string_view> lines_;
};

DoorSettings ParseDoor32Sys(const LineReader& file) {
  DoorSettings settings;
  settings.kind = DropFileKind::kDoor32Sys;
  const long type = file.Number(1, "the comm type (0 local, 1 serial, 2 telnet)", 0, 2);
  settings.connection = type == 0   ? DoorConnection::kLocal
                        : type == 1 ? DoorConnection::kSerial
                                    : DoorConnection::kTelnet;
  if (settings.connection == DoorConnection::kTelnet) {
    // A negative handle is no socket; whether a handle is one of this
    // process is for the door to find out.
    settings.socketHandle = static_cast<int>(file.Number(2, "the socket handle", -kMany, kMany));
  } else {
    (void)file.Text(2, "the comm handle");
  }
  settings.callerName = std::string(file.Text(6, "the caller's real name"));
  settings.timeLeft = file.MinutesLeft(9);
  // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics: every one but ASCII
  // comes with ANSI colour.
  settings.ansi = file.Number(10, "the emulation (0 ASCII to 4 Max Graphics)", 0, 4) != 0;
  settings.node = static_cast<int>(file.Number(11, "the node number", 0, kMany));
  return settings;
}

DoorSettings ParseDoorSys(const LineReader& file) {
  DoorSettings settings;
  settings.kind = DropFileKind::kDoorSys;
  // "COM1:", or "COM1" as some BBSes write it; COM0 is a local caller.
  const std::string port = AsciiUpperCased(file.Text(1, "the comm port, COMn:"));
  std::string_view number = port;
  if (!number.empty() && number.back() == ':') number.remove_suffix(1);
  const bool portFits = number.size() > 3 && number.substr(0, 3) == "COM" &&
                        WholeNumber(number.substr(3)).value_or(-1) >= 0;
  if (!portFits) {
    throw DropFileError{1, "the comm port must read COMn: (COM0: for a local caller), not \"" +
                               WithoutControlCharacters(port, '?') + "\""};
  }
  settings.node = static_cast<int>(file.Number(4, "the node number", 0, kMany));
  if (file.Has(10)) settings.callerName = std::string(file.Text(10, "the caller's name"));
  settings.timeLeft = file.MinutesLeft(19);
  const std::string graphics = AsciiUpperCased(file.Text(20, "the graphics mode"));
  // "7E" is a caller on 7 data bits with even parity: no graphics either.
  if (graphics != "GR" && graphics != "NG" && graphics != "7E") {
    throw DropFileError{20, "the graphics mode must be GR, NG or 7E, not \"" +
                                WithoutControlCharacters(graphics, '?') + "\""};
  }
  settings.ansi = graphics == "GR";
  return settings;
}

DoorSettings ParseDorinfoDef(const LineReader& file, int node) {
  DoorSettings settings;
  settings.kind = DropFileKind::kDorinfoDef;
  settings.node = node;
  const std::string_view first = file.Text(7, "the caller's first name");
  const std::string_view last = file.Text(8, "the caller's last name");
  settings.callerName = std::string(first) + (last.empty() ? "" : " ") + std::string(last);
  // 0 ASCII, 1 ANSI, 2 Avatar (which includes ANSI).
  settings.ansi = file.Number(10, "the graphics mode (0 ASCII, 1 ANSI, 2 Avatar)", 0, 2) != 0;
  settings.timeLeft = file.MinutesLeft(12);
  return settings;
}

DoorSettings ParseChainTxt(const LineReader& file) {
  DoorSettings settings;
  settings.kind = DropFileKind::kChainTxt;
  settings.callerName = std::string(file.Text(3, "the caller's real name"));
  settings.ansi = file.Number(14, "the ANSI flag", 0, 1) == 1;
  const std::string_view seconds = file.Text(16, "the seconds left");
  if (!SecondsValue(seconds, settings.timeLeft)) {
    throw DropFileError{16, "the seconds left must be a number of 0 or more, not \"" +
                                WithoutControlCharacters(seconds, '?') + "\""};
  }
  // The file names no node (its later lines hold the network's system
  // number, not the node): node 1 unless the command line tells another.
  return settings;
}

// DORINFO1.DEF to DORINFO9.DEF are nodes 1 to 9. A name has one character
// for the node, so hosts go on with DORINFO0.DEF for node 10 and
// DORINFOA.DEF to DORINFOZ.DEF (either case) for nodes 11 to 36. A longer
// number, as a few hosts write for nodes past 9, is the node itself.
std::optional<int> DorinfoNode(std::string_view upperName) {
  constexpr std::string_view kStart = "DORINFO";
  constexpr std::string_view kEnd = ".DEF";
  if (upperName.size() <= kStart.size() + kEnd.size()) return std::nullopt;
  if (upperName.substr(0, kStart.size()) != kStart) return std::nullopt;
  if (upperName.substr(upperName.size() - kEnd.size()) != kEnd) return std::nullopt;
  const std::string_view digits =
      upperName.substr(kStart.size(), upperName.size() - kStart.size() - kEnd.size());
  if (digits.size() == 1) {
    const char mark = digits.front();
    if (mark == '0') return 10;
    if (mark >= '1' && mark <= '9') return mark - '0';
    if (mark >= 'A' && mark <= 'Z') return 11 + (mark - 'A');
    return std::nullopt;
  }
  const std::optional<long> node = WholeNumber(digits);
  if (!node || *node < 0 || *node > kMany || digits.front() == '+' || digits.front() == '-') {
    return std::nullopt;
  }
  return static_cast<int>(*node);
}

std::string_view KindName(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::kDoor32Sys:
      return "DOOR32.SYS";
    case DropFileKind::kDoorSys:
      return "DOOR.SYS";
    case DropFileKind::kDorinfoDef:
      return "DORINFOn.DEF";
    case DropFileKind::kChainTxt:
      return "CHAIN.TXT";
  }
  return "the drop file";
}

}  // namespace

std::optional<DropFileKind> DropFileKindOf(std::string_view fileName) {
  const std::string upper = AsciiUpperCased(fileName);
  if (upper == "DOOR32.SYS") return DropFileKind::kDoor32Sys;
  if (upper == "DOOR.SYS") return DropFileKind::kDoorSys;
  if (upper == "CHAIN.TXT") return DropFileKind::kChainTxt;
  if (DorinfoNode(upper)) return DropFileKind::kDorinfoDef;
  return std::nullopt;
}

std::variant<DoorSettings, DropFileError> ParseDropFile(std::string_view fileName,
                                                        std::string_view content) {
  const std::optional<DropFileKind> kind = DropFileKindOf(fileName);
  if (!kind) {
    return DropFileError{0,
                         "not a drop file this program reads: the name must be DOOR32.SYS, "
                         "DOOR.SYS, DORINFOn.DEF or CHAIN.TXT"};
  }
  const LineReader file(KindName(*kind), content);
  try {
    switch (*kind) {
      case DropFileKind::kDoor32Sys:
        return ParseDoor32Sys(file);
      case DropFileKind::kDoorSys:
        return ParseDoorSys(file);
      case DropFileKind::kDorinfoDef:
        return ParseDorinfoDef(file, *DorinfoNode(AsciiUpperCased(fileName)));
      case DropFileKind::kChainTxt:
        return ParseChainTxt(file);
    }
  } catch (DropFileError& error) {
    return std::move(error);
  }
  return DropFileError{0, "unknown drop file kind"};
}

}  // namespace netmeridian
