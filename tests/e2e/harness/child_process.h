#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the end-to-end harnesses need to start the program as a child, on a
// pty or on pipes and sockets.
namespace netmeridian::e2e {

// The variables a child takes from the test's own environment: what finds
// programs and runs them (PATH, HOME, the user's name) and how a sanitizer
// build reports (its *SAN_OPTIONS). Nothing else of the developer's shell
// reaches a child: no locale, TERM, NO_COLOR, ESCDELAY, SSH_*, TMPDIR or
// NETMERIDIAN_*; a test that wants one sets it.
inline constexpr std::string_view kInheritedVariables[] = {
    "PATH", "HOME", "USER", "LOGNAME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

// A child's whole environment: the inherited variables above with
// `overrides` applied (a value sets a variable, nullopt removes it).
std::vector<std::string> MergedEnvironment(
    const std::map<std::string, std::optional<std::string>>& overrides);
// argv-style pointers into `texts`, ending in nullptr.
std::vector<char*> Pointers(std::vector<std::string>& texts);

// Writes everything to a non-blocking descriptor; gives up after a second
// of a full buffer, which only a program that stopped reading causes.
void WriteAll(int descriptor, std::string_view bytes);

// In the child between fork and exec (async-signal-safe): the test runner's
// signal mask and ignored signals must not reach the program, which starts
// as a shell would start it.
void ResetSignalsForChild();

// The wait status of the child `pid` once it has ended (waiting for that
// when `block`), or nothing while it runs.
std::optional<int> CollectChild(int pid, bool block);

}  // namespace netmeridian::e2e
