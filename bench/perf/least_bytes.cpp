// Replays a key script on the program's own screens in memory and tells,
// for every key wait, how many bytes the terminal renderer sends to bring
// an xterm up to date and how many the least-bytes model needs.
//
//   least_bytes SCENE RECORDING [TERM] < KEYS
//
// TERM: the terminal type the renderer draws for, as the program learns it
// (xterm-256color when not given), in UTF-8.
// SCENE: "menu" runs the real main menu (start screen, menu, a choice);
// "signup-start" draws the start screen and the menu and, after the menu's
// answer, runs the applicant form (printer warning, frame, fields), as the
// ncurses reference does for its choice 6.
// KEYS: one key a line, "LABEL k:HH" for an ordinary key of code HH (hex)
// or "LABEL x:HH" for an extended key of scan code HH.
// Output: one line per key wait, "LABEL<TAB>RENDERER BYTES<TAB>LEAST BYTES",
// where LABEL names the key that led there ("start" for the first wait).
// RECORDING receives the renderer's bytes, each step as "STEP LABEL N\n"
// and N bytes, for vterm_screens.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "input/input_field.h"
#include "least_bytes_model.h"
#include "shell/key_wait.h"
#include "app/main_menu.h"
#include "support/memory_console.h"
#include "shell/program_exit.h"
#include "shell/screen_furniture.h"
#include "shell/session.h"
#include "signup/applicant_form.h"
#include "vt/terminal_renderer.h"
#include "terminal/terminal_profile_loader.h"

namespace netmeridian::perf {

namespace {

struct ScriptKey {
  std::string label;
  std::string key;
};

std::vector<ScriptKey> ReadScript(std::istream& in) {
  std::vector<ScriptKey> script;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string label;
    std::string code;
    if (!(words >> label >> code) || code.size() < 3 || code[1] != ':') continue;
    const auto value = static_cast<unsigned char>(std::stoi(code.substr(2), nullptr, 16));
    script.push_back({label, code[0] == 'x' ? keys::Extended(value)
                                            : keys::Ordinary(static_cast<char>(value))});
  }
  return script;
}

// A scripted console whose every key wait is drawn by the real renderer.
class MeasuredConsole : public MemoryConsole {
 public:
  MeasuredConsole(const std::vector<ScriptKey>& script, std::ofstream& recording,
                  TerminalProfile profile)
      : script_(script), recording_(recording), renderer_(std::move(profile)) {
    for (const ScriptKey& key : script) Press(key.key);
    pending_ = renderer_.StartSequence();
  }

  // The end of the program: the last screen and the terminal given back.
  void Finish() {
    if (taken_ < script_.size()) label_ = script_[taken_++].label;
    pending_ += renderer_.Frame(Screen()) + renderer_.RestoreSequence(false);
    Emit(model_.Step(Screen()));
  }

 protected:
  void WaitingForKey() override {
    if (waits_ > 0) label_ = script_[taken_++].label;
    ++waits_;
    pending_ += renderer_.Frame(Screen());
    Emit(model_.Step(Screen()));
    MemoryConsole::WaitingForKey();
  }
  void SoundBeep() override {
    pending_ += '\a';
    MemoryConsole::SoundBeep();
  }

 private:
  void Emit(std::size_t least) {
    std::printf("%s\t%zu\t%zu\n", label_.c_str(), pending_.size(), least);
    recording_ << "STEP " << label_ << ' ' << pending_.size() << '\n' << pending_;
    pending_.clear();
  }

  const std::vector<ScriptKey>& script_;
  std::ofstream& recording_;
  TerminalRenderer renderer_;
  LeastBytesModel model_;
  std::string pending_;
  std::string label_ = "start";
  std::size_t taken_ = 0;
  int waits_ = 0;
};

// The road from the start screen through the menu's choice into the
// applicant form, as the signup takes it after its questions.
void RunSignupStart(Session& session) {
  Console& console = session.console;
  console.SetColor(7, 1);
  console.ClearScreen();
  DrawBanner(console);
  PressAnyKeyPrompt(console);
  console.ClearScreen();
  DrawMenuFrame(console);
  console.Locate(13, 48);
  AskField(console, "9");
  session.record.accountType = "LT";
  FillApplicantForm(console, session.printer, session.record);
  throw ProgramExit{kExitNormal, {}};
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: least_bytes menu|signup-start RECORDING [TERM] < KEYS\n");
    return 2;
  }
  const std::string scene = argv[1];
  const std::string term = argc == 4 ? argv[3] : "xterm-256color";
  // The terminal as the program learns it, in UTF-8.
  TerminalProfile profile = LoadTerminalProfile(
      TerminalEnvironment{.term = term, .localeCodeset = "UTF-8"}, TerminalPlace::kLocal);
  if (profile.unknownTerminalNotice) {
    std::fprintf(stderr, "least_bytes: %s\n", profile.unknownTerminalNotice->c_str());
    return 2;
  }
  std::ofstream recording(argv[2], std::ios::binary);
  const std::vector<ScriptKey> script = ReadScript(std::cin);
  MeasuredConsole console(script, recording, std::move(profile));
  MemoryPrinterPort port;
  Printer printer(port);
  Session session{console, printer};
  try {
    if (scene == "menu") {
      RunMainMenu(session);
    } else if (scene == "signup-start") {
      RunSignupStart(session);
    } else {
      std::fprintf(stderr, "least_bytes: unknown scene %s\n", scene.c_str());
      return 2;
    }
  } catch (const ProgramExit&) {
    console.Finish();
  } catch (const KeyScriptExhausted&) {
    // The script ended at a key wait; that wait has been measured.
  }
  return 0;
}

}  // namespace netmeridian::perf

int main(int argc, char** argv) { return netmeridian::perf::Main(argc, argv); }
