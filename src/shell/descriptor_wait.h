#pragma once

namespace netmeridian {

// A wait for a file or device outside the key waits: the phone list being
// read, a printer that takes no more. The program must still answer a Break
// (Ctrl+C), SIGINT, SIGTERM and a hang-up meanwhile, so the real wait also
// watches the keyboard and the signals; a test needs nothing but the
// descriptor.
class DescriptorWait {
 public:
  virtual ~DescriptorWait() = default;

  // Returns once `descriptor` has bytes to read, has reached its end or is
  // in error. A Break or an ending signal meanwhile ends the program
  // (ProgramExit with its status).
  virtual void AwaitReadable(int descriptor) = 0;
};

}  // namespace netmeridian
