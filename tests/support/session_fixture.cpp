/*
 * Converts the exit a dialogue throws into a returned status and a stored reason; other exceptions
 * pass through to the test.
 */
#include "support/session_fixture.h"

#include <stdexcept>

namespace netmeridian::test_support {

int SessionFixture::RunUntilExit(const std::function<void(Session&)>& body) {
  try {
    body(session);
  } catch (const ProgramExit& exit) {
    reason = exit.reason;
    return exit.status;
  }
  throw std::logic_error("the dialogue returned instead of ending the program");
}

}  // namespace netmeridian::test_support
