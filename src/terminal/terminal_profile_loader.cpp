#include "terminal/terminal_profile_loader.h"

#include <langinfo.h>

#include <clocale>

#include "shell/environment.h"
#include "terminal/character_set_loader.h"
#include "terminal/terminfo_reader.h"

namespace netmeridian {

namespace {

bool IsSet(const std::optional<std::string>& value) { return value && !value->empty(); }

std::string LocaleCodeset() {
  // The user's locale decides only how glyphs are sent and typed characters
  // read. The program itself keeps the "C" rules: its texts are code page
  // 437 bytes, not locale text.
  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string before = current != nullptr ? current : "C";
  std::string codeset = "ANSI_X3.4-1968";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* name = ::nl_langinfo(CODESET);
    if (name != nullptr && *name != '\0') codeset = name;
  } else {
    // A locale the host has not installed (a caller's LANG carried over
    // SSH): its name still says the code set the caller's terminal uses,
    // as terminal multiplexers read it. The first set of LC_ALL, LC_CTYPE
    // and LANG decides, as it would for the locale itself.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const std::optional<std::string> name = EnvironmentValue(variable);
      if (!IsSet(name)) continue;
      codeset = CodesetOfLocaleName(*name);
      break;
    }
  }
  std::setlocale(LC_ALL, before.c_str());
  return codeset;
}

// The capabilities of a terminal type, from the terminfo database or,
// for the BBS clients' types that it may lack, the program's own; empty for
// a type neither knows.
std::optional<TerminalCapabilities> CapabilitiesOf(const std::string& type) {
  if (std::optional<TerminalCapabilities> entry = ReadTerminfo(type)) return entry;
  if (IsBuiltInAnsiBbsType(type)) return AnsiBbsCapabilities();
  return std::nullopt;
}

}  // namespace

TerminalEnvironment TerminalEnvironmentFromProcess() {
  TerminalEnvironment environment;
  environment.term = EnvironmentValue("TERM");
  environment.callerTerm = EnvironmentValue("NETMERIDIAN_TERM");
  environment.noColour = EnvironmentValue("NO_COLOR");
  environment.characterSet = EnvironmentValue("NETMERIDIAN_CHARSET");
  environment.localeCodeset = LocaleCodeset();
  environment.escapeDelay = EnvironmentValue("ESCDELAY");
  environment.sshConnection = EnvironmentValue("SSH_CONNECTION");
  environment.remoteHost = EnvironmentValue("REMOTEHOST");
  return environment;
}

TerminalProfile LoadTerminalProfile(const TerminalEnvironment& environment, TerminalPlace place) {
  const bool door = place == TerminalPlace::kDoor;
  TerminalProfile profile;
  profile.termVariable = environment.term;
  // Which setting named the type, for the notice.
  const char* setting = "TERM";
  if (IsSet(environment.callerTerm)) {
    profile.termName = environment.callerTerm;
    setting = "NETMERIDIAN_TERM";
  } else if (!door) {
    profile.termName = environment.term;
  }

  std::optional<TerminalCapabilities> entry;
  if (IsSet(profile.termName)) entry = CapabilitiesOf(*profile.termName);
  if (entry) {
    profile.capabilities = std::move(*entry);
  } else if (door) {
    if (IsSet(profile.termName)) {
      profile.unknownTerminalNotice = std::string(setting) + "=" + *profile.termName +
                                      " is not in the terminfo database; the caller's terminal "
                                      "was taken for an ANSI-BBS terminal";
    }
    profile.termName = "ansi-bbs";
    profile.capabilities = AnsiBbsCapabilities();
  } else {
    if (IsSet(profile.termName)) {
      profile.unknownTerminalNotice = std::string(setting) + "=" + *profile.termName +
                                      " is not in the terminfo database; it was taken for a "
                                      "plain ANSI terminal";
    }
    profile.capabilities = BuiltInAnsiCapabilities();
  }
  if (IsSet(environment.noColour)) profile.capabilities.colours = ColourDepth::kNone;

  // An iconv name, checked as it is loaded. A door speaks code page 437
  // unless the operator says otherwise; a local terminal the locale's set.
  std::optional<std::string> characterSet =
      IsSet(environment.characterSet) ? environment.characterSet : std::nullopt;
  if (door && !characterSet) characterSet = "CP437";
  std::optional<CharacterSet> characters;
  if (characterSet) {
    std::string problem;
    characters = LoadCharacterSet(*characterSet, &problem);
    if (!characters) profile.characterSetRefusal = "NETMERIDIAN_CHARSET=" + *characterSet + " " + problem;
  } else {
    characters = LoadCharacterSet(environment.localeCodeset);
  }
  // A locale whose codeset iconv cannot convert to gets plain ASCII.
  profile.characters = characters ? std::move(*characters) : AsciiCharacterSet();

  const auto variable = [&environment](std::string_view name) -> std::optional<std::string> {
    if (name == "ESCDELAY") return environment.escapeDelay;
    if (name == "SSH_CONNECTION") return environment.sshConnection;
    if (name == "REMOTEHOST") return environment.remoteHost;
    return std::nullopt;
  };
  profile.keyboard = KeyboardSettingsFor(variable, profile.termName, door);
  return profile;
}

}  // namespace netmeridian
