#pragma once

#include "log/run_summary.h"

namespace netmeridian {

// Writes the lines through syslog(3) as "netmeridian" with its process id,
// facility user: the error first (LOG_ERR), then the warning (LOG_WARNING),
// then the summary (LOG_INFO).
// The log is opened here and closed again, so a run pays for it only as it
// ends. Without a system logger (no /dev/log) nothing is written and
// nothing is said.
void WriteToSystemLog(const RunLogLines& lines);

}  // namespace netmeridian
