// The ZMODEM sender reads what the caller's side sends: any bytes, headers
// of any type and position with good or broken CRCs, CAN runs anywhere,
// time passing in any steps. It never crashes, keeps a deadline while the
// exchange is open, and once the caller falls silent the exchange ends
// within its retries: no hang past the timeout.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "printer/zmodem_sender.h"

namespace {

using netmeridian::ZmodemHexHeader;
using netmeridian::ZmodemSender;
using netmeridian::ZmodemTiming;
using std::chrono::milliseconds;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::uint32_t Word() {
    std::uint32_t value = 0;
    for (int byte = 0; byte < 4; ++byte) value = value << 8 | Byte();
    return value;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input{data, size};
  const ZmodemTiming timing;
  std::string file(static_cast<std::size_t>(input.Byte()) * 97, 'x');
  for (std::size_t at = 0; at < file.size(); ++at) file[at] = static_cast<char>(at * 31);
  ZmodemSender::Moment now{};
  ZmodemSender sender("application.txt", file, 0, now, timing);
  while (input.size > 0 && !sender.Finished()) {
    sender.TakeOutput(now);
    const std::uint8_t action = input.Byte();
    switch (action % 6) {
      case 0: {  // raw bytes
        std::string bytes;
        for (int count = input.Byte() % 24; count > 0; --count) bytes += static_cast<char>(input.Byte());
        sender.Receive(bytes, now);
        break;
      }
      case 1:  // a header the receiver might send, of any type and value
        sender.Receive(ZmodemHexHeader(input.Byte() % 20, input.Word()), now);
        break;
      case 2: {  // the same with one byte broken
        std::string header = ZmodemHexHeader(input.Byte() % 20, input.Word());
        header[input.Byte() % header.size()] ^= static_cast<char>(1 + input.Byte() % 255);
        sender.Receive(header, now);
        break;
      }
      case 3:  // CANs
        sender.Receive(std::string(input.Byte() % 8, '\x18'), now);
        break;
      case 4:  // time passes
        now += milliseconds(input.Word() % 30000);
        sender.Tick(now);
        break;
      case 5:
        if (action == 5) sender.Cancel();
        break;
    }
    Check(sender.Finished() || sender.Deadline().has_value());
  }
  // The caller falls silent: within the retries of the states still ahead
  // (the data goes out a piece at a time meanwhile), the exchange ends.
  for (int step = 0; step < 4 * timing.attempts + 64 && !sender.Finished(); ++step) {
    sender.TakeOutput(now);
    if (sender.HasMoreToSend()) continue;
    now = *sender.Deadline();
    sender.Tick(now);
  }
  Check(sender.Finished());
  return 0;
}
