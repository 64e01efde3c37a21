// Drives the field editor with a mask built from the mask alphabet and a
// random key sequence, and checks what a user could see at every key wait:
// the field keeps its width, literals keep their characters, the cursor
// rests on a data position, no marker is ever shown or returned, and the
// result is the data characters trimmed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/input_field.h"
#include "support/memory_console.h"

namespace {

using namespace netmeridian;

constexpr char kMaskAlphabet[] = "0123456789@#*|~ ()-/YN";
constexpr unsigned char kScanCodes[] = {72, 73, 75, 77, 71, 79, 82, 83, 80, 81, 59};

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t width = 1 + data[0] % 24;
  if (size < 1 + width) return 0;
  std::string mask;
  for (std::size_t index = 0; index < width; ++index) {
    mask.push_back(kMaskAlphabet[data[1 + index] % (sizeof(kMaskAlphabet) - 1)]);
  }
  const std::string fieldMask = mask;
  const bool hasData = HasDataPosition(mask);
  constexpr int kRow = 3;
  constexpr int kColumn = 5;

  MemoryConsole console;
  for (std::size_t index = 1 + width; index < size; ++index) {
    const std::uint8_t byte = data[index];
    if (byte >= 0xF0) {
      console.PressExtended(kScanCodes[byte % sizeof(kScanCodes)]);
    } else if (byte == 13 || byte == 9 || byte == 27) {
      continue;  // keep the edit running; arrows and paging keys may still end it
    } else {
      console.Press(std::string(1, static_cast<char>(byte)));
    }
  }
  console.Press("\r");

  auto checkField = [&](const ScreenModel& screen) {
    for (std::size_t index = 0; index < width; ++index) {
      const unsigned char shown = screen.At(kRow, kColumn + static_cast<int>(index)).character;
      Check(shown != 255);
      if (!IsPlaceholder(fieldMask[index])) Check(shown == static_cast<unsigned char>(fieldMask[index]));
    }
    if (hasData) {
      const int position = screen.cursor.column - kColumn;
      Check(position >= 0 && position < static_cast<int>(width));
      Check(IsPlaceholder(fieldMask[static_cast<std::size_t>(position)]));
      Check(screen.cursor.row == kRow);
    }
  };
  console.onWait = checkField;

  console.Locate(kRow, kColumn);
  std::string fieldData;
  FieldMask maskVariable = mask;
  int caseMode = data[0] % 3;
  int exitKey = 0;
  FieldSwitches switches;
  const std::string result = InputField(console, fieldData, maskVariable, caseMode, exitKey, switches);

  Check(exitKey >= 1 && exitKey <= 7);
  Check(fieldData.empty() && maskVariable.empty());
  Check(result.find('\xff') == std::string::npos);
  std::string dataCharacters;
  for (std::size_t index = 0; index < width; ++index) {
    const char shown = static_cast<char>(console.Screen().At(kRow, kColumn + static_cast<int>(index)).character);
    if (IsPlaceholder(fieldMask[index])) dataCharacters.push_back(shown);
  }
  Check(result == Trimmed(dataCharacters));
  return 0;
}
