// Decodes recorded terminal output with libvterm and prints the screen after
// every step, so that the screens of two programs can be compared cell by
// cell whatever bytes they used.
//
//   vterm_screens < RECORDING
//
// RECORDING: steps of "STEP LABEL N\n" followed by N bytes.
// Output per step: "STEP LABEL", 25 lines of glyphs (UTF-8), 25 lines of
// colours (per cell: foreground 0-f in the PC's numbering, background 0-7,
// blink 0/1; "-" for the terminal's default colour), then
// "CURSOR ROW COLUMN VISIBLE" counted from 1.
#include <vterm.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct CursorLook {
  bool visible = true;
};

int OnSetTermProp(VTermProp property, VTermValue* value, void* user) {
  if (property == VTERM_PROP_CURSORVISIBLE) static_cast<CursorLook*>(user)->visible = value->boolean;
  return 1;
}

// The terminal's colour index in the PC's numbering: red and blue swap
// places, as do cyan and brown (yellow).
char PcColour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return '-';
  }
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return '?';
  static constexpr int kPcOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int index = colour.indexed.idx;
  const int pc = kPcOf[index & 7] + (index & 8);
  return "0123456789abcdef"[pc];
}

void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint == 0) codePoint = ' ';
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xc0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3f));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xe0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (codePoint & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (codePoint & 0x3f));
  }
}

void PrintScreen(VTerm* terminal, VTermScreen* screen, const CursorLook& look,
                 const std::string& label) {
  std::string glyphs;
  std::string colours;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      AppendUtf8(glyphs, cell.chars[0]);
      const bool reverse = cell.attrs.reverse != 0;
      colours += PcColour(reverse ? cell.bg : cell.fg, !reverse);
      colours += PcColour(reverse ? cell.fg : cell.bg, reverse);
      colours += cell.attrs.blink ? '1' : '0';
    }
    glyphs += '\n';
    colours += '\n';
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal), &cursor);
  std::printf("STEP %s\n%s%sCURSOR %d %d %d\n", label.c_str(), glyphs.c_str(), colours.c_str(),
              cursor.row + 1, cursor.col + 1, look.visible ? 1 : 0);
}

}  // namespace

int main() {
  VTerm* terminal = vterm_new(kRows, kColumns);
  vterm_set_utf8(terminal, 1);
  VTermScreen* screen = vterm_obtain_screen(terminal);
  vterm_screen_enable_altscreen(screen, 1);
  CursorLook look;
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = OnSetTermProp;
  vterm_screen_set_callbacks(screen, &callbacks, &look);
  vterm_screen_reset(screen, 1);

  std::string header;
  while (std::getline(std::cin, header)) {
    std::istringstream words(header);
    std::string keyword;
    std::string label;
    std::size_t length = 0;
    if (!(words >> keyword >> label >> length) || keyword != "STEP") {
      std::fprintf(stderr, "vterm_screens: bad step header: %s\n", header.c_str());
      return 1;
    }
    std::string bytes(length, '\0');
    std::cin.read(bytes.data(), static_cast<std::streamsize>(length));
    vterm_input_write(terminal, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen);
    PrintScreen(terminal, screen, look, label);
  }
  vterm_free(terminal);
  return 0;
}
