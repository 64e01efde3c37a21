#include "vt/capability_parameters.h"

#include <gtest/gtest.h>

namespace netmeridian {
namespace {

struct ParameterCase {
  const char* capability;
  bool numbersOnly;
};

TEST(CapabilityParametersTest, StringOperationsMakeACapabilityUnsafe) {
  const ParameterCase cases[] = {
      // The entries' own strings.
      {"\x1b[%i%p1%d;%p2%dH", true},
      {"%p1%c\x1b[%p2%{1}%-%db", true},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", true},
      {"\x1b[%p1%d q", true},
      {"\x1b[H", true},
      {"", true},
      // Character and number constants, variables named s and l: no
      // string is taken.
      {"%'s'%c", true},
      {"%{115}%c", true},
      {"%p1%Ps%gs%d", true},
      {"%p1%Pl%gl%d", true},
      // A string parameter where the program gives a number.
      {"\x1b[%p1%s;%p2%dH", false},
      {"\x1b[%p1%d;%p2%lH", false},
      {"%p1%:-5s", false},
      {"%p1%10.2s", false},
      {"%p1%-s", false},
      {"%p1%Ps%gs%s", false},
      {"%'x'%s", false},
      // A constant not closed where ncurses expects it, which then reads on
      // from the third character: the %s after it counts.
      {"%'e+}0[%p1%s ", false},
      {"%{1%p1%s}", false},
      // Operands are never a '%': what follows is read as an operation.
      {"%p%s", false},
      {"%'%s", false},
      {"%5%s", false},
      {"%%%s", false},
      {"%:%%s", false},
      // A literal percent sign before an s is taken for %s all the same:
      // refusing it costs nothing, as no entry needs it.
      {"100%%s", false},
      // Cut short: nothing after the last '%' reads a string.
      {"\x1b[%p1%d%", true},
      {"%'x", true},
      {"%{12", true},
      {"%p", true},
      {"%p1%:", true},
  };
  for (const ParameterCase& parameter : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(parameter.capability)));
    EXPECT_EQ(CapabilityTakesNumbersOnly(parameter.capability), parameter.numbersOnly);
  }
}

}  // namespace
}  // namespace netmeridian
