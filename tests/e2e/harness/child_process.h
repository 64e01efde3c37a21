#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the end-to-end harnesses need to start the program as a child, on a
// pty or on pipes and sockets.
namespace netmeridian::e2e {

// The test's environment with `overrides` applied: a value sets a
// variable, nullopt removes it.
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
