// What the library's TCP servers (the tool server, the CAN port) share: the
// listening socket, the clock of their time-outs, the sections that keep
// signals away.
#pragma once

#include <signal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace wobovm {

// Binds a non-blocking TCP socket to `bindAddress`:`port` (0: a free port)
// and listens; writes the port actually bound to `portFile` when one is set
// (beside it and renamed, so that a reader never sees half a number). The
// socket, with the bound port in `bound`; -1, with the reason in `error`,
// when any step fails.
int listenTcp(const std::string& bindAddress, uint16_t port, const std::string& portFile, uint16_t& bound,
              std::string& error);

// Writes `port` to `portFile` as listenTcp() does; false, with the reason in
// `error`, when it cannot.
bool writePortFile(const std::string& portFile, uint16_t port, std::string& error);

// `body` on a thread of its own that takes no asynchronous signals (they
// belong to the application threads and the process's own handling); the
// faults a thread raises itself stay deliverable. Throws as std::thread does.
std::thread threadWithoutAsyncSignals(std::function<void()> body);

// Milliseconds of the monotonic clock.
int64_t monotonicMs();

// Signals are kept away from the sections that hold a server's queue lock,
// so that a publisher interrupted there cannot be re-entered by its own
// handler.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace wobovm
