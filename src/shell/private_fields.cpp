#include "shell/private_fields.h"

#include <algorithm>

#include "shell/text_helpers.h"

namespace netmeridian {

namespace {

constexpr std::string_view kWithheld = "[withheld]";
// An answer this long is withheld wherever it is spelt; a shorter one (a
// password of one or two characters, a plan of "30") only where it stands as
// a word of its own, or every line with an "a" or a "30" in it would go.
constexpr std::size_t kShortestWithheldAnywhere = 3;

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

bool IsLetterOrDigit(char character) {
  const char upper = AsciiUpper(character);
  return IsDigit(character) || (upper >= 'A' && upper <= 'Z');
}

bool IsNumberSeparator(char character) {
  return character == ' ' || character == '-' || character == '/' || character == '.' ||
         character == '(' || character == ')';
}

bool IsDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// The end of `answer` spelt at `at` in `text`, ignoring what stands around it,
// or npos.
std::size_t SpeltEnd(std::string_view text, std::size_t at, std::string_view answer) {
  const bool number = IsDigits(answer);
  std::size_t position = at;
  for (std::size_t index = 0; index < answer.size(); ++index) {
    if (number && index > 0) {
      while (position < text.size() && IsNumberSeparator(text[position])) ++position;
    }
    if (position >= text.size() || AsciiUpper(text[position]) != AsciiUpper(answer[index])) {
      return std::string_view::npos;
    }
    ++position;
  }
  return position;
}

// The end of `answer` at `at` in `text` by the rule of WithholdTexts, or npos.
std::size_t MatchEnd(std::string_view text, std::size_t at, std::string_view answer) {
  const std::size_t end = SpeltEnd(text, at, answer);
  if (end == std::string_view::npos || answer.size() >= kShortestWithheldAnywhere) return end;
  const bool wordBefore = at > 0 && IsLetterOrDigit(text[at - 1]);
  const bool wordAfter = end < text.size() && IsLetterOrDigit(text[end]);
  return wordBefore || wordAfter ? std::string_view::npos : end;
}

// Matches inside longer words count: without "Ann", "planned" becomes "pl[withheld]ed".
std::string WithoutOne(std::string_view text, std::string_view answer) {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = MatchEnd(text, at, answer);
    if (end == std::string_view::npos) {
      result.push_back(text[at++]);
    } else {
      result += kWithheld;
      at = end;
    }
  }
  return result;
}

// The answers to look for, the longest first: a name that holds a shorter
// answer goes whole.
std::vector<std::string_view> Searched(const std::vector<std::string>& answers) {
  std::vector<std::string_view> texts;
  for (const std::string& one : answers) {
    if (!one.empty()) texts.push_back(one);
  }
  std::sort(texts.begin(), texts.end(), [](std::string_view left, std::string_view right) {
    return left.size() > right.size();
  });
  return texts;
}

}  // namespace

std::vector<std::string> PrivateAnswers(const ApplicantRecord& record) {
  std::vector<std::string> answers;
  for (const auto field : kPrivateFields) {
    if (!(record.*field).empty()) answers.push_back(record.*field);
  }
  return answers;
}

bool HoldsAnyOf(std::string_view text, const std::vector<std::string>& answers) {
  for (const std::string_view answer : Searched(answers)) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (MatchEnd(text, at, answer) != std::string_view::npos) return true;
    }
  }
  return false;
}

std::string WithholdTexts(std::string_view text, const std::vector<std::string>& answers) {
  std::string result(text);
  // Each pass reads the result of the one before: "Ann Lee" is replaced ahead of "Ann", so no
  // stray " Lee" remains.
  for (const std::string_view answer : Searched(answers)) result = WithoutOne(result, answer);
  return result;
}

}  // namespace netmeridian
