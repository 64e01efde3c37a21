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
      // A literal percent sign, character and number constants, variables
      // named s and l: no string is taken.
      {"100%%s", true},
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
      // Cut short: nothing after the last '%' reads a string.
      {"\x1b[%p1%d%", true},
      {"%'x", true},
      {"%{12", true},
      {"%p1%:", true},
  };
  for (const ParameterCase& parameter : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(parameter.capability)));
    EXPECT_EQ(CapabilityTakesNumbersOnly(parameter.capability), parameter.numbersOnly);
  }
}

}  // namespace
}  // namespace netmeridian
