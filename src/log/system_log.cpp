#include "log/system_log.h"

#include <syslog.h>

namespace netmeridian {

void WriteToSystemLog(const RunLogLines& lines) {
  // No LOG_CONS or LOG_PERROR: a missing logger must not show on the
  // caller's terminal.
  ::openlog("netmeridian", LOG_PID, LOG_USER);
  if (lines.error) ::syslog(LOG_ERR, "%s", lines.error->c_str());
  if (lines.warning) ::syslog(LOG_WARNING, "%s", lines.warning->c_str());
  ::syslog(LOG_INFO, "%s", lines.summary.c_str());
  ::closelog();
}

}  // namespace netmeridian
