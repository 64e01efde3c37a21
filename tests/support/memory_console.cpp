/*
 * Plays scripted keys to a program under test through one queue: the scripting calls append to its
 * end and return the console so that they chain, and polling takes from its front.
 */
#include "support/memory_console.h"

namespace netmeridian {

MemoryConsole& MemoryConsole::Type(std::string_view text) {
  for (char character : text) script_.push_back({KeyEvent::Kind::kKey, std::string(1, character)});
  return *this;
}

MemoryConsole& MemoryConsole::Press(std::string key) {
  script_.push_back({KeyEvent::Kind::kKey, std::move(key)});
  return *this;
}

MemoryConsole& MemoryConsole::PressExtended(unsigned char scanCode) {
  return Press(keys::Extended(scanCode));
}

MemoryConsole& MemoryConsole::PressBreak() {
  script_.push_back({KeyEvent::Kind::kBreak, {}});
  return *this;
}

std::optional<KeyEvent> MemoryConsole::PollKey() {
  if (script_.empty()) return std::nullopt;
  KeyEvent event = std::move(script_.front());
  script_.pop_front();
  return event;
}

void MemoryConsole::WaitingForKey() {
  ++waits_;
  if (onWait) onWait(Screen());
}

// Returns at once while a key is left. The bars around each row make its trailing blanks visible
// in the message.
void MemoryConsole::AwaitInput() {
  if (script_.empty()) {
    std::string rows;
    for (int row = 1; row <= ScreenModel::kRows; ++row) rows += "|" + Screen().RowText(row) + "|\n";
    throw KeyScriptExhausted("the program waits for a key but the key script is used up; screen:\n" +
                             rows);
  }
}

// The whole rest of the script counts as pending, including keys meant for later questions.
void MemoryConsole::DiscardPendingKeys() { script_.clear(); }

}  // namespace netmeridian
